#pragma once
// Tickets of the rack windows: three to a page on the current printer, each
// naming a wine and holding a small ruled table.
#include <QtCore/QStringList>

namespace print {
class Printer;
}

// Prints a ticket per cell (position texts) of the rack gRng for the wine of
// gSolde, once the cells are saved: a printer that fails is told (the cells
// stay placed); false when nothing went out.
bool Imprimer_Placements(const QStringList& cellules);
// The wine line of a ticket: title, article, wine and vintage ("." counts as empty).
QString LigneVinTicket(const QString& titre, const QString& article, const QString& cru, const QString& millesime);

// One printout of tickets: the page set up, the base size found from the
// sample text of a key, then ticket after ticket; the caller ends the
// document (Imprime).
class ImpressionTickets {
public:
    explicit ImpressionTickets(const QString& cleExemple);
    ~ImpressionTickets();
    // Starts ticket i (from 0): new page, cut line, wine heading of the wine
    // of gSolde (loaded with its names here), then the table's top rule and
    // headings (keys with their sections). Returns the table's top.
    double Debut(int i, const QStringList& clesTitres);
    // Ends the ticket's table: the column rules down to top + slot / 2.
    void Fin(double haut);
    print::Printer& p;
    int base = 11;
    double regles[3] = {0, 0, 0};  // column rules, taken on the first ticket

private:
    int m_souris;
    int m_creneau = 0;
};
