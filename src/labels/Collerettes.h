#pragma once
// Neck collars: the description of an entry line and the printed cards.
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <cstdint>
#include <functional>
#include <vector>

#include "platform/print/Printer.h"

// Loads an entry and the records of its wine: colour, appellation, its region
// and country, vintage, wine, title and article.
void ChargeEntreeCollerette(int32_t mveId);
// The description of the entry whose records are loaded (gEntree and its
// colour, appellation, region, country, vintage, wine, title, article).
QString DescriptionCollerette();

// One line of the collar grid.
struct LigneCollerette {
    int32_t MvE_Id = 0;
    bool marquee = false;
    QString nombre;  // the typed number of collars; its leading number counts
};

// Collars of a line: a whole number of bottles from 1 to 99,999 in the
// user's marks; 0 for anything else.
int32_t NombreCollerettes(const QString& texte);
// Band colour (0x00BBGGRR) of a colour label: by the colour words of the language file.
int32_t CouleurBande(const QString& couleur);
// The lines of a name on a collar: one line preceded by an empty one, two or three.
QStringList LignesNom(const QString& nom, const std::function<double(const QString&)>& largeur);

// Collar centres of one page, row after row, each whole collar on the page.
struct PositionsPage {
    std::vector<double> x, y;  // centres of the columns and of the rows
    int parPage() const { return static_cast<int>(x.size() * y.size()); }
};
PositionsPage PositionsCollerettes(print::Printer& p);

// Prints the collars of the marked lines after the confirmation.
void Imprimer_Collerettes(const std::vector<LigneCollerette>& lignes);
