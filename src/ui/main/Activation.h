#pragma once
// Which commands of the main window are enabled, from the user's rights, the
// open database and what its tables hold.
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <array>
#include <cstdint>

// Enabled states: item[g][i] is item i of group g (1 to 7), entete[g] the
// header of group g, bouton[i] the big button i.
struct EtatsFvadu1 {
    std::array<std::array<bool, 12>, 8> item{};
    std::array<bool, 8> entete{};
    std::array<bool, 8> bouton{};
    bool operator==(const EtatsFvadu1&) const = default;
    // Every command enabled, as on the first load.
    static EtatsFvadu1 Tous();
};

// Row counts kept by the table states.
struct ComptesTables {
    int32_t Client = 0, Solde = 0, Sortie = 0, Rng = 0, CruMet = 0, Deg = 0, Met = 0, TypMet = 0;
    int32_t Pays = 0, Terroir = 0, App = 0, Categ = 0, Cru = 0, Titre = 0, Art = 0, Cont = 0;
    int32_t Cond = 0, Mill = 0, Fournisseur = 0, TypFou = 0, Classement = 0;
    // Which tables hold rows: all that the enabling rules look at.
    std::array<bool, 21> Remplies() const
    {
        return {Client > 0,  Solde > 0, Sortie > 0, Rng > 0,   CruMet > 0, Deg > 0,         Met > 0,
                TypMet > 0,  Pays > 0,  Terroir > 0, App > 0,  Categ > 0,  Cru > 0,         Titre > 0,
                Art > 0,     Cont > 0,  Cond > 0,    Mill > 0, Fournisseur > 0, TypFou > 0, Classement > 0};
    }
};

struct DonneesActivation {
    QString droits;       // gDroits
    QString ficPath;      // gFicPath
    bool reseau = false;  // gFicPath lies on a network share
    // A cellar file whose accounts are in use: secured by a workgroup file of
    // its own beside it (CaveSecurisee), or its user named at a login.
    bool comptes = false;
    // The account in use administers that workgroup (AdministrateurComptes).
    bool administrateur = false;
    int32_t cliId = 0;    // gCliId
    QString nomBase;      // gNomBase
    bool plan = false;    // gPlan
    bool ouverte = true;  // a cellar is open (gBaseOuverte)
    ComptesTables nb;
    // Tables of the cellar whose rows the user may not add or change, though
    // his level writes (the workgroup's rights, table by table).
    QStringList tablesInterdites;
};

// The states after one enabling pass; a control that no rule names keeps its
// state. With no cellar open only what needs none stays enabled: a new or
// another cellar, the background picture, quitting, the language, the
// printer, the version check and the help.
EtatsFvadu1 EtatsActivation(const DonneesActivation& d, EtatsFvadu1 e);
