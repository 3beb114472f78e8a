#pragma once
// Placement tickets: one per bottle placed, three to a page, on the current printer.
#include <QtCore/QStringList>

// Prints a ticket per cell (position texts) of the rack gRng for the wine of gSolde.
void Imprimer_Placements(const QStringList& cellules);
// The wine line of a ticket: title, article, wine and vintage ("." counts as empty).
QString LigneVinTicket(const QString& titre, const QString& article, const QString& cru, const QString& millesime);
