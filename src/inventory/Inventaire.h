#pragma once
// The inventory count sheet: its options, page set-up, query and printing,
// as plain functions that the options window calls.
#include <QtCore/QString>
#include <QtCore/QVariantList>
#include <cstdint>
#include <functional>
#include <vector>

namespace print {
class Printer;
}
namespace ui {
class ListSink;
}

enum class OrdreInv { Geographique = 0, Couleur = 1, Rangement = 2 };

// What a print reads of the options window, taken once at its start.
struct OptionsInv {
    OrdreInv ordre = OrdreInv::Geographique;
    bool prixUn = false;       // Check7 ticked and enabled
    bool qteCnt = false;       // Check8 ticked and enabled
    bool colRangement = false; // Check6 ticked and enabled
    bool detail = false;       // Check10 ticked and enabled: one line per bottle
    bool observation = false;  // Check9 ticked and enabled
    bool sautRangement = false;  // Check11: a page per rack
    bool saut[5] = {};         // Check12 (country) .. Check16 (colour)
    // Filter, as the lists show it (trimmed, apostrophes restored); empty when
    // the list has no choice. Under the rack order the rack is in categ.
    QString pays, terroir, app, cru, categ;
    int32_t cliId = 0;
    QString prenom, nom;  // the owner, for the page header
};

// Column flags and widths of one print.
struct PageInv {
    bool ColPxU = false, ColQtO = false, ColRng = false, ColDet = false, ColObs = false;
    int16_t LgRng = 0, LgDet = 0, LgInv = 0;
    int16_t T = 0;
};

// Fills gMiseEnPage for the landscape sheet and returns the column flags.
PageInv Init_ImprimanteInv(const OptionsInv& o);

// The sheet's statement and its bound values.
struct RequeteSql {
    QString sql;
    QVariantList valeurs;
};
RequeteSql RequeteInvSql(const OptionsInv& o);

// The rows of the sheet, each column found by its name.
struct ResultatInv {
    QStringList colonnes;
    std::vector<QVariantList> lignes;
    int colonne(const QString& nom) const { return static_cast<int>(colonnes.indexOf(nom)); }
};
ResultatInv RequeteInv(const OptionsInv& o);

// The window's own list fillers: trimmed names with their apostrophes.
// Appellations of the owner's lines of colour catId, whatever their balance.
void ListeAppCatInv(ui::ListSink& liste, int32_t cliId, int32_t catId);
// Colours of the owner's lines, narrowed by the ids that are not 0 (country,
// region, appellation, wine, each counting only when those above it count).
void ListeCatInv(ui::ListSink& liste, int32_t cliId, int32_t payId, int32_t terId, int32_t appId, int32_t cruId);
// Every wine of the appellation, stock or not.
void ListeCruAppInv(ui::ListSink& liste, int32_t appId);

// Prints the sheet of the rows on p. annule is asked after each row (the
// moment the window's events run); true drops the document and stops.
// Returns false when the run was cancelled.
bool ImprimeInventaire(print::Printer& p, const OptionsInv& o, const PageInv& page, const ResultatInv& r,
                       const std::function<bool()>& annule = {});
