#pragma once
// Text lines of fixed layout listing bottle movements.
namespace ui {
class ListSink;
}

// The current owner's purchases from the supplier gFournisseur, newest first:
// day number "00000", bottles "0000000", unit price "00000.00", entry id
// "00000000" joined; each line carries its whole unit price as its data.
void ListeEntFou(ui::ListSink& liste);
