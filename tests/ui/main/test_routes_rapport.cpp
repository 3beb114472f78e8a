// Routes between windows from the report: its row commands open on the row
// and give the report back, showing what was changed.
#include <QtCore/QTimer>

#include "RoutesTest.h"

namespace {

using namespace routes;

// The commands of the report row popup, with the window each opens.
struct ItemRapport {
    // Names the item in failure messages; the prefix MPCh also marks the items that sit under the
    // MPCh submenu.
    const char* nom;
    // A pointer to member, so this one table serves the new report each mode opens, through
    // r->*it.action.
    QAction* Fvadu5::*action;
    // The form name expected to open. The loop replaces FvaduW2 by FvaduZ5 when no bottle lies
    // outside the rack.
    const char* cible;
    bool modale;
};
const ItemRapport kItemsRapport[] = {
    {"MPEnt", &Fvadu5::MPEnt, "Fvadu2", false},       {"MPSor", &Fvadu5::MPSor, "Fvadu9", false},
    {"MPFou", &Fvadu5::MPFou, "FvaduO", false},       {"MPRng", &Fvadu5::MPRng, "FvaduW2", false},
    {"MPPrix", &Fvadu5::MPPrix, "FvaduB1", false},    {"MPChMil", &Fvadu5::MPChMil, "FvaduF", false},
    {"MPChCnt", &Fvadu5::MPChCnt, "FvaduF", false},   {"MPChCru", &Fvadu5::MPChCru, "FvaduF", false},
    {"MPChApp", &Fvadu5::MPChApp, "FvaduF", false},   {"MPChCat", &Fvadu5::MPChCat, "FvaduF", false},
    {"MPChFou", &Fvadu5::MPChFou, "FvaduF", false},   {"MPChPU", &Fvadu5::MPChPU, "FvaduF", false},
    {"MPChCla", &Fvadu5::MPChCla, "FvaduF", false},   {"MPChTer", &Fvadu5::MPChTer, "FvaduF", false},
    {"MPChPays", &Fvadu5::MPChPays, "FvaduF", false}, {"MPChRng", &Fvadu5::MPChRng, "FvaduF", false},
    {"MPCon", &Fvadu5::MPCon, "Fvadu41", false},      {"MPHis", &Fvadu5::MPHis, "Fvadu40", false},
    {"MPEti", &Fvadu5::MPEti, "FvaduH", false},       {"MPLVadu", &Fvadu5::MPLVadu, "FvaduM", false},
    {"MPNot", &Fvadu5::MPNot, "FvaduB", false},       {"MPVad", &Fvadu5::MPVad, "FvaduZ1", true},
    {"MPCol", &Fvadu5::MPCol, "Fvadu52", false},
};

// The change items, by the kind each hands to the change window.
QAction* Fvadu5::*const kChangements[] = {&Fvadu5::MPChMil, &Fvadu5::MPChCnt, &Fvadu5::MPChCru,
                                          &Fvadu5::MPChApp, &Fvadu5::MPChCat, &Fvadu5::MPChFou,
                                          &Fvadu5::MPChPU,  &Fvadu5::MPChCla, &Fvadu5::MPChTer,
                                          &Fvadu5::MPChRng, &Fvadu5::MPChPays};

// For each report mode, the test right-clicks one row and sends every available item through
// Parcourt, which gets the way to open the popup, the trigger and what the opened window should
// show. Expected names are read from the database by the row's keys, not from the text of the
// report.
TEST_F(Routes, ReportRowCommandsOpenOnTheRowAndGiveTheReportBack)
{
    const int32_t haut = Ligne("Haut-Pradelles", "2016");
    ASSERT_NE(haut, 0);
    gDateDebut = vb::DateSerial(2023, 1, 1);
    gDateFin = vb::DateSerial(2025, 12, 31);
    // The order counts: the quantity changed at mode 9 is not put back, so the modes listed after
    // it run on 4 bottles as well.
    const char* modes[] = {"0", "1", "2", "6", "7", "8", "9", "3", "4", "5", "A", "B", "C"};
    for (const char* mode : modes) {
        if (QByteArray(mode) == "9") {
            // A line with more bottles in its rack than in stock, to take out.
            gCnx->Execute(QStringLiteral("UPDATE Solde SET QtéCnt = 4 WHERE Sol_Id = ?"), {haut});
            // The UPDATE goes straight to the table, so the recordset behind the report is read
            // again before the report is opened.
            gEtatSolde.Rs->Requery();
        }
        Fvadu5* r = Rapport(mode);
        ASSERT_NE(r, nullptr) << mode;
        int rangee = Rangee(r, haut);
        // A mode whose list lacks this line is tested on its first row instead; the expected texts
        // below follow whichever row is used.
        if (rangee < 0)
            rangee = 0;
        ASSERT_GT(r->ListView1->topLevelItemCount(), rangee) << mode;
        // The item carries its index in gLignesEtat, which need not be its position in the list.
        const int index = r->ListView1->topLevelItem(rangee)->data(0, Qt::UserRole).toInt();
        // A copy, so the row's keys stay the same for the checks that run after other windows have
        // opened.
        const Rec_Etat ligne = gLignesEtat(index);
        const QString vin =
            Valeur("SELECT c.CruLib FROM Solde s JOIN Cru c ON c.Cru_Id = s.Cru_Id WHERE s.Sol_Id = ?",
                   {ligne.Sol_Id})
                .toString()
                .trimmed();
        const QString pays =
            Valeur("SELECT p.PayLib FROM Solde s JOIN Pays p ON p.Pay_Id = s.Pay_Id WHERE s.Sol_Id = ?",
                   {ligne.Sol_Id})
                .toString()
                .trimmed();
        const QString fournisseur =
            Valeur("SELECT FouNom FROM Fournisseur WHERE Fou_Id = ?", {ligne.Fou_Id}).toString().trimmed();
        // Used twice for each item: before its state is read, and by Parcourt as the way to open
        // the popup, so both start from the same row. The popup's script does nothing, and the
        // action is triggered directly afterwards.
        auto clicDroit = [&] {
            r->ListView1_MouseMove(Centre(r, rangee));
            ui::ModalScript popup;
            popup.window("PopMnu", [](QWidget*) {});
            r->ListView1_MouseDown(Qt::RightButton, Centre(r, rangee));
        };
        for (const ItemRapport& it : kItemsRapport) {
            clicDroit();
            QAction* a = r->*it.action;
            const bool change = QByteArray(it.nom).startsWith("MPCh");
            // In Qt an action can be enabled while the entry of the submenu holding it is
            // disabled, so the change items also need the MPCh entry itself enabled.
            if (!a->isEnabled() || !a->isVisible() || (change && !r->MPCh->menuAction()->isEnabled()))
                continue;
            QLatin1String cible(it.cible);
            bool modale = it.modale;
            // Bottles in stock less those in the rack, read after the right click so that both
            // globals concern this row. With 4 in stock and 6 in the rack it is -2, which takes
            // the same branch as 0 below.
            const int horsCasier = gSolde.QtéCnt - gEtatRngSol.Nb;
            if (cible == QLatin1String("FvaduZ1") && r->LC.Count() == 0)
                continue;  // no rack holds the line: no plan to show
            Attendu attendu;
            attendu.texte = vin;
            if (cible == QLatin1String("FvaduO")) {
                attendu.texte = fournisseur;
            } else if (cible == QLatin1String("FvaduZ1")) {
                attendu.texte = QStringLiteral("Main rack");
            } else if (cible == QLatin1String("FvaduW2")) {
                attendu.texte.clear();
                // This window is checked by the current stock record instead of a text: it must be
                // the clicked row's.
                attendu.verifie = [ligne](FormBase*) { EXPECT_EQ(gSolde.Sol_Id, ligne.Sol_Id); };
                if (horsCasier <= 0) {
                    // Bottles all in their rack: the cells to take them out from, at once.
                    cible = QLatin1String("FvaduZ5");
                    modale = true;
                    attendu.texte = QStringLiteral("Main rack");
                    // Outside mode 9, closing the cells is expected to lead on to FvaduW2; in mode
                    // 9 nothing is expected to follow.
                    if (QByteArray(mode) != "9")
                        attendu.puis = QStringLiteral("FvaduW2");
                }
            } else if (cible == QLatin1String("FvaduF")) {
                // The position in kChangements is the kind of change: MPChCru gives 2, so
                // Opt_Maj[2] must be checked. MPChRng gives 9 and MPChPays 10, which must equal
                // ModRangement and ModPays. Moving an entry of that table makes the test look at
                // the wrong option.
                const int genre = int(std::find(std::begin(kChangements), std::end(kChangements), it.action) -
                                      std::begin(kChangements));
                attendu.texte = genre == ModPays        ? pays
                                : genre == ModRangement ? QStringLiteral("Main rack")
                                                        : vin;
                // All the change items open the same FvaduF, so its name alone would not show that
                // the right kind was passed; the checked option does.
                attendu.verifie = [genre](FormBase* f) {
                    EXPECT_TRUE(static_cast<FvaduF*>(f)->Opt_Maj[genre]->isChecked()) << genre;
                };
            }
            Parcourt(
                std::string("mode ") + mode + " " + it.nom, r, cible, modale, clicDroit,
                [&] { a->trigger(); }, attendu);
        }
        // A left click opens the row's stock sheet.
        Parcourt(
            std::string("mode ") + mode + " left click", r, QStringLiteral("Fvadu41"), false,
            [&] { r->ListView1_MouseMove(Centre(r, rangee)); },
            [&] { r->ListView1_MouseUp(Qt::LeftButton, Centre(r, rangee)); }, Attendu{vin, {}, {}, {}});
        // The report is unloaded before the next mode asks for its own.
        r->Unload();
        QApplication::processEvents();
    }
}

// The neck-collar selection goes back and forth between the entries report
// and the collar window; closing it gives the report back.
TEST_F(Routes, CollarSelectionGoesBackAndForthWithTheReport)
{
    gDateDebut = vb::DateSerial(2023, 1, 1);
    gDateFin = vb::DateSerial(2025, 12, 31);
    Fvadu5* r = Rapport("1");
    ASSERT_NE(r, nullptr);
    ASSERT_GE(r->ListView1->topLevelItemCount(), 2);
    // An ASSERT that fails in here leaves only the lambda; the test itself goes on to the checks
    // that follow the call.
    auto collerette = [&](int rangee) {
        r->ListView1_MouseMove(Centre(r, rangee));
        {
            ui::ModalScript popup;
            popup.window("PopMnu", [](QWidget*) {});
            r->ListView1_MouseDown(Qt::RightButton, Centre(r, rangee));
        }
        ASSERT_TRUE(r->MPCol->isVisible() && r->MPCol->isEnabled());
        r->MPCol->trigger();
        QApplication::processEvents();
    };
    collerette(0);
    // The same pointer is used to the end: Rajout hides this window without destroying it, and the
    // rows chosen so far stay in Flex1.
    auto* c = qobject_cast<Fvadu52*>(FormBase::Forme(QStringLiteral("Fvadu52")));
    ASSERT_NE(c, nullptr);
    EXPECT_TRUE(c->isVisible());
    EXPECT_FALSE(r->isVisible());
    EXPECT_EQ(c->Flex1->rowCount(), 1);
    // Another line: back to the report, which offers the end of the selection.
    c->Rajout->click();
    QApplication::processEvents();
    EXPECT_FALSE(c->isVisible());
    EXPECT_TRUE(r->isVisible());
    EXPECT_TRUE(r->FSelcol->isVisible());
    collerette(1);
    EXPECT_TRUE(c->isVisible());
    // The second line is added to the first, so the count goes from 1 to 2.
    EXPECT_EQ(c->Flex1->rowCount(), 2);
    c->Rajout->click();
    QApplication::processEvents();
    // The end of the selection comes back to the collar window, adding nothing.
    r->FSelcol->trigger();
    QApplication::processEvents();
    EXPECT_TRUE(c->isVisible());
    EXPECT_FALSE(r->isVisible());
    EXPECT_EQ(c->Flex1->rowCount(), 2);
    Ferme(c, Fermeture::Echap);
    EXPECT_TRUE(r->isVisible());
    EXPECT_FALSE(r->FSelcol->isVisible());
    EXPECT_TRUE(FenetreVisible());
}

// A report resized just before a row command lays itself out again only once
// it is shown again, with its own texts, never under the opened window's.
TEST_F(Routes, ReportRelayoutWaitsUntilTheReportIsBack)
{
    // The shortened delay lets a waiting layout fall due within the test; it is set to 300 again
    // at the end.
    gDelaiRelayoutMs = 1;
    gDateDebut = vb::DateSerial(2023, 1, 1);
    gDateFin = vb::DateSerial(2025, 12, 31);
    Fvadu5* r = Rapport("1");
    ASSERT_NE(r, nullptr);
    // Until the report has no layout pending.
    auto attend = [r] {
        // Pending events run first, since a resize still in the queue may be what starts the
        // timer. Each later pass waits at most 50 ms before looking at the timer again.
        QApplication::processEvents();
        while (r->Timer1->isActive())
            QApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    };
    attend();
    // Taken once the opening layouts are over, so that the later counts show only the effect of
    // the resize.
    const int avant = r->nbRelayouts();
    // The layout this calls for must still be pending when Fvadu52 opens, so attend is not called
    // before then.
    r->resize(r->width() + 120, r->height());
    r->ListView1_MouseMove(Centre(r, 0));
    {
        ui::ModalScript popup;
        popup.window("PopMnu", [](QWidget*) {});
        r->ListView1_MouseDown(Qt::RightButton, Centre(r, 0));
    }
    r->MPCol->trigger();
    FormBase* c = FormBase::Forme(QStringLiteral("Fvadu52"));
    ASSERT_NE(c, nullptr);
    {
        // Any missing text would be told in a message.
        ui::ModalScript rien;
        attend();
        EXPECT_TRUE(rien.shown().empty());
    }
    // The timer has run out while the report was hidden, yet no layout was done and strFormTrt
    // still names the opened window.
    EXPECT_EQ(r->nbRelayouts(), avant);
    EXPECT_EQ(strFormTrt, QStringLiteral("Fvadu52"));
    Ferme(c, Fermeture::Bouton);
    ASSERT_TRUE(r->isVisible());
    {
        ui::ModalScript rien;
        attend();
        EXPECT_TRUE(rien.shown().empty());
    }
    // Exactly one more: the layout put off is done on return, and only once.
    EXPECT_EQ(r->nbRelayouts(), avant + 1);
    gDelaiRelayoutMs = 300;
}

// A change made from a report row shows in the report when it comes back,
// and the row's stock sheet names the supplier of its owner's own entry.
TEST_F(Routes, TheReportShowsAChangeMadeFromItsRow)
{
    const int32_t ligne = Valeur("SELECT s.Sol_Id FROM Solde s JOIN Cru c ON c.Cru_Id = s.Cru_Id WHERE "
                                 "s.Cli_Id = ? AND c.CruLib LIKE 'Várhegy%'",
                                 {gCliId})
                              .toInt();
    ASSERT_NE(ligne, 0);
    Fvadu5* r = Rapport("0");
    ASSERT_NE(r, nullptr);
    // Looked up again at each call, as the row may have moved when the report comes back with the
    // change.
    auto rangee = [&] { return Rangee(r, ligne); };
    auto texteRangee = [&] {
        QStringList t;
        // Qt returns null for a row out of range, so a line gone from the report gives an empty
        // text, and the check for Austria fails.
        if (const QTreeWidgetItem* it = r->ListView1->topLevelItem(rangee()))
            for (int k = 0; k < r->ListView1->columnCount(); ++k)
                t << it->text(k);
        return t.join(u'|');
    };
    ASSERT_GE(rangee(), 0);
    ASSERT_TRUE(texteRangee().contains(QStringLiteral("Hungary"))) << texteRangee().toStdString();

    r->ListView1_MouseMove(Centre(r, rangee()));
    r->ListView1_MouseUp(Qt::LeftButton, Centre(r, rangee()));
    QApplication::processEvents();
    // The form is found by its name Fvadu41, while its class is Fvadu4.
    auto* fiche = qobject_cast<Fvadu4*>(FormBase::Forme(QStringLiteral("Fvadu41")));
    ASSERT_NE(fiche, nullptr);
    EXPECT_TRUE(fiche->LFou->currentText().startsWith(QStringLiteral("Friends and family")))
        << fiche->LFou->currentText().toStdString();
    Ferme(fiche, Fermeture::Bouton);
    ASSERT_TRUE(r->isVisible());

    r->ListView1_MouseMove(Centre(r, rangee()));
    {
        ui::ModalScript popup;
        popup.window("PopMnu", [](QWidget*) {});
        r->ListView1_MouseDown(Qt::RightButton, Centre(r, rangee()));
    }
    r->MPChPays->trigger();
    QApplication::processEvents();
    auto* f = qobject_cast<FvaduF*>(FormBase::Forme(QStringLiteral("FvaduF")));
    ASSERT_NE(f, nullptr);
    Choisit(f, "LNPays", QStringLiteral("Austria"));
    ASSERT_FALSE(f->Valider->isHidden());
    f->Valider->click();
    QApplication::processEvents();
    EXPECT_TRUE(r->isVisible());
    EXPECT_TRUE(texteRangee().contains(QStringLiteral("Austria"))) << texteRangee().toStdString();
    // The old country must be gone as well, so the new one has replaced it in the row.
    EXPECT_FALSE(texteRangee().contains(QStringLiteral("Hungary")));
}

}  // namespace
