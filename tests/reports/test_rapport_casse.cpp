// The stock report after another program changed the cellar: what it commits
// shows in the next report, whether the report reads its lines with their
// classifications or alone, in every stock mode.
#include <QtCore/QCoreApplication>
#include <algorithm>
#include <string>
#include <vector>

#include "EtatCave.h"
#include "reports/Requetes.h"

using namespace etat;

namespace {

class RapportCasse : public EtatCave {
protected:
    // The report of the mode, sorted: wine vintage container, its classification and its quantity.
    static std::vector<std::string> Rapport(const char* mode)
    {
        // The program's event loop turns between two reports.
        QCoreApplication::processEvents();
        gModeEtat = QString::fromLatin1(mode);
        qqEtat_Std(8);
        std::vector<std::string> v;
        for (int i = 1; i <= gNbLignesEtat; ++i) {
            const Rec_Etat& r = gLignesEtat(i);
            v.push_back((r.CruLib + u' ' + r.MilLib + u' ' + r.CntLib + u':' + r.ClaLib + u':' + r.QtéCnt)
                            .toStdString());
        }
        std::sort(v.begin(), v.end());
        return v;
    }
};

using Lignes = std::vector<std::string>;

// Another program (or psql) changes the wines' classifications, a line's
// vintage, a rack's cells, after this program's first report: the next
// report of each mode shows it, read with the classifications or without
// (kept from the report before); a wine whose classification row is gone is
// in no report.
TEST_F(RapportCasse, WhatAnotherProgramCommitsShowsInEveryNextReport)
{
    cnx.Execute("INSERT INTO Classement (ClaLib, ClaLab, Cla_Id, ClaMaj) VALUES ('Premier cru',' ',3,'x')");
    Stock({});                          // Latour 2015, 6 bottles
    Stock({.cnt = kMagnum, .qte = 2});  // the same wine and vintage, another line
    const int vignes = Stock({.cru = kVignes, .qte = 3});
    const int orme = Stock({.cru = kOrme});
    Cellules(orme, Casier("Alpha"), 2);
    Ouvre();
    const Lignes debut0 = {"Latour 2015 Bouteille:Grand cru:6", "Latour 2015 Magnum:Grand cru:2",
                           "Orme 2015 Bouteille:Grand cru:6", "Vignes 2015 Bouteille:Grand cru:3"};
    const Lignes debut7 = {"Latour 2015 Bouteille:Grand cru:6", "Latour 2015 Magnum:Grand cru:2",
                           "Orme 2015 Bouteille:Grand cru:4", "Vignes 2015 Bouteille:Grand cru:3"};
    ASSERT_EQ(Rapport("0"), debut0);
    ASSERT_EQ(Rapport("7"), debut7);

    const auto fmt = [](const char* s) { return QString::fromUtf8(s); };
    const struct Etape {
        const char* quoi;
        QString sql;
        QVariantList valeurs;
        Lignes mode0, mode7;  // the report of all bottles, of bottles without a cell
    } etapes[] = {
        {"the classification of a wine with two lines changed",
         fmt("UPDATE ClaVin SET Cla_Id = 3 WHERE Cru_Id = ?"),
         {kLatour},
         {"Latour 2015 Bouteille:Premier cru:6", "Latour 2015 Magnum:Premier cru:2",
          "Orme 2015 Bouteille:Grand cru:6", "Vignes 2015 Bouteille:Grand cru:3"},
         {"Latour 2015 Bouteille:Premier cru:6", "Latour 2015 Magnum:Premier cru:2",
          "Orme 2015 Bouteille:Grand cru:4", "Vignes 2015 Bouteille:Grand cru:3"}},
        {"a line moved to a vintage without any classification",
         fmt("UPDATE Solde SET Mil_Id = ? WHERE Sol_Id = ?"),
         {k2018, vignes},
         {"Latour 2015 Bouteille:Premier cru:6", "Latour 2015 Magnum:Premier cru:2",
          "Orme 2015 Bouteille:Grand cru:6"},
         {"Latour 2015 Bouteille:Premier cru:6", "Latour 2015 Magnum:Premier cru:2",
          "Orme 2015 Bouteille:Grand cru:4"}},
        {"its classification added",
         fmt("INSERT INTO ClaVin (Pay_Id, Ter_Id, Cat_Id, App_Id, Cru_Id, Mil_Id, Cla_Id, CVnMaj)"
             " VALUES (?, ?, ?, ?, ?, ?, 2, 'x')"),
         {kFrance, kFrance, kRouge, kMedoc, kVignes, k2018},
         {"Latour 2015 Bouteille:Premier cru:6", "Latour 2015 Magnum:Premier cru:2",
          "Orme 2015 Bouteille:Grand cru:6", "Vignes 2018 Bouteille:Grand cru:3"},
         {"Latour 2015 Bouteille:Premier cru:6", "Latour 2015 Magnum:Premier cru:2",
          "Orme 2015 Bouteille:Grand cru:4", "Vignes 2018 Bouteille:Grand cru:3"}},
        {"a cell given to a line, the classifications as they were",
         fmt("INSERT INTO RDt (Lig, Col, Sol_Id, Rng_Id, RDtMaj) SELECT 'B', '1', ?, max(Rng_Id), 'x' FROM "
             "Rng"),
         {orme},
         {"Latour 2015 Bouteille:Premier cru:6", "Latour 2015 Magnum:Premier cru:2",
          "Orme 2015 Bouteille:Grand cru:6", "Vignes 2018 Bouteille:Grand cru:3"},
         {"Latour 2015 Bouteille:Premier cru:6", "Latour 2015 Magnum:Premier cru:2",
          "Orme 2015 Bouteille:Grand cru:3", "Vignes 2018 Bouteille:Grand cru:3"}},
        {"a wine's classification row deleted",
         fmt("DELETE FROM ClaVin WHERE Cru_Id = ?"),
         {kOrme},
         {"Latour 2015 Bouteille:Premier cru:6", "Latour 2015 Magnum:Premier cru:2",
          "Vignes 2018 Bouteille:Grand cru:3"},
         {"Latour 2015 Bouteille:Premier cru:6", "Latour 2015 Magnum:Premier cru:2",
          "Vignes 2018 Bouteille:Grand cru:3"}},
        {"every classification emptied at once (psql's TRUNCATE on a server)",
         fmt(surServeur ? "TRUNCATE ClaVin" : "DELETE FROM ClaVin"),
         {},
         {},
         {}},
    };
    for (const Etape& e : etapes) {
        SCOPED_TRACE(e.quoi);
        cnx.Execute(e.sql, e.valeurs);
        // Each mode first after the change, then read again with what the report keeps.
        EXPECT_EQ(Rapport("0"), e.mode0);
        EXPECT_EQ(Rapport("7"), e.mode7);
        OublieChargement();
        EXPECT_EQ(Rapport("0"), e.mode0) << "read again";
        OublieChargement();
        EXPECT_EQ(Rapport("7"), e.mode7) << "read again";
    }
}

}  // namespace
