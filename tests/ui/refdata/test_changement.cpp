// Attribute-change window on the sample cellar: its opening state, the
// lists each kind offers and locks, and the choices it asks for.
#include "ChangementTest.h"
#include "base/Nombres.h"

namespace {

using namespace changement;

// The checks use isHidden, which tells whether a widget was itself hidden, where isVisible would
// also depend on the window being on screen.
TEST_F(FvaduFTest, OpensOnTheFirstKindWithNothingChosen)
{
    FvaduF f;
    f.Load();
    EXPECT_TRUE(f.Opt_Maj[0]->isChecked());
    EXPECT_EQ(gTypeEnCours, ModMillesime);
    EXPECT_TRUE(f.Valider->isHidden());
    EXPECT_TRUE(f.windowTitle().endsWith(QStringLiteral("Claire Durand")));
    // The Mod constants serve as indexes into Opt_Maj, so 0 to 10 covers the eleven kinds.
    for (int i = 0; i < 11; ++i)
        EXPECT_TRUE(f.Opt_Maj[i]->isEnabled()) << i;
    EXPECT_EQ(f.LPays->currentIndex(), -1);
    EXPECT_GT(f.LPays->count(), 3);
    // Without racks the free storage place stands in for the rack lists.
    EXPECT_FALSE(f.TNRng->isHidden());
    EXPECT_TRUE(f.LNRng->isHidden());
    f.Unload();
}

// Opened from the main window, a stock line left in gSolIdSel by another
// window is not taken over.
TEST_F(FvaduFTest, TheMainWindowHandsNoStockLine)
{
    // A real line and a kind other than the first: had the window taken either over, the checks
    // below would show a chosen country, locked lists or the price kind.
    gSolIdSel = LigneDe("Ravenot");
    gTypeModif = ModPrix;
    ui::ModalScript script;
    // The checks run inside the handler, while the window is open; it then closes the window so
    // that Ouvre can return.
    script.window(QStringLiteral("FvaduF"), [](QWidget* w) {
        auto* f = static_cast<FvaduF*>(w);
        for (int i = 0; i < 11; ++i)
            EXPECT_TRUE(f->Opt_Maj[i]->isEnabled()) << i;
        EXPECT_TRUE(f->Opt_Maj[ModMillesime]->isChecked());
        EXPECT_EQ(f->LPays->currentIndex(), -1);
        EXPECT_FALSE(FvaduF::Verrouille(f->LPays));
        w->close();
    });
    FvaduF::Ouvre(nullptr);
    EXPECT_TRUE(script.done());
}

// Follows one price from the list of movements to the three columns that hold it, first with
// refused texts, then with a good one.
TEST_F(FvaduFTest, PriceOfTheOnlyEntryReachesEntryAndStockLine)
{
    FvaduF f;
    f.Load();
    f.Opt_Maj[ModPrix]->click();
    Descend(f, "Ravenot", "2020");
    // The price kind lists a single movement for this wine, and a movement alone in the list is
    // selected without a click.
    ASSERT_EQ(f.LMvt->count(), 1);
    EXPECT_EQ(f.LMvt->currentRow(), 0);
    // An entry's text ends in E; the movements the vintage test below picks end in S.
    EXPECT_TRUE(f.LMvt->item(0)->text().endsWith(u'E'));
    EXPECT_EQ(f.PrixUn->text(), QStringLiteral("31.00"));
    EXPECT_TRUE(f.Valider->isHidden());

    // Not a price from 0 to 999,999.99: refused with the price's message, nothing stored.
    for (const char* faux : {"abc", "-3", "12abc", "1.234.56,7", "1e400", "1000000"}) {
        // Typing brings Valider up even for a bad text, since the price is checked on the click. A
        // refusal keeps the chosen line, so the next text can be typed without going down the
        // cascade again. The value 1000000 is just past the upper bound, and 1e400 is too large
        // for a double.
        f.NPUn->setText(QString::fromLatin1(faux));
        EXPECT_FALSE(f.Valider->isHidden());
        ui::ModalScript script;
        script.message(ui::vbOK, MessageBorne(QStringLiteral("FvaduB11270mes"), kFormePrix));
        f.Valider->click();
        EXPECT_TRUE(script.done()) << faux;
    }
    const QString sql =
        QStringLiteral("SELECT e.PrixUn || '|' || e.PrixUE || '|' || s.PrixUn FROM Entree e JOIN Cru c ON "
                       "c.Cru_Id = e.Cru_Id "
                       "JOIN Solde s ON s.Cru_Id = e.Cru_Id AND s.Mil_Id = e.Mil_Id AND s.Cli_Id = e.Cli_Id "
                       "WHERE c.CruLib = 'Ravenot'");
    // One string shows the entry's two prices and the stock line's together, so a refused text
    // that reached any of them would be seen.
    EXPECT_EQ(Valeur(sql).toString(), QStringLiteral("31.0|31.0|31.0"));
    // The comma is taken as a decimal sign: "12,5" is stored as 12.5 in the three columns.
    f.NPUn->setText(QStringLiteral("12,5"));
    f.Valider->click();
    EXPECT_EQ(Valeur(sql).toString(), QStringLiteral("12.5|12.5|12.5"));
    // The window starts again on the same kind.
    EXPECT_EQ(f.LPays->currentIndex(), -1);
    EXPECT_TRUE(f.Valider->isHidden());
    f.Unload();
}

// Unlike a price, the storage place is filled in from the line and Valider is offered at once,
// before anything is typed.
TEST_F(FvaduFTest, StoragePlaceIsStoredTrimmed)
{
    FvaduF f;
    f.Load();
    f.Opt_Maj[ModRangement]->click();
    Descend(f, "Ravenot", "2020");
    EXPECT_EQ(f.TNRng->text(), QStringLiteral("Cellar, shelf 3"));
    EXPECT_FALSE(f.Valider->isHidden());
    f.TNRng->setText(QStringLiteral("   Cave du fond  "));
    f.Valider->click();
    // The brackets make spaces at either end visible: "   Cave du fond  " must come back as "[Cave
    // du fond]".
    EXPECT_EQ(Valeur("SELECT '[' || s.Empl || ']' FROM Solde s JOIN Cru c ON c.Cru_Id = s.Cru_Id "
                     "WHERE c.CruLib = 'Ravenot'")
                  .toString(),
              QStringLiteral("[Cave du fond]"));
    f.Unload();
}

// Three situations in turn on the supplier kind: no line chosen, a change that is stored, and a
// change the database refuses.
TEST_F(FvaduFTest, MissingStockLineOrNewValueIsRefused)
{
    FvaduF f;
    f.Load();
    f.Opt_Maj[ModFournisseur]->click();
    {
        ui::ModalScript script;
        script.message(ui::vbOK, Lire_Lang(QStringLiteral("FvaduF2174mes")));
        // Calls the handler directly, because Valider is still hidden while nothing is chosen.
        f.Valider_Click();
        EXPECT_TRUE(script.done());
    }
    Descend(f, "Ravenot", "2020");
    // Several movements are listed here, so none is selected for the user, unlike the price test
    // where a single one is.
    ASSERT_GT(f.LMvt->count(), 1);
    EXPECT_EQ(f.LMvt->currentRow(), -1);
    f.LMvt->setCurrentRow(0);  // entries come first
    ASSERT_TRUE(f.LMvt->item(0)->text().endsWith(u'E'));
    EXPECT_FALSE(f.Label15->text().isEmpty());
    ASSERT_GT(f.LNFou->count(), 0);
    EXPECT_EQ(f.LNFou->findText(f.Label15->text()), -1);  // the current supplier is not offered
    // Read before the click, because a successful save starts the window again and the lists lose
    // their choices.
    const QString nouveau = f.LNFou->itemText(0);
    f.LNFou->setCurrentIndex(0);
    EXPECT_FALSE(f.Valider->isHidden());
    f.Valider->click();
    EXPECT_EQ(Valeur("SELECT f.FouNom FROM Entree e JOIN Cru c ON c.Cru_Id = e.Cru_Id "
                     "JOIN Fournisseur f ON f.Fou_Id = e.Fou_Id WHERE c.CruLib = 'Ravenot'")
                  .toString()
                  .trimmed(),
              nouveau.trimmed());

    // A write the database refuses is reported; the window goes on.
    gCnx->Execute(QStringLiteral("CREATE TEMP TRIGGER panne BEFORE UPDATE OF Fou_Id ON Entree BEGIN "
                                 "SELECT RAISE(ABORT, 'disk failure'); END"));
    // The save above emptied the cascade, so the line has to be reached again. The temporary
    // trigger belongs to gCnx's own connection and makes an update of the entry's supplier fail.
    Descend(f, "Ravenot", "2020");
    f.LMvt->setCurrentRow(0);
    f.LNFou->setCurrentIndex(0);
    ASSERT_FALSE(f.Valider->isHidden());
    ui::ModalScript script;
    // The failure is shown in the window Fvadu20, which the handler closes so that the click can
    // return.
    script.window(QStringLiteral("Fvadu20"), [](QWidget* w) { w->close(); });
    f.Valider->click();
    EXPECT_TRUE(script.done());
    EXPECT_TRUE(f.estCharge());
    f.Unload();
}

// Opened on a line, the window fixes the kind and the whole selection; the new value is what
// remains to be given, and a save closes the window.
TEST_F(FvaduFTest, AReportRowPresetsTheLineAndLocksIt)
{
    const auto f = SurLigne(LigneDe("Ravenot"), ModPrix);
    for (int i = 0; i < 11; ++i)
        EXPECT_FALSE(f->Opt_Maj[i]->isEnabled()) << i;
    EXPECT_TRUE(f->Opt_Maj[ModPrix]->isChecked());
    EXPECT_EQ(f->LPays->currentText(), QStringLiteral("France"));
    EXPECT_EQ(f->LCru->currentText(), QStringLiteral("Maison Ravenot"));
    EXPECT_EQ(f->LMil->currentText().trimmed(), QStringLiteral("2020"));
    for (QWidget* w :
         std::initializer_list<QWidget*>{f->LPays, f->LTer, f->LApp, f->LCru, f->LCnt, f->LCat, f->LMil})
        EXPECT_TRUE(FvaduF::Verrouille(w)) << w->objectName().toStdString();
    ASSERT_EQ(f->LMvt->currentRow(), 0);
    // A read-only user never gets Valider.
    const QString droits = gDroits;
    // The rights are looked at when the text changes, so switching gDroits between two entries is
    // enough to test both cases.
    gDroits = QStringLiteral("LEC");
    f->NPUn->setText(QStringLiteral("28"));
    EXPECT_TRUE(f->Valider->isHidden());
    gDroits = droits;
    // The text has to differ from 28: setting the same text again emits no change signal, and
    // Valider would not be reconsidered.
    f->NPUn->setText(QStringLiteral("29"));
    f->Valider->click();
    EXPECT_FALSE(f->estCharge());  // back to the report
    EXPECT_DOUBLE_EQ(
        Valeur("SELECT e.PrixUn FROM Entree e JOIN Cru c ON c.Cru_Id = e.Cru_Id WHERE c.CruLib = 'Ravenot'")
            .toDouble(),
        29.0);
}

// Choosing a movement hides Valider; the new value picked again, even the one
// already shown, brings it back. A change of kind forgets the line chosen.
TEST_F(FvaduFTest, ValiderWaitsForANewValueOnWhatIsShown)
{
    // No kind is clicked, so the window stays on the first one, the vintage, and LNMil takes the
    // new value.
    FvaduF f;
    f.Load();
    Descend(f, "Moulin de Peyrac", "2019");
    // Two S rows are needed, so that the movement can change while the new vintage stays the same.
    QList<int> sorties;
    for (int i = 0; i < f.LMvt->count(); ++i)
        if (f.LMvt->item(i)->text().endsWith(u'S'))
            sorties << i;
    ASSERT_GE(sorties.size(), 2);
    const int nouveau = f.LNMil->findText(QStringLiteral("2020"));
    ASSERT_GE(nouveau, 0);
    f.LMvt->setCurrentRow(sorties[0]);
    // Goes through ChoixUtilisateur because setCurrentIndex on the index already shown emits
    // nothing, and the second pick below chooses 2020 again.
    testsupport::ChoixUtilisateur(f.LNMil, nouveau);
    EXPECT_FALSE(f.Valider->isHidden());
    f.LMvt->setCurrentRow(sorties[1]);
    EXPECT_TRUE(f.Valider->isHidden());
    testsupport::ChoixUtilisateur(f.LNMil, nouveau);
    EXPECT_FALSE(f.Valider->isHidden());

    // The storage place typed under another kind: no line chosen for it.
    const QString avant = testsupport::ContenuDonnees();
    f.Opt_Maj[ModRangement]->click();
    f.TNRng->setText(QStringLiteral("Garage"));
    ui::ModalScript script;
    script.message(ui::vbOK, Lire_Lang(QStringLiteral("FvaduF2174mes")));
    f.Valider->click();
    EXPECT_TRUE(script.done());
    EXPECT_EQ(testsupport::ContenuDonnees(), avant);
    f.Unload();
}

// The labels keep the order of the list, so comparing the result with a fixed list also checks the
// order.
QStringList Entrees(const QComboBox* c)
{
    QStringList l;
    for (int i = 0; i < c->count(); ++i)
        l << c->itemText(i).trimmed();
    return l;
}

TEST_F(FvaduFTest, WinesAreListedByTitleArticleAndName)
{
    // A title of "." is not displayed, and the article then opens the label with a capital: "Les
    // Vignes Hautes". After a real title the article keeps its small letter, as in "Chateau la
    // Tour des Aubiers".
    AjouteVin("Vignes Hautes", "Margaux", ".", "les");
    struct Cas {
        const char* pays;
        const char* region;
        const char* appellation;
        const char* affiche;
    } cas[] = {
        {"France", "Bordeaux", "Margaux", "Chateau la Tour des Aubiers"},
        {"Italy", "Piedmont", "Barbaresco", "Cascina Montaldo"},
        {"France", "Bordeaux", "Margaux", "Les Vignes Hautes"},
        {"France", "Burgundy", "Beaune", "Maison Ravenot"},
    };
    FvaduF f;
    f.Load();
    for (const Cas& c : cas) {
        Choisit(f.LPays, QString::fromUtf8(c.pays));
        Choisit(f.LTer, QString::fromUtf8(c.region));
        Choisit(f.LApp, QString::fromUtf8(c.appellation));
        EXPECT_TRUE(Entrees(f.LCru).contains(QString::fromUtf8(c.affiche))) << c.affiche;
    }
    f.Unload();
}

// A change of country concerns the line's country and region, so the cascade is preset and locked
// down to there and the appellation stays free and unchosen.
TEST_F(FvaduFTest, AReportRowOnTheCountryKindLocksCountryAndRegionOnly)
{
    const auto f = SurLigne(LigneDe("Várhegy Aszú 5 puttonyos"), ModPays);
    for (int i = 0; i < 11; ++i)
        EXPECT_FALSE(f->Opt_Maj[i]->isEnabled()) << i;
    EXPECT_EQ(f->LPays->currentText(), QStringLiteral("Hungary"));
    EXPECT_EQ(f->LTer->currentText(), QStringLiteral("Tokaj"));
    EXPECT_TRUE(FvaduF::Verrouille(f->LPays));
    EXPECT_TRUE(FvaduF::Verrouille(f->LTer));
    EXPECT_FALSE(FvaduF::Verrouille(f->LApp));
    EXPECT_EQ(f->LApp->currentIndex(), -1);
    // The current country is not offered as the new one.
    EXPECT_EQ(f->LNPays->findText(QStringLiteral("Hungary")), -1);
    EXPECT_TRUE(f->Valider->isHidden());
}

// Turns racks on and replaces the opener of the two-rack window by one that notes which racks it
// was given.
class CasiersTest : public ChangementTest {
protected:
    void SetUp() override
    {
        ChangementTest::SetUp();
        // Set after the base set-up, which puts gPlan back to false.
        gPlan = true;
        const int32_t robert = Valeur("SELECT Cli_Id FROM Client WHERE Prénom = 'Robert'").toInt();
        // One more rack for the current owner, beside the sample's "Main rack", and one for
        // another owner, which must not turn up in the lists.
        for (const auto& [nom, cli] :
             {std::pair{"Cellar rack", gClient.Cli_Id}, std::pair{"Garage rack", robert}})
            gCnx->Execute(
                QStringLiteral("INSERT INTO Rng (Nom, Tab, Cli_Id, RngMaj) VALUES (?, ?, ?, ?)"),
                {QString::fromUtf8(nom), QByteArray(1, '\0'), cli, QStringLiteral("0000000000000000")});
        // A recordset opened before the inserts does not show the new racks until it is queried
        // again.
        if (gEtatRng.Rs && gEtatRng.Ouvert)
            gEtatRng.Rs->Requery();
        // The two racks are handed over in the globals gRng and gRngTmp, so their contents are
        // noted at the moment of the call, gRng first.
        Ouvreur_Enregistre(QStringLiteral("FvaduZ2"), [this] {
            ouverts << gRng.Nom.trimmed() << gRngTmp.Nom.trimmed();
            EXPECT_NE(gRng.Rng_Id, 0);
            EXPECT_NE(gRngTmp.Rng_Id, 0);
        });
    }
    void TearDown() override
    {
        // The registered function captures this fixture, so it must be replaced before the fixture
        // is destroyed.
        Ouvreur_Enregistre(QStringLiteral("FvaduZ2"), {});
        ChangementTest::TearDown();
    }
    // Two names are added per opening; an empty list means the two-rack window was not asked for.
    QStringList ouverts;
};

// The name keeps the FvaduFTest prefix, so the window's filter also runs the rack tests.
class FvaduFTestCasiers : public CasiersTest {};

TEST_F(FvaduFTestCasiers, TheOtherRackOpensTheTwoRackWindowOnBothRacks)
{
    FvaduF f;
    f.Load();
    f.Opt_Maj[ModRangement]->click();
    EXPECT_TRUE(f.TNRng->isHidden());
    EXPECT_FALSE(f.LRng->isHidden());
    // "Garage rack" belongs to Robert and is left out.
    EXPECT_EQ(Entrees(f.LRng), (QStringList{QStringLiteral("Cellar rack"), QStringLiteral("Main rack")}));
    EXPECT_EQ(f.LRng->currentIndex(), -1);
    Choisit(f.LRng, QStringLiteral("Main rack"));
    // The rack chosen on the left is taken out of the new ones, which leaves one to offer.
    EXPECT_EQ(Entrees(f.LNRng), QStringList{QStringLiteral("Cellar rack")});
    EXPECT_TRUE(ouverts.isEmpty());
    f.LNRng->setCurrentIndex(0);
    // setCurrentIndex does not emit activated, which Qt keeps for a user's choice, so the test
    // emits it.
    emit f.LNRng->activated(0);
    // The current rack comes first and the new one second. Valider stays hidden, as the opener has
    // been called without it.
    EXPECT_EQ(ouverts, (QStringList{QStringLiteral("Main rack"), QStringLiteral("Cellar rack")}));
    EXPECT_TRUE(f.Valider->isHidden());
    f.Unload();
}

// The cases depend on their order: the first needs the line in one rack, and the second moves part
// of it, a change that stays in the database.
TEST_F(FvaduFTestCasiers, AReportRowOffersTheRacksHoldingItsLine)
{
    const int32_t ligne = LigneDe("Haut-Pradelles");
    struct Cas {
        bool deuxCasiers;
        QStringList lRng;
        QString choisi;
        QStringList lNRng;
    } cas[] = {
        {false, {QStringLiteral("Main rack")}, QStringLiteral("Main rack"), {QStringLiteral("Cellar rack")}},
        {true, {QStringLiteral("Cellar rack"), QStringLiteral("Main rack")}, QString(), {}},
    };
    for (const Cas& c : cas) {
        // Moves just the line's lowest RDt row to "Cellar rack"; the rest stays in "Main rack".
        // With two racks holding the line none is preselected, so there is no new rack to offer
        // yet.
        if (c.deuxCasiers)
            gCnx->Execute(
                QStringLiteral("UPDATE RDt SET Rng_Id = (SELECT Rng_Id FROM Rng WHERE Nom = 'Cellar rack') "
                               "WHERE RDt_Id = (SELECT min(RDt_Id) FROM RDt WHERE Sol_Id = ?)"),
                {ligne});
        const auto f = SurLigne(ligne, ModRangement);
        EXPECT_TRUE(f->Opt_Maj[ModRangement]->isChecked());
        QStringList l = Entrees(f->LRng);
        // Sorted because the order of the racks is not what this test checks.
        l.sort();
        EXPECT_EQ(l, c.lRng);
        EXPECT_EQ(f->LRng->currentText(), c.choisi);
        EXPECT_EQ(Entrees(f->LNRng), c.lNRng);
    }
}

// Compares the enabled widgets with a table by kind. The storage kind appears twice, since with
// racks it works from LRng to LNRng and without them from the full cascade to the text field
// TNRng.
TEST_F(FvaduFTest, EachKindEnablesItsListsAndItsNewValueOnly)
{
    const char* const huit = "LPays LTer LApp LCru LCnt LCat LMil LMvt";
    struct Cas {
        int kind;
        bool plan;
        const char* listes;
        const char* nouveau;
    } cas[] = {
        {ModMillesime, false, huit, "LNMil"},
        {ModContenant, false, huit, "LNCnt"},
        {ModCru, false, huit, "LNCru"},
        {ModAppellation, false, "LPays LTer LApp LCru", "LNApp"},
        {ModCategorie, false, huit, "LNCat"},
        {ModFournisseur, false, huit, "LNFou"},
        {ModPrix, false, huit, "NPUn"},
        {ModClassement, false, "LPays LTer LApp LCru LCat LMil", "LNCla"},
        {ModTerroir, false, "LPays LTer LApp LCru", "LNTer"},
        {ModRangement, false, huit, "TNRng"},
        {ModRangement, true, "LRng", "LNRng"},
        {ModPays, false, "LPays LTer", "LNPays"},
    };
    // The enabled names are joined in the order of these lists, so the strings in the table must
    // follow the same order.
    const QStringList selection = QStringLiteral("LPays LTer LApp LCru LCnt LCat LMil LMvt LRng").split(u' ');
    const QStringList nouveaux =
        QStringLiteral("LNPays LNTer LNApp LNCru LNCnt LNCat LNMil NPUn LNFou LNCla LNRng TNRng").split(u' ');
    for (const Cas& c : cas) {
        // Set before the window is built and loaded, so that it opens with the case's setting.
        gPlan = c.plan;
        FvaduF f;
        f.Load();
        f.Opt_Maj[c.kind]->click();
        QStringList actifs;
        // Widgets are found by object name, which must therefore equal the member's name; an
        // unknown name gives a null pointer and crashes the test.
        for (const QString& n : selection)
            if (f.findChild<QWidget*>(n)->isEnabled())
                actifs << n;
        EXPECT_EQ(actifs.join(u' '), QLatin1String(c.listes)) << c.kind;
        actifs.clear();
        for (const QString& n : nouveaux)
            if (f.findChild<QWidget*>(n)->isEnabled())
                actifs << n;
        EXPECT_EQ(actifs.join(u' '), QLatin1String(c.nouveau)) << c.kind;
        f.Unload();
    }
}

// Valider with a part missing: the first check that fails answers, its list
// shows no choice, and nothing is written.
TEST_F(FvaduFTest, EachMissingChoiceIsToldBeforeAnythingIsWritten)
{
    // In the table 2174mes answers a missing part of the selection and 2172mes a missing new
    // value. For the price kind with the wine alone, the container is the first gap, hence LCnt;
    // for the category kind down to 2019, the movement is still unchosen, hence LMvt.
    struct Cas {
        int kind;
        const char* vin;        // chosen down to the wine; nullptr: nothing chosen
        const char* millesime;  // and to that vintage
        const char* cle;
        const char* liste;
    } cas[] = {
        {ModCategorie, nullptr, nullptr, "2174mes", "LCat"},
        {ModMillesime, nullptr, nullptr, "2174mes", "LApp"},
        {ModPays, nullptr, nullptr, "2174mes", "LTer"},
        {ModPays, "Moulin de Peyrac", nullptr, "2172mes", "LNPays"},
        {ModPrix, "Moulin de Peyrac", nullptr, "2174mes", "LCnt"},
        {ModCategorie, "Moulin de Peyrac", "2019", "2174mes", "LMvt"},
        {ModClassement, "Moulin de Peyrac", "2019", "2172mes", "LNCla"},
        {ModAppellation, "Moulin de Peyrac", nullptr, "2172mes", "LNApp"},
        {ModTerroir, "Moulin de Peyrac", nullptr, "2172mes", "LNTer"},
        {ModRangement, "Moulin de Peyrac", "2019", "2172mes", "TNRng"},
    };
    // One snapshot serves the whole table: the comparison after the loop covers the refusals of
    // every case.
    const QString avant = testsupport::ContenuDonnees();
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.liste);
        FvaduF f;
        f.Load();
        f.Opt_Maj[c.kind]->click();
        if (c.vin)
            Descend(f, c.vin, c.millesime);
        // Reaching the line fills in its present place, so the field is overwritten with spaces,
        // which must count as no value.
        if (c.kind == ModRangement)
            f.TNRng->setText(QStringLiteral("   "));
        ui::ModalScript script;
        script.message(ui::vbOK, Lire_Lang(QStringLiteral("FvaduF") + QLatin1String(c.cle)),
                       [](const ui::ModalCall& m) {
                           EXPECT_TRUE(m.text.startsWith(Lire_Lang(QStringLiteral("FvaduF0540mes"))));
                       });
        // The handler is called directly because Valider is hidden in cases where the selection or
        // the new value is missing.
        f.Valider_Click();
        EXPECT_TRUE(script.done());
        // The named widget may be a combo box or a list, each with its own way of saying that
        // nothing is chosen. TNRng is a text field and matches neither branch, so its case rests
        // on the message alone.
        QWidget* liste = f.findChild<QWidget*>(QLatin1String(c.liste));
        if (auto* combo = qobject_cast<QComboBox*>(liste)) {
            EXPECT_EQ(combo->currentIndex(), -1);
        } else if (auto* l = qobject_cast<QListWidget*>(liste)) {
            EXPECT_EQ(l->currentRow(), -1);
        }
        f.Unload();
    }
    EXPECT_EQ(testsupport::ContenuDonnees(), avant);
}

}  // namespace
