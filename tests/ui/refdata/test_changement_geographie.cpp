// Attribute-change window on the sample cellar: regions and appellations
// moved, and a failed change leaving every row as it was.
#include "ChangementTest.h"

namespace {

using namespace changement;

// Tables below a region repeat its country id beside the region id, so moving Tokaj from Hungary
// to Austria has to rewrite them as well as the Terroir row. The test moves the region through the
// window, then compares both ids table by table.
TEST_F(FvaduFTest, ARegionMovesToAnotherCountryInEveryRow)
{
    // Robert's tasting sheet, a pairing and a comment of the Tokaj wine.
    const auto cle = Valeur("SELECT Pay_Id || ',' || Ter_Id || ',' || Cat_Id || ',' || App_Id || ',' || Cru_Id || "
                            "',' || Mil_Id FROM Solde s WHERE Cru_Id = (SELECT Cru_Id FROM Cru WHERE CruLib LIKE "
                            "'Várhegy%')")
                         .toString()
                         .split(u',');
    // If the wine had no stock line, the split would give fewer than six parts, and v[4] further
    // down would be read out of range.
    ASSERT_EQ(cle.size(), 6);
    QVariantList v;
    for (const QString& x : cle)
        v << x.toInt();
    // The row with the lowest id in each table serves as the model. The six ids in v keep the
    // order of the SELECT: country, region, colour, appellation, wine, vintage. Without these
    // copies the final loop could find no row to check in these three tables and would pass for
    // nothing.
    for (const char* t : {"Deg", "CruMet", "Cmnt"})
        CopieLigne(QLatin1String(t),
                   Valeur(QStringLiteral("SELECT min(%1) FROM %2")
                              .arg(QLatin1String(t) == QLatin1String("Deg")      ? "Deg_Id"
                                   : QLatin1String(t) == QLatin1String("CruMet") ? "CMt_Id"
                                                                                : "Com_Id",
                                   QLatin1String(t)))
                       .toInt(),
                   v);
    // v[4] is the wine id, the fifth part of the key. Handing the sheet to Robert makes the change
    // reach a row that is not Claire's.
    gCnx->Execute(QStringLiteral("UPDATE Deg SET Cli_Id = (SELECT Cli_Id FROM Client WHERE Prénom = 'Robert') "
                                 "WHERE Cru_Id = ?"),
                  {v[4]});
    FvaduF f;
    f.Load();
    EXPECT_TRUE(f.Opt_Maj[ModPays]->isEnabled());
    f.Opt_Maj[ModPays]->click();
    Choisit(f.LPays, QStringLiteral("Hungary"));
    Choisit(f.LTer, QStringLiteral("Tokaj"));
    // The present country must be missing from the list of new ones, so a move onto itself cannot
    // be chosen.
    EXPECT_EQ(f.LNPays->findText(QStringLiteral("Hungary")), -1);
    Choisit(f.LNPays, QStringLiteral("Austria"));
    ASSERT_FALSE(f.Valider->isHidden());
    // Counted before the move, so the check on Entree at the end is known to have rows to look at.
    const int lignes = Valeur("SELECT count(*) FROM Entree e JOIN Terroir t ON t.Ter_Id = e.Ter_Id "
                              "WHERE t.TerLib = 'Tokaj'")
                           .toInt();
    EXPECT_GT(lignes, 0);
    f.Valider->click();
    EXPECT_EQ(
        Valeur("SELECT p.PayLib FROM Terroir t JOIN Pays p ON p.Pay_Id = t.Pay_Id WHERE t.TerLib = 'Tokaj'")
            .toString(),
        QStringLiteral("Austria"));
    // The one sheet expected under Austria is Robert's copy made above: a region changes country
    // for the rows of other owners too.
    EXPECT_EQ(Valeur("SELECT count(*) FROM Deg d JOIN Pays p ON p.Pay_Id = d.Pay_Id WHERE p.PayLib = 'Austria'")
                  .toInt(),
              1);
    // The join covers all regions, not just Tokaj, so a row of another region wrongly given
    // Austria would show up as well. The expected count is rows that disagree with their region,
    // hence 0.
    for (const char* table : {"App", "Cru", "ClaVin", "Entree", "Sortie", "Solde", "Deg", "CruMet", "Cmnt"})
        EXPECT_EQ(Valeur(QStringLiteral("SELECT count(*) FROM %1 x JOIN Terroir t ON t.Ter_Id = x.Ter_Id "
                                        "WHERE x.Pay_Id <> t.Pay_Id")
                             .arg(QLatin1String(table)))
                      .toInt(),
                  0)
            << table;
    f.Unload();
}

// Beaune goes from Burgundy to the Loire valley while the country stays France, so here it is
// Ter_Id that the dependent rows must take over from their appellation.
TEST_F(FvaduFTest, AnAppellationMovesToAnotherRegionOfItsCountry)
{
    FvaduF f;
    f.Load();
    f.Opt_Maj[ModTerroir]->click();
    Choisit(f.LPays, QStringLiteral("France"));
    Choisit(f.LTer, QStringLiteral("Burgundy"));
    Choisit(f.LApp, QStringLiteral("Beaune"));
    EXPECT_EQ(f.LNTer->findText(QStringLiteral("Burgundy")), -1);
    Choisit(f.LNTer, QStringLiteral("Loire valley"));
    ASSERT_FALSE(f.Valider->isHidden());
    f.Valider->click();
    EXPECT_EQ(
        Valeur("SELECT t.TerLib FROM App a JOIN Terroir t ON t.Ter_Id = a.Ter_Id WHERE a.AppLib = 'Beaune'")
            .toString(),
        QStringLiteral("Loire valley"));
    // Each row is compared with the region of its own appellation, so a table skipped by the
    // change gives a count above 0, and the streamed table name tells which one.
    for (const char* table : {"Cru", "ClaVin", "Entree", "Sortie", "Solde"})
        EXPECT_EQ(Valeur(QStringLiteral("SELECT count(*) FROM %1 x JOIN App a ON a.App_Id = x.App_Id "
                                        "WHERE x.Ter_Id <> a.Ter_Id")
                             .arg(QLatin1String(table)))
                      .toInt(),
                  0)
            << table;
    f.Unload();
}

// Austria is given a Tokaj of its own first, so moving the Hungarian one there would leave two
// regions of one name in a country. The window must answer with a message and write nothing.
TEST_F(FvaduFTest, ARegionIsNotMovedOntoANamesake)
{
    Rec_Terroir tokaj;
    tokaj.TerLib = QStringLiteral("Tokaj");
    tokaj.Pay_Id = Valeur("SELECT Pay_Id FROM Pays WHERE PayLib = 'Austria'").toInt();
    Terroir_AddNew(tokaj);
    FvaduF f;
    f.Load();
    f.Opt_Maj[ModPays]->click();
    Choisit(f.LPays, QStringLiteral("Hungary"));
    Choisit(f.LTer, QStringLiteral("Tokaj"));
    Choisit(f.LNPays, QStringLiteral("Austria"));
    // The country ids of the entries joined into one string act as a snapshot: a single entry
    // switched to Austria would change the text.
    const QString avant = Valeur("SELECT group_concat(Pay_Id) FROM Entree").toString();
    // The expected message is queued before the click because the box opens inside click(); done()
    // afterwards tells that it did come up.
    ui::ModalScript script;
    script.message(ui::vbOK, Lire_Lang(QStringLiteral("FvaduF2172mes")));
    f.Valider->click();
    EXPECT_TRUE(script.done());
    EXPECT_EQ(Valeur("SELECT group_concat(Pay_Id) FROM Entree").toString(), avant);
    // Both regions must still be there: the refusal neither merges them nor removes one.
    EXPECT_EQ(Valeur("SELECT count(*) FROM Terroir WHERE TerLib = 'Tokaj'").toInt(), 2);
    f.Unload();
}

// One move of a wine to another appellation: what is set up first, which rows are handed to the
// window, and what must have become of the wine row.
struct CasAppellation {
    const char* vin;
    const char* ancienne;
    const char* nouvelle;
    const char* millesime;  // the line handed by a report row; nullptr: from the main window
    bool homonyme;          // a wine of that name already stands under the new appellation
    // Rows the change itself adds to Cru. The count starts after the namesake is inserted, so a
    // copy gives 1, while a move onto an existing namesake gives 0.
    int crusEnPlus;
    bool memeVin;  // the wine row itself moves
};

class AppellationTest : public ChangementTest, public testing::WithParamInterface<CasAppellation> {};

class FvaduFTestAppellation : public AppellationTest {};

// Claire's rows, the remaining rows, the records and the rack cells are counted before the change,
// and the same counts are taken under the target wine afterwards. Totals that match show that
// nothing was lost, doubled or taken from another owner.
TEST_P(FvaduFTestAppellation, TheWineAndItsRowsMoveToTheNewAppellation)
{
    const CasAppellation& c = GetParam();
    const QString vin = QString::fromUtf8(c.vin), ancienne = QString::fromUtf8(c.ancienne),
                  nouvelle = QString::fromUtf8(c.nouvelle);
    auto appId = [&](const QString& lib) {
        return Valeur(QStringLiteral("SELECT App_Id FROM App WHERE AppLib = ?"), {lib}).toInt();
    };
    // Read before the namesake is added: from then on the name alone would match two wines.
    const int32_t ancien = Valeur(QStringLiteral("SELECT Cru_Id FROM Cru WHERE CruLib = ?"), {vin}).toInt();
    ASSERT_NE(ancien, 0);
    if (c.homonyme)
        AjouteVin(c.vin, c.nouvelle, "Domaine", "");
    // The vintage is written into the text instead of being bound, so the parameter lists keep the
    // same three values with or without it. An empty string leaves the filter open to all
    // vintages.
    const QString mil = c.millesime
                            ? QStringLiteral(" AND Mil_Id = (SELECT Mil_Id FROM Mill WHERE MilLib = '%1')")
                                  .arg(QLatin1String(c.millesime))
                            : QString();
    // Claire's rows that move, every other row of the wine, its records and its rack cells.
    auto compte = [&](const QString& filtre, const QVariantList& p) {
        // Entries, exits and stock lines are summed into one figure, as a move must carry the
        // three together.
        int n = 0;
        for (const char* t : {"Entree", "Sortie", "Solde"})
            n += Valeur(QStringLiteral("SELECT count(*) FROM %1 WHERE ").arg(QLatin1String(t)) + filtre, p)
                     .toInt();
        return n;
    };
    const QString claire = QStringLiteral("Cli_Id = ? AND Cru_Id = ? AND App_Id = ?") + mil;
    const int deplaces = compte(claire, {gClient.Cli_Id, ancien, appId(ancienne)});
    // What stays behind is Robert's rows and, when a vintage is handed over, Claire's other
    // vintages. It is 0 when the whole wine moves.
    const int restent = compte(QStringLiteral("Cru_Id = ?"), {ancien}) - deplaces;
    // With nothing to move, the later comparison would be 0 against 0 and prove nothing.
    ASSERT_GT(deplaces, 0);
    auto fiches = [&](int32_t cru) {
        int n = 0;
        for (const char* t : {"ClaVin", "Deg", "Etiquet", "CruMet", "Cmnt"})
            n += Valeur(QStringLiteral("SELECT count(*) FROM %1 WHERE Cru_Id = ?").arg(QLatin1String(t)),
                        {cru})
                     .toInt();
        return n;
    };
    const int fichesAvant = fiches(ancien);
    // A rack cell names a stock line, not a wine, so it is counted through Sol_Id. The same text
    // serves before and after with other ids.
    const QString cellules =
        QStringLiteral("SELECT count(*) FROM RDt r JOIN Solde s ON s.Sol_Id = r.Sol_Id WHERE "
                       "s.Cli_Id = ? AND s.Cru_Id = ? AND s.App_Id = ?") +
        mil;
    const int rdt = Valeur(cellules, {gClient.Cli_Id, ancien, appId(ancienne)}).toInt();
    const int crus = Valeur("SELECT count(*) FROM Cru").toInt();

    FvaduF* f = nullptr;
    FvaduF local;
    std::unique_ptr<FvaduF> surLigne;
    if (c.millesime) {
        // The vintage in the filter picks the 2019 stock line, and the window opens on that line
        // with the appellation kind already set.
        surLigne = SurLigne(Valeur(QStringLiteral("SELECT Sol_Id FROM Solde WHERE ") + claire,
                                   {gClient.Cli_Id, ancien, appId(ancienne)})
                                .toInt(),
                            ModAppellation);
        f = surLigne.get();
        // Opened from a line, the window must keep the wine locked and leave the container
        // unchosen.
        EXPECT_TRUE(FvaduF::Verrouille(f->LCru));
        EXPECT_EQ(f->LCnt->currentIndex(), -1);
    } else {
        f = &local;
        f->Load();
        f->Opt_Maj[ModAppellation]->click();
        Descend(*f, c.vin, nullptr);
    }
    EXPECT_EQ(f->LNApp->findText(ancienne), -1);
    EXPECT_TRUE(f->Valider->isHidden());
    Choisit(f->LNApp, nouvelle);
    ASSERT_FALSE(f->Valider->isHidden());
    f->Valider->click();

    // The target is found by name and new appellation. It is the old id when the wine row itself
    // moved, otherwise the copy or the namesake.
    const int32_t cible = Valeur(QStringLiteral("SELECT Cru_Id FROM Cru WHERE CruLib = ? AND App_Id = ?"),
                                 {vin, appId(nouvelle)})
                              .toInt();
    EXPECT_EQ(cible == ancien, c.memeVin);
    EXPECT_EQ(Valeur("SELECT count(*) FROM Cru").toInt(), crus + c.crusEnPlus);
    EXPECT_EQ(compte(claire, {gClient.Cli_Id, cible, appId(nouvelle)}), deplaces);
    EXPECT_EQ(compte(QStringLiteral("Cru_Id = ? AND App_Id = ?"), {ancien, appId(ancienne)}), restent);
    EXPECT_EQ(Valeur(cellules, {gClient.Cli_Id, cible, appId(nouvelle)}).toInt(), rdt);
    // Records may pass to the target wine but their total stays the same. When target and old wine
    // are one row, it is counted once, not twice.
    EXPECT_EQ(fiches(ancien) + (cible == ancien ? 0 : fiches(cible)), fichesAvant);
    // No row names a wine under another appellation than the wine's.
    for (const char* t : {"Entree", "Sortie", "Solde", "ClaVin", "Deg", "Etiquet", "CruMet", "Cmnt"})
        EXPECT_EQ(Valeur(QStringLiteral("SELECT count(*) FROM %1 x JOIN Cru c ON c.Cru_Id = x.Cru_Id "
                                        "WHERE x.App_Id <> c.App_Id")
                             .arg(QLatin1String(t)))
                      .toInt(),
                  0)
            << t;
    if (c.millesime) {
        EXPECT_FALSE(f->estCharge());  // back to the report
        return;
    }
    // The window starts again; the wine is listed under its new appellation.
    EXPECT_EQ(f->LPays->currentIndex(), -1);
    // Country and region are read from the old wine row, and both appellations are then picked
    // under that one region. A case without a vintage must therefore keep its two appellations in
    // the same region.
    const QString region =
        Valeur(QStringLiteral("SELECT t.TerLib FROM Terroir t JOIN Cru c ON c.Ter_Id = t.Ter_Id "
                              "WHERE c.Cru_Id = ?"),
               {ancien})
            .toString();
    Choisit(f->LPays, Valeur(QStringLiteral("SELECT p.PayLib FROM Pays p JOIN Cru c ON c.Pay_Id = p.Pay_Id "
                                            "WHERE c.Cru_Id = ?"),
                             {ancien})
                          .toString());
    Choisit(f->LTer, region);
    Choisit(f->LApp, nouvelle);
    EXPECT_EQ(f->SLCru.count(vin), 1);
    Choisit(f->LApp, ancienne);
    // If the wine row moved, its name has left the old appellation; if Claire's rows went to a
    // copy or a namesake, the old wine is still listed there.
    EXPECT_EQ(f->SLCru.count(vin), c.memeVin ? 0 : 1);
    f->Unload();
}

INSTANTIATE_TEST_SUITE_P(
    Cas, FvaduFTestAppellation,
    testing::Values(
        // Only Claire's rows name it: the wine itself moves, with its records and rack cells.
        CasAppellation{"Haut-Pradelles", "Pauillac", "Margaux", nullptr, false, 0, true},
        // Robert's rosé still names it: Claire's rows go to a copy.
        CasAppellation{"Henri Fauvel", "Sancerre", "Vouvray", nullptr, false, 1, false},
        // A namesake under the new appellation is the target.
        CasAppellation{"Henri Fauvel", "Sancerre", "Vouvray", nullptr, true, 0, false},
        // A report row hands the 2019 line: the 2020 line keeps the wine.
        CasAppellation{"Moulin de Peyrac", "Bordeaux supérieur", "Pauillac", "2019", false, 1, false}));

// A trigger makes one statement fail inside the change, after which the data must equal the
// snapshot taken before the click.
TEST_F(FvaduFTest, AFailedTransactionalChangeLeavesEveryRowAsItWas)
{
    struct Cas {
        int kind;
        const char* declencheur;  // where the failure strikes, mid-walk
        const char* etape;
    } cas[] = {
        {ModAppellation, "BEFORE UPDATE ON Sortie", "Changement Appellation"},
        {ModPays, "BEFORE UPDATE OF Pay_Id ON Solde", "Changement Pays"},
        {ModTerroir, "BEFORE UPDATE OF Ter_Id ON Sortie", "Changement Terroir"},
    };
    // A trigger created through this separate connection is stored in the cellar file, so it also
    // fires for the statements of the window.
    adodb::Connection base;
    base.Open(gFicPath);
    for (const Cas& c : cas) {
        // In SQLite, RAISE(ABORT) undoes just the failing statement and leaves the transaction
        // open. Rows changed by earlier statements come back only if the change rolls back itself.
        base.Execute(QStringLiteral("CREATE TRIGGER panne %1 BEGIN SELECT RAISE(ABORT, 'disk failure'); END")
                         .arg(QLatin1String(c.declencheur)));
        const QString avant = testsupport::ContenuDonnees();
        FvaduF f;
        f.Load();
        f.Opt_Maj[c.kind]->click();
        // A row trigger fires only if a row of its table is touched, so the choices must reach
        // one: "Moulin de Peyrac", a Bordeaux supérieur, has exits for the two triggers on Sortie.
        if (c.kind == ModPays) {
            Choisit(f.LPays, QStringLiteral("Hungary"));
            Choisit(f.LTer, QStringLiteral("Tokaj"));
            Choisit(f.LNPays, QStringLiteral("Austria"));
        } else if (c.kind == ModTerroir) {
            Choisit(f.LPays, QStringLiteral("France"));
            Choisit(f.LTer, QStringLiteral("Bordeaux"));
            Choisit(f.LApp, QStringLiteral("Bordeaux supérieur"));
            Choisit(f.LNTer, QStringLiteral("Loire valley"));
        } else {
            Descend(f, "Moulin de Peyrac", nullptr);
            Choisit(f.LNApp, QStringLiteral("Pauillac"));
        }
        ASSERT_FALSE(f.Valider->isHidden()) << c.etape;
        ui::ModalScript script;
        script.window(QStringLiteral("Fvadu20"), [&](QWidget* w) {
            EXPECT_EQ(gErreur.Comment, QLatin1String(c.etape));
            EXPECT_EQ(gErreur.Label, QStringLiteral("Transaction_Erreur"));
            w->close();
        });
        f.Valider->click();
        EXPECT_TRUE(script.done()) << c.etape;
        EXPECT_EQ(testsupport::ContenuDonnees(), avant) << c.etape;
        f.Unload();
        // The next round creates a trigger of the same name, which would fail if this one still
        // existed.
        base.Execute(QStringLiteral("DROP TRIGGER panne"));
    }
}

}  // namespace
