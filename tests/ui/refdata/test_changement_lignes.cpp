// Attribute-change window on the sample cellar: entries, exits and stock
// lines moved to the line of the new value, with their rack cells.
#include "ChangementTest.h"
#include "EnMemeTemps.h"
#include "racks/layout/Rangement.h"
#include "racks/pickers/FvaduZ4.h"
#include "racks/view/CasierVue.h"

namespace {

using namespace changement;

// The entry of 6 is the whole 2022 line of this wine, so moving it to 2021 must carry quantity,
// price and six rack cells along and leave no 2022 line behind.
TEST_F(FvaduFTest, AnEntryMovesToAnotherVintageWithItsRackCells)
{
    FvaduF f;
    f.Load();
    f.Opt_Maj[ModMillesime]->click();
    Descend(f, "Vaillon-Gautheron", "2022");
    // With a single movement in the list, the window selects it unasked; the test never sets the
    // row itself.
    ASSERT_EQ(f.LMvt->count(), 1);
    EXPECT_EQ(f.LMvt->currentRow(), 0);
    ASSERT_TRUE(f.LNMil->isEnabled());
    EXPECT_EQ(f.LNMil->findText(QStringLiteral("2022")), -1);
    Choisit(f.LNMil, QStringLiteral("2021"));
    ASSERT_FALSE(f.Valider->isHidden());
    f.Valider->click();
    const QString lignes =
        QStringLiteral("SELECT group_concat(m.MilLib || ':' || s.QtéCnt || ':' || s.PrixUn) FROM Solde s "
                       "JOIN Mill m ON m.Mil_Id = s.Mil_Id JOIN Cru c ON c.Cru_Id = s.Cru_Id WHERE c.CruLib "
                       "= 'Vaillon-Gautheron'");
    // The query joins all stock lines of the wine into one text, so a 2022 line left over, even an
    // empty one, would appear as a second item and fail here.
    EXPECT_EQ(Valeur(lignes).toString(), QStringLiteral("2021:6:27.0"));
    EXPECT_EQ(
        Valeur("SELECT count(*) FROM RDt r JOIN Solde s ON s.Sol_Id = r.Sol_Id JOIN Mill m ON m.Mil_Id = "
               "s.Mil_Id "
               "JOIN Cru c ON c.Cru_Id = s.Cru_Id WHERE c.CruLib = 'Vaillon-Gautheron' AND m.MilLib = '2021'")
            .toInt(),
        6);
    EXPECT_EQ(Valeur("SELECT m.MilLib FROM Entree e JOIN Mill m ON m.Mil_Id = e.Mil_Id JOIN Cru c ON "
                     "c.Cru_Id = e.Cru_Id "
                     "WHERE c.CruLib = 'Vaillon-Gautheron'")
                  .toString(),
              QStringLiteral("2021"));
    f.Unload();
}

// Moving an exit gives its bottles back to the old line and takes them from the new one, so the
// new line must hold at least that many. The test tries an entry too large for its line, a vintage
// without a line, a target emptied meanwhile, and at last a move that fits.
TEST_F(FvaduFTest, ExitsMoveOnlyToALineHoldingThem)
{
    // Sorting by Mil_Id in the subquery fixes the order of the joined text. One string such as
    // "2019:3,2020:7" then shows both lines at once.
    const QString lignes = QStringLiteral(
        "SELECT group_concat(m.MilLib || ':' || s.QtéCnt) FROM (SELECT * FROM Solde ORDER BY Mil_Id) s "
        "JOIN Mill m ON m.Mil_Id = s.Mil_Id JOIN Cru c ON c.Cru_Id = s.Cru_Id "
        "WHERE c.CruLib = 'Moulin de Peyrac' AND s.Cli_Id = ?");
    const QString avant = Valeur(lignes, {gClient.Cli_Id}).toString();
    EXPECT_EQ(avant, QStringLiteral("2019:3,2020:7"));
    FvaduF f;
    f.Load();
    f.Opt_Maj[ModMillesime]->click();
    Descend(f, "Moulin de Peyrac", "2019");
    ASSERT_EQ(f.LMvt->count(), 4);
    // Finds a movement by the text of its item: the second word is the quantity and the last
    // letter tells an entry (E) from an exit (S). Gives -1 when none matches.
    auto ligne = [&](const char* qte, QChar genre) {
        for (int i = 0; i < f.LMvt->count(); ++i) {
            const QString t = f.LMvt->item(i)->text();
            if (t.endsWith(genre) && t.split(u' ', Qt::SkipEmptyParts).value(1) == QLatin1String(qte))
                return i;
        }
        return -1;
    };
    {
        // The entry of 12 on a line of 3 cannot move.
        ui::ModalScript script;
        // Taking 12 away from a line of 3 would leave -9. The refusal comes as soon as the row is
        // selected, so the script is set up before setCurrentRow.
        script.message(ui::vbOK, Lire_Lang(QStringLiteral("FvaduF0538mes")));
        f.LMvt->setCurrentRow(ligne("12", u'E'));
        EXPECT_TRUE(script.done());
        EXPECT_EQ(f.LMvt->currentRow(), -1);
    }
    {
        // Three bottles out to a vintage without a line.
        f.LMvt->setCurrentRow(ligne("3", u'S'));
        // The exit itself can be selected without a message; it is the choice of 2018 that is
        // refused, since no stock line of that vintage could give up three bottles.
        ui::ModalScript script;
        script.message(ui::vbOK, Lire_Lang(QStringLiteral("FvaduF0538mes")));
        Choisit(f.LNMil, QStringLiteral("2018"));
        EXPECT_TRUE(script.done());
        EXPECT_TRUE(f.Valider->isHidden());
    }
    EXPECT_EQ(Valeur(lignes, {gClient.Cli_Id}).toString(), avant);
    // Two bottles fit: the 2020 line holds 7 at this point, so the window offers Valider.
    f.LMvt->setCurrentRow(ligne("2", u'S'));
    Choisit(f.LNMil, QStringLiteral("2020"));
    ASSERT_FALSE(f.Valider->isHidden());
    // Another user leaves one bottle on the target line meanwhile: refused,
    // told once the transaction is given up.
    const QString moins = QStringLiteral("UPDATE Solde SET QtéCnt = QtéCnt + ? WHERE Cli_Id = ? AND Mil_Id = "
                                         "(SELECT Mil_Id FROM Mill WHERE MilLib = '2020') AND Cru_Id = "
                                         "(SELECT Cru_Id FROM Cru WHERE CruLib = 'Moulin de Peyrac')");
    // A connection of its own plays the other user. n is added to the 2020 line, so a negative
    // number takes bottles out.
    auto change = [&moins](int n) {
        adodb::Connection autre;
        autre.Open(gFicPath);
        autre.Execute(moins, {n, gClient.Cli_Id});
    };
    // 7 - 6 leaves 1 bottle, fewer than the 2 the exit needs. The window accepted the choice when
    // there were 7, so the check has to be made again on saving.
    change(-6);
    Solde_Close();
    {
        ui::ModalScript script;
        script.message(ui::vbOK, Lire_Lang(QStringLiteral("FvaduF0538mes")));
        f.Valider->click();
        EXPECT_TRUE(script.done());
    }
    // Only the other user's change shows: 2020 has gone down to 1, and 2019 has not been given the
    // two bottles of the refused exit.
    EXPECT_EQ(Valeur(lignes, {gClient.Cli_Id}).toString(), QStringLiteral("2019:3,2020:1"));
    EXPECT_TRUE(f.estCharge());
    f.Unload();
    // Puts the six bottles back, so the target holds 7 again for the move that must succeed.
    change(6);
    Solde_Close();
    FvaduF g;
    g.Load();
    g.Opt_Maj[ModMillesime]->click();
    Descend(g, "Moulin de Peyrac", "2019");
    for (int i = 0; i < g.LMvt->count(); ++i) {
        const QString t = g.LMvt->item(i)->text();
        if (t.endsWith(u'S') && t.split(u' ', Qt::SkipEmptyParts).value(1) == QLatin1String("2"))
            g.LMvt->setCurrentRow(i);
    }
    Choisit(g.LNMil, QStringLiteral("2020"));
    g.Valider->click();
    // The exit of 2 leaves 2019, which rises from 3 to 5, and weighs on 2020, which falls from 7
    // to 5.
    EXPECT_EQ(Valeur(lignes, {gClient.Cli_Id}).toString(), QStringLiteral("2019:5,2020:5"));
    g.Unload();
}

// Claire's Valdecuervos 2016 in bottles (one entry of 6, cells G1-G6), with a
// movement added, its line set to a quantity and, beside it, a half-bottle line.
struct CasMouvement {
    int kind;
    // True adds an entry, false an exit; the same flag later picks the letter looked for in the
    // list and the table checked at the end.
    bool entree;
    int qte;
    // Written straight to the bottle line, not worked out from the movements: the cases with an
    // exit of 3 still keep 6 here.
    int ligne;
    int autre;  // the half-bottle line; -1: none
    // A container name, or a wine name when kind is ModCru.
    const char* nouveau;
    int attenduLigne;  // -1: refused, nothing written
    // Not read when attenduLigne is -1.
    int attenduAutre;
};

class MouvementTest : public ChangementTest, public testing::WithParamInterface<CasMouvement> {};

class FvaduFTestMouvement : public MouvementTest {};

// The stock is first built from the case, with a movement of the wanted size on the bottle line
// and perhaps a half-bottle line. The movement is then moved in the window, and both quantities
// are compared, or the whole data when a refusal is expected.
TEST_P(FvaduFTestMouvement, TheMovementPassesToTheLineOfTheNewValue)
{
    const CasMouvement& c = GetParam();
    Rec_Solde s;
    s.Sol_Id =
        Valeur(
            "SELECT s.Sol_Id FROM Solde s JOIN Cru c ON c.Cru_Id = s.Cru_Id WHERE c.CruLib = 'Valdecuervos' "
            "AND s.Cli_Id = ?",
            {gClient.Cli_Id})
            .toInt();
    Solde_FindById(s);
    // Fixes the starting point the cases are worked out from, before the quantity is overwritten.
    ASSERT_EQ(s.QtéCnt, 6);
    Rec_Entree e;
    e.MvE_Id =
        Valeur("SELECT MvE_Id FROM Entree WHERE Cru_Id = ? AND Cli_Id = ?", {s.Cru_Id, s.Cli_Id}).toInt();
    Entree_FindById(e);
    if (c.entree) {
        // A copy of the existing entry with id 0 becomes a new row. It keeps wine, vintage,
        // container and owner, so it belongs to the same stock line.
        Rec_Entree m = e;
        m.MvE_Id = 0;
        m.QtéCnt = c.qte;
        Entree_AddNew(m);
    } else {
        Rec_Sortie m;
        // The exit takes its key from the stock line and its prices and currency from the entry,
        // and is dated after that entry.
        CopieCle(s, m);
        m.Date = e.Date + 30;
        m.QtéCnt = c.qte;
        m.PrixUn = m.PrixUE = e.PrixUn;
        m.DevOri = e.DevOri;
        Sortie_AddNew(m);
    }
    s.QtéCnt = c.ligne;
    Solde_Update(s);
    const int32_t demi = Valeur("SELECT Cnt_Id FROM Cont WHERE CntLib = 'Half bottle'").toInt();
    // The second line differs from the first by container and quantity alone. It gets an entry of
    // the same size, so its stock is backed by a movement.
    if (c.autre >= 0) {
        Rec_Solde h = s;
        h.Sol_Id = 0;
        h.Cnt_Id = demi;
        h.QtéCnt = c.autre;
        Solde_AddNew(h);
        Rec_Entree m = e;
        m.MvE_Id = 0;
        m.Cnt_Id = demi;
        m.QtéCnt = c.autre;
        Entree_AddNew(m);
    }
    if (c.kind == ModCru) {
        // A second Rioja, without stock.
        AjouteVin("Viña Alta", "Rioja", ".", "");
    }
    // Taken once the set-up is finished, so any difference found later comes from the window.
    const QString avant = testsupport::ContenuDonnees();
    const QString lignes = QStringLiteral(
        "SELECT group_concat(n.CntLib || ':' || s.QtéCnt, ',') FROM (SELECT * FROM Solde ORDER BY "
        "Cnt_Id) s JOIN Cont n ON n.Cnt_Id = s.Cnt_Id JOIN Cru c ON c.Cru_Id = s.Cru_Id WHERE "
        "c.CruLib = 'Valdecuervos' AND s.Cli_Id = ?");

    FvaduF f;
    f.Load();
    f.Opt_Maj[c.kind]->click();
    // The container is given only if there are two lines to tell apart; with a single line,
    // nullptr leaves it out.
    Descend(f, "Valdecuervos", "2016", c.autre >= 0 ? "Bottle" : nullptr);
    int rang = -1;
    for (int i = 0; i < f.LMvt->count(); ++i) {
        const QString t = f.LMvt->item(i)->text();
        // The letter and the quantity together single out the added movement: in the first case
        // the entries are 6 and 4, and the one of 4 is wanted.
        if (t.endsWith(c.entree ? u'E' : u'S') && t.split(u' ', Qt::SkipEmptyParts).value(1).toInt() == c.qte)
            rang = i;
    }
    ASSERT_GE(rang, 0);
    f.LMvt->setCurrentRow(rang);
    QComboBox* nouveau = c.kind == ModCru ? f.LNCru : f.LNCnt;
    ASSERT_TRUE(nouveau->isEnabled());
    // The refusal comes on choosing the new value, before any save. The choice is cleared again,
    // so Valider stays hidden and the data are untouched.
    if (c.attenduLigne < 0) {
        ui::ModalScript script;
        script.message(ui::vbOK, Lire_Lang(QStringLiteral("FvaduF0538mes")));
        Choisit(nouveau, QString::fromUtf8(c.nouveau));
        EXPECT_TRUE(script.done());
        EXPECT_TRUE(f.Valider->isHidden());
        EXPECT_EQ(nouveau->currentIndex(), -1);
        EXPECT_EQ(testsupport::ContenuDonnees(), avant);
        f.Unload();
        return;
    }
    Choisit(nouveau, QString::fromUtf8(c.nouveau));
    ASSERT_FALSE(f.Valider->isHidden());
    f.Valider->click();
    // An entry carries its bottles along: 10 - 4 = 6 and 3 + 4 = 7. An exit works the other way
    // round: 8 + 2 = 10 and 5 - 2 = 3.
    EXPECT_EQ(Valeur(lignes, {gClient.Cli_Id}).toString(),
              QStringLiteral("Bottle:%1,Half bottle:%2").arg(c.attenduLigne).arg(c.attenduAutre));
    // The rack cells stay with the bottle line.
    EXPECT_EQ(Valeur("SELECT count(*) FROM RDt WHERE Sol_Id = ?", {s.Sol_Id}).toInt(), 6);
    // The movement must now name the half bottle. The entry made for the half-bottle line would
    // match too if it had the same quantity, hence the extra 1; with 4 and 3 it does not.
    EXPECT_EQ(Valeur(QStringLiteral("SELECT count(*) FROM %1 WHERE Cru_Id = ? AND Cnt_Id = ? AND QtéCnt = ?")
                         .arg(c.entree ? QStringLiteral("Entree") : QStringLiteral("Sortie")),
                     {s.Cru_Id, demi, c.qte})
                  .toInt(),
              1 + (c.entree && c.qte == c.autre ? 1 : 0));
    f.Unload();
}

INSTANTIATE_TEST_SUITE_P(Cas, FvaduFTestMouvement,
                         testing::Values(
                             // Entries of 6 and 4 on a line of 10; the 4 to a container holding 3.
                             CasMouvement{ModContenant, true, 4, 10, 3, "Half bottle", 6, 7},
                             // An exit of 2 from a line of 8 to a line of 5.
                             CasMouvement{ModContenant, false, 2, 8, 5, "Half bottle", 10, 3},
                             // An exit of 3 to a container or a wine without a line, or to a line of 2.
                             CasMouvement{ModContenant, false, 3, 6, -1, "Magnum", -1, 0},
                             CasMouvement{ModContenant, false, 3, 6, 2, "Half bottle", -1, 0},
                             CasMouvement{ModCru, false, 3, 6, -1, "Viña Alta", -1, 0}));

// Without stock of Claire's there are no rows of hers to move, so the change can concern only the
// wine row itself. That is allowed for a wine nobody names and refused for one that Robert's rows
// use.
TEST_F(FvaduFTest, AWineTheOwnerDoesNotHoldMovesOnlyWhenNothingNamesIt)
{
    AjouteVin("Clos Neuf", "Pauillac", "Chateau", "");
    struct Cas {
        const char* vin;  // not in Claire's stock
        const char* nouvelle;
        bool deplace;  // else refused, nothing written
    } cas[] = {
        {"Lamothe-Berlan", "Margaux", false},  // Robert's wine
        {"Clos Neuf", "Margaux", true},        // nobody's
    };
    for (const Cas& c : cas) {
        const QString avant = testsupport::ContenuDonnees();
        FvaduF f;
        f.Load();
        f.Opt_Maj[ModAppellation]->click();
        Descend(f, c.vin, nullptr);
        Choisit(f.LNApp, QString::fromUtf8(c.nouvelle));
        // The script stays empty when the wine may move, so done() holds at once; otherwise it
        // waits for the refusal.
        ui::ModalScript script;
        if (!c.deplace)
            script.message(ui::vbOK, Lire_Lang(QStringLiteral("FvaduF2174mes")));
        f.Valider->click();
        EXPECT_TRUE(script.done()) << c.vin;
        if (c.deplace)
            EXPECT_EQ(
                Valeur("SELECT a.AppLib FROM Cru c JOIN App a ON a.App_Id = c.App_Id WHERE c.CruLib = ?",
                       {QString::fromUtf8(c.vin)})
                    .toString(),
                QString::fromUtf8(c.nouvelle));
        else
            EXPECT_EQ(testsupport::ContenuDonnees(), avant) << c.vin;
        f.Unload();
    }
}

// Claire's line of 5 moves to a namesake of which she already holds 2. Two lines with the same key
// must not remain, so they become one line of 7.
TEST_F(FvaduFTest, AMovedLineJoinsTheNamesakesLineWithItsRackCells)
{
    AjouteVin("Haut-Pradelles", "Margaux", "Chateau", "");
    // The appellation is needed in the filter: two wines now bear this name.
    const int32_t homonyme =
        Valeur(
            "SELECT c.Cru_Id FROM Cru c JOIN App a ON a.App_Id = c.App_Id WHERE c.CruLib = 'Haut-Pradelles' "
            "AND a.AppLib = 'Margaux'")
            .toInt();
    // Claire already holds 2 bottles of it, same colour, vintage and container.
    Rec_Solde s;
    // Looked up while the Pauillac wine alone has a stock line; once h is added, the name stands
    // for two lines.
    s.Sol_Id = LigneDe("Haut-Pradelles");
    Solde_FindById(s);
    ASSERT_EQ(s.QtéCnt, 5);
    const int32_t ancienne = s.Sol_Id;
    Rec_Entree e;
    e.MvE_Id =
        Valeur("SELECT MvE_Id FROM Entree WHERE Cru_Id = ? AND Cli_Id = ?", {s.Cru_Id, s.Cli_Id}).toInt();
    Entree_FindById(e);
    // Only id, appellation, wine and quantity differ from s. Colour, vintage and container stay
    // equal, which is what makes the two lines meet after the move.
    Rec_Solde h = s;
    h.Sol_Id = 0;
    h.App_Id = Valeur("SELECT App_Id FROM Cru WHERE Cru_Id = ?", {homonyme}).toInt();
    h.Cru_Id = homonyme;
    h.QtéCnt = 2;
    Solde_AddNew(h);
    e.MvE_Id = 0;
    e.App_Id = h.App_Id;
    e.Cru_Id = homonyme;
    e.QtéCnt = 2;
    Entree_AddNew(e);

    FvaduF f;
    f.Load();
    f.Opt_Maj[ModAppellation]->click();
    Choisit(f.LPays, QStringLiteral("France"));
    Choisit(f.LTer, QStringLiteral("Bordeaux"));
    Choisit(f.LApp, QStringLiteral("Pauillac"));
    // The wine is chosen by its place in SLCru, so the entries of LCru must stand in the same
    // order as that list.
    f.LCru->setCurrentIndex(f.SLCru.indexOf(QStringLiteral("Haut-Pradelles")));
    Choisit(f.LNApp, QStringLiteral("Margaux"));
    f.Valider->click();
    // Either line may be the one that survives: the filter takes both the namesake's lines and the
    // old id, and the expected id is read back from the data. A second line would add an item to
    // the text.
    EXPECT_EQ(
        Valeur("SELECT group_concat(Sol_Id || ':' || QtéCnt) FROM Solde WHERE Cru_Id = ? OR Sol_Id = ?",
               {homonyme, ancienne})
            .toString(),
        QStringLiteral("%1:7").arg(Valeur("SELECT Sol_Id FROM Solde WHERE Cru_Id = ?", {homonyme}).toInt()));
    // The five cells are those of the moved line; the two bottles added for the namesake were
    // never placed in a rack.
    EXPECT_EQ(Valeur("SELECT count(*) FROM RDt r JOIN Solde s ON s.Sol_Id = r.Sol_Id WHERE s.Cru_Id = ?",
                     {homonyme})
                  .toInt(),
              5);
    // The original entry of 6, now under the namesake, and the one of 2 added above.
    EXPECT_EQ(Valeur("SELECT sum(QtéCnt) FROM Entree WHERE Cru_Id = ?", {homonyme}).toInt(), 8);
    f.Unload();
}

// Beside the bottle line s of Claire's Valdecuervos 2016 (e, its entry), a
// line of five half bottles: seven in, two out.
void DemiBouteilles(const Rec_Solde& s, Rec_Entree e)
{
    // Read through the global connection, so that the function serves both fixtures of these
    // tests.
    const int32_t demi = gCnx->Scalar(QStringLiteral("SELECT Cnt_Id FROM Cont WHERE CntLib = 'Half bottle'")).toInt();
    Rec_Solde h = s;
    h.Sol_Id = 0;
    h.Cnt_Id = demi;
    h.QtéCnt = 5;
    Solde_AddNew(h);
    // e is a copy, so the caller's entry keeps its id and quantity while this one becomes a new
    // row.
    e.MvE_Id = 0;
    e.Cnt_Id = demi;
    e.QtéCnt = 7;
    Entree_AddNew(e);
    Rec_Sortie m;
    // The key comes from h, not s, so the exit is one of half bottles: 7 in less 2 out gives the 5
    // on the line.
    CopieCle(h, m);
    m.Date = e.Date + 30;
    m.QtéCnt = 2;
    m.PrixUn = m.PrixUE = e.PrixUn;
    m.DevOri = e.DevOri;
    Sortie_AddNew(m);
}

// A picker's act: the cells of these positions clicked, then Valider.
std::function<void(QWidget*)> Prend(const QStringList& positions)
{
    // The list is captured by value because the function runs later, when the picker opens, and
    // the caller's temporary list is gone by then.
    return [positions](QWidget* p) {
        // The cast is unchecked, so the result may be queued only for a window that is an FvaduZ4.
        auto* z = static_cast<FvaduZ4*>(p);
        for (const QString& position : positions) {
            int r = 0, k = 0;
            // An unknown position leaves the lambda here, before Valider is clicked.
            ASSERT_TRUE(TrouvePosition(gRngLignes, position, r, k)) << position.toStdString();
            z->Picture1_MouseDown(Qt::LeftButton, z->Picture1->CentreCase(r, k));
        }
        z->Valider->click();
    };
}

// Claire's Valdecuervos 2016: six bottles in cells G1-G6. An exit of two
// moved onto them from a line of five half bottles (seven in, two out), or,
// beside an entry of four, their entry of six moved to the half bottles: the
// bottle line keeps four bottles, and never six cells for them unasked. No
// changes nothing; the two cells picked go with the change.
TEST_F(FvaduFTest, AnExitMovedToALineInARackLeavesNoMoreCellsThanBottles)
{
    const struct {
        const char* nom;
        bool entree;  // the movement moved
        const char* de;
        const char* vers;
    } cas[] = {{"exit", false, "Half bottle", "Bottle"}, {"entry", true, "Bottle", "Half bottle"}};
    for (const auto& c : cas) {
        SCOPED_TRACE(c.nom);
        // Calling the pair by hand gives each case a fresh cellar inside one test. The framework
        // runs SetUp before the body and TearDown after it, so the calls stay balanced.
        TearDown();
        SetUp();
        gPlan = true;
        Rec_Solde s;
        s.Sol_Id = LigneDe("Valdecuervos");
        Solde_FindById(s);
        ASSERT_EQ(s.QtéCnt, 6);
        ASSERT_EQ(Valeur("SELECT count(*) FROM RDt WHERE Sol_Id = ?", {s.Sol_Id}).toInt(), 6);
        Rec_Entree e;
        e.MvE_Id =
            Valeur("SELECT MvE_Id FROM Entree WHERE Cru_Id = ? AND Cli_Id = ?", {s.Cru_Id, s.Cli_Id}).toInt();
        Entree_FindById(e);
        // The line becomes 6 + 4 = 10, so that four bottles remain once the entry of 6 has left.
        // Otherwise the half-bottle line supplies the exit.
        if (c.entree) {
            e.MvE_Id = 0;
            e.QtéCnt = 4;
            Entree_AddNew(e);
            s.QtéCnt = 10;
            Solde_Update(s);
        } else {
            DemiBouteilles(s, e);
        }

        FvaduF f;
        f.Load();
        f.Opt_Maj[ModContenant]->click();
        Descend(f, "Valdecuervos", "2016", c.de);
        int rang = -1;
        for (int i = 0; i < f.LMvt->count(); ++i) {
            const QString t = f.LMvt->item(i)->text();
            // Two entries stand on the bottle line, so the one of 6 is told by its quantity; the
            // half-bottle line has a single exit, for which the letter is enough.
            if (c.entree ? t.endsWith(u'E') && t.split(u' ', Qt::SkipEmptyParts).value(1) == QLatin1String("6")
                         : t.endsWith(u'S'))
                rang = i;
        }
        ASSERT_GE(rang, 0);
        f.LMvt->setCurrentRow(rang);
        Choisit(f.LNCnt, QString::fromUtf8(c.vers));
        ASSERT_FALSE(f.Valider->isHidden());
        const QString avant = testsupport::ContenuDonnees();
        // Both cases leave 4 bottles for 6 cells, by 6 - 2 or by 10 - 6, so the question names 2
        // cells to free.
        const QString question = Lire_Lang(QStringLiteral("FvaduF2176mes"), {{QStringLiteral("|1"), QStringLiteral("2")}});
        {
            ui::ModalScript script;
            script.message(ui::vbNo, question);
            f.Valider->click();
            EXPECT_TRUE(script.done());
        }
        // After No the window keeps its choices, which is why the second click below needs no new
        // selection.
        EXPECT_EQ(testsupport::ContenuDonnees(), avant);
        {
            ui::ModalScript script;
            script.message(ui::vbYes, question)
                .window(QStringLiteral("FvaduZ4"), Prend({QStringLiteral("G, 1"), QStringLiteral("G, 2")}));
            f.Valider->click();
            EXPECT_TRUE(script.done());
        }
        EXPECT_EQ(Valeur("SELECT QtéCnt FROM Solde WHERE Sol_Id = ?", {s.Sol_Id}).toInt(), 4);
        // Sorted by column, so the text has a fixed order. G1 and G2, the cells picked, are
        // missing, and the four left match the four bottles.
        EXPECT_EQ(Valeur("SELECT group_concat(trim(Lig) || trim(Col), ' ') FROM (SELECT * FROM RDt WHERE Sol_Id = ? "
                         "ORDER BY Col)",
                         {s.Sol_Id})
                      .toString()
                      .toStdString(),
                  "G3 G4 G5 G6");
        // Checked over the whole cellar, so the half-bottle line is covered too.
        EXPECT_EQ(Valeur("SELECT count(*) FROM Solde s WHERE s.QtéCnt < (SELECT count(*) FROM RDt r WHERE "
                         "r.Sol_Id = s.Sol_Id)")
                      .toInt(),
                  0);
        f.Unload();
    }
}

// The 2019 "Moulin de Peyrac" entry of 12 on its line of 3: the kinds that
// move it to another line refuse it, the supplier and the price take it.
TEST_F(FvaduFTest, AnEntryLargerThanItsLineMovesOnlyInThePlainKinds)
{
    struct Cas {
        int kind;
        bool refuse;
    } cas[] = {{ModMillesime, true},  {ModContenant, true},    {ModCru, true},
               {ModCategorie, true},  {ModFournisseur, false}, {ModPrix, false}};
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.kind);
        FvaduF f;
        f.Load();
        f.Opt_Maj[c.kind]->click();
        Descend(f, "Moulin de Peyrac", "2019");
        int rang = -1;
        for (int i = 0; i < f.LMvt->count(); ++i) {
            const QString t = f.LMvt->item(i)->text();
            if (t.endsWith(u'E') && t.split(u' ', Qt::SkipEmptyParts).value(1) == QLatin1String("12"))
                rang = i;
        }
        ASSERT_GE(rang, 0);
        // Set up before the selection, since the refusal is raised by setCurrentRow itself. For
        // the kinds that accept the entry the script stays empty.
        ui::ModalScript script;
        if (c.refuse)
            script.message(ui::vbOK, Lire_Lang(QStringLiteral("FvaduF0538mes")));
        f.LMvt->setCurrentRow(rang);
        EXPECT_TRUE(script.done());
        EXPECT_EQ(f.LMvt->currentRow(), c.refuse ? -1 : rang);
        // A refused movement must leave gMvtId at 0 as well as clearing the row, so that nothing
        // remains selected behind the window.
        EXPECT_EQ(gMvtId != 0, !c.refuse);
        f.Unload();
    }
}

// The colour of Claire's only chablis entry: a line of the new colour takes
// its 6 bottles, its rack cells and its classification; the old line goes.
TEST_F(FvaduFTest, TheColourOfAnEntryMovesItsLine)
{
    // The condition relies on the alias x, so each query it is added to must name its table x.
    const QString cru = QStringLiteral(" JOIN Cru c ON c.Cru_Id = x.Cru_Id JOIN Categ k ON k.Cat_Id = x.Cat_Id "
                                       "WHERE c.CruLib = 'Vaillon-Gautheron'");
    const QString ligne =
        QStringLiteral("SELECT group_concat(k.CatLib || ':' || x.QtéCnt || ':' || x.PrixUn || ':' || x.Empl) "
                       "FROM Solde x") +
        cru;
    const QString avant = Valeur(ligne).toString();
    // The comparison below cuts off five characters, the length of "White", and puts the new
    // colour in front; this check makes sure that is what gets cut.
    ASSERT_TRUE(avant.startsWith(QStringLiteral("White:6:")));
    FvaduF f;
    f.Load();
    f.Opt_Maj[ModCategorie]->click();
    Descend(f, "Vaillon-Gautheron", "2022");
    ASSERT_EQ(f.LMvt->count(), 1);
    EXPECT_EQ(f.LMvt->currentRow(), 0);
    EXPECT_EQ(f.LNCat->findText(QStringLiteral("White")), -1);
    Choisit(f.LNCat, QStringLiteral("Rosé"));
    ASSERT_FALSE(f.Valider->isHidden());
    f.Valider->click();
    // The new line keeps the old one's prices and place.
    EXPECT_EQ(Valeur(ligne).toString(), QStringLiteral("Rosé") + avant.mid(5));
    // One name and no comma means that each table has a single row for the wine and that no row of
    // the old colour is left beside it.
    for (const char* table : {"Entree", "ClaVin"})
        EXPECT_EQ(Valeur(QStringLiteral("SELECT group_concat(k.CatLib) FROM %1 x").arg(QLatin1String(table)) + cru)
                      .toString(),
                  QStringLiteral("Rosé"))
            << table;
    EXPECT_EQ(Valeur(QStringLiteral("SELECT count(*) FROM RDt r JOIN Solde x ON x.Sol_Id = r.Sol_Id") + cru).toInt(),
              6);
    f.Unload();
}

// Claire's only chablis 2022 entry moves to 2021, where a tasting sheet of
// hers already stands: the 2022 sheet goes with its line, and stays while the
// line does (another entry keeps it).
TEST_F(FvaduFTest, ATastingSheetOfTheOldVintageGoesOnlyWithItsLine)
{
    // First the entry of 6 is the whole line, which disappears with it; then a further entry of 2
    // keeps the line alive. Each round starts from a fresh cellar.
    for (const bool resteLigne : {false, true}) {
        SCOPED_TRACE(resteLigne);
        TearDown();
        SetUp();
        Rec_Solde s;
        s.Sol_Id = LigneDe("Vaillon-Gautheron");
        Solde_FindById(s);
        const int32_t mil2021 = Valeur("SELECT Mil_Id FROM Mill WHERE MilLib = '2021'").toInt();
        const int32_t modele = Valeur("SELECT min(Deg_Id) FROM Deg WHERE Cli_Id = ?", {gClient.Cli_Id}).toInt();
        // One sheet is copied under the old vintage and one under the new, so the move meets a
        // sheet already standing at its target.
        for (const int32_t mil : {s.Mil_Id, mil2021})
            CopieLigne(QStringLiteral("Deg"), modele, {s.Pay_Id, s.Ter_Id, s.Cat_Id, s.App_Id, s.Cru_Id, mil});
        if (resteLigne) {
            Rec_Entree e;
            e.MvE_Id = Valeur("SELECT MvE_Id FROM Entree WHERE Cru_Id = ? AND Cli_Id = ?", {s.Cru_Id, s.Cli_Id})
                           .toInt();
            Entree_FindById(e);
            e.MvE_Id = 0;
            e.QtéCnt = 2;
            Entree_AddNew(e);
            // 6 + 2 = 8, so 2 bottles remain on the 2022 line after the entry of 6 has moved.
            s.QtéCnt += 2;
            Solde_Update(s);
        }
        auto fiches = [&](int32_t mil) {
            return Valeur("SELECT count(*) FROM Deg WHERE Cru_Id = ? AND Mil_Id = ?", {s.Cru_Id, mil}).toInt();
        };
        FvaduF f;
        f.Load();
        f.Opt_Maj[ModMillesime]->click();
        Descend(f, "Vaillon-Gautheron", "2022");
        // The quantity tells the entry to move from the one of 2 that must stay behind in the
        // second round.
        for (int i = 0; i < f.LMvt->count(); ++i)
            if (f.LMvt->item(i)->text().split(u' ', Qt::SkipEmptyParts).value(1) == QLatin1String("6"))
                f.LMvt->setCurrentRow(i);
        Choisit(f.LNMil, QStringLiteral("2021"));
        ASSERT_FALSE(f.Valider->isHidden());
        f.Valider->click();
        EXPECT_EQ(Valeur("SELECT count(*) FROM Solde WHERE Sol_Id = ?", {s.Sol_Id}).toInt(), resteLigne ? 1 : 0);
        EXPECT_EQ(fiches(s.Mil_Id), resteLigne ? 1 : 0);
        // The sheet of 2021 stays single in both rounds: the old one is not added beside it.
        EXPECT_EQ(fiches(mil2021), 1);
        f.Unload();
    }
}

// The exit of two moved onto the bottle line while another copy of the
// program places a bottle of it, on a cellar file and on the run's server:
// four of its six bottles in G1-G4, the other's in G12 would leave five cells
// for four bottles. The save that comes second asks for the cell to free (on
// a file its first run already meets the other's cell, on the server its run
// again); No changes nothing. Saved first, the other's placement is refused.
class FvaduFTestSimultane : public testsupport::DeuxCopies {
protected:
    // gSolIdSel and gTypeModif are global and are set by the test to open the window on a line, so
    // they are reset for whatever runs next. The other copy's connection is closed before the base
    // class tears down.
    void TearDown() override
    {
        gSolIdSel = 0;
        gTypeModif = ModAucun;
        autre.Close();
        DeuxCopies::TearDown();
    }
};

TEST_P(FvaduFTestSimultane, AnExitMovedOntoALineWhileAnotherPlacesABottleOfIt)
{
    // From 6 bottles in 4 cells: No keeps the 6 bottles and the other's cell, which makes 5. Yes
    // takes the exit, 6 - 2 = 4, and frees one of the 5 cells. Saved first, our change leaves 4
    // and 4, and no question is expected.
    const struct {
        testsupport::Ordre ordre;
        int reponse;  // to the question, when it comes
        int bouteilles, cases;
        bool autreRefusee;
    } cas[] = {{testsupport::Ordre::AutreDabord, ui::vbNo, 6, 5, false},
               {testsupport::Ordre::AutreDabord, ui::vbYes, 4, 4, false},
               {testsupport::Ordre::NotreDabord, 0, 4, 4, true}};
    for (const auto& c : cas) {
        // The order in which our save comes first is played on the server alone.
        if (c.ordre == testsupport::Ordre::NotreDabord && !surServeur)
            continue;
        SCOPED_TRACE(c.reponse);
        // The address tells whether this is the first case, for which the framework has already
        // called SetUp.
        if (&c != cas) {
            TearDown();
            SetUp();
        }
        // A skip or a failure inside a SetUp called by hand only leaves that function, so the test
        // has to stop by itself.
        if (IsSkipped() || HasFailure())
            return;
        const int32_t ligne = Ligne(QStringLiteral("Valdecuervos"), QStringLiteral("2016"));
        const int32_t casier = Valeur(QStringLiteral("SELECT Rng_Id FROM Rng WHERE trim(Nom) = 'Main rack'"));
        // With cells 5 and 6 freed, four cells remain for six bottles. That is just enough for the
        // four bottles left after the exit, so a question can come only from the other copy's
        // placement.
        autre.Execute(QStringLiteral("DELETE FROM RDt WHERE Sol_Id = ? AND trim(Col) IN ('5', '6')"), {ligne});
        Rec_Solde s;
        s.Sol_Id = ligne;
        Solde_FindById(s);
        Rec_Entree e;
        e.MvE_Id = Valeur(QStringLiteral("SELECT MvE_Id FROM Entree WHERE Cru_Id = ? AND Cli_Id = ?"),
                          {s.Cru_Id, s.Cli_Id});
        Entree_FindById(e);
        DemiBouteilles(s, e);
        // The other line of the same wine and owner is the one of half bottles just added, from
        // which the exit starts.
        gSolIdSel = Valeur(QStringLiteral("SELECT Sol_Id FROM Solde WHERE Cru_Id = ? AND Cli_Id = ? AND Sol_Id <> ?"),
                           {s.Cru_Id, s.Cli_Id, ligne});
        // OuvreSurLigne is given neither line nor kind, so both globals must be set before the
        // call.
        gTypeModif = ModContenant;
        const std::unique_ptr<FvaduF> f(FvaduF::OuvreSurLigne(nullptr));
        for (int i = 0; i < f->LMvt->count(); ++i)
            if (f->LMvt->item(i)->text().endsWith(u'S'))
                f->LMvt->setCurrentRow(i);
        const int i = f->LNCnt->findText(QStringLiteral("Bottle"));
        ASSERT_GE(i, 0);
        f->LNCnt->setCurrentIndex(i);
        ASSERT_FALSE(f->Valider->isHidden());
        {
            ui::ModalScript script;
            // Five cells for four bottles leave one too many, hence the 1 in the question.
            if (c.reponse != 0)
                script.message(c.reponse, Lire_Lang(QStringLiteral("FvaduF2176mes"),
                                                    {{QStringLiteral("|1"), QStringLiteral("1")}}));
            // G12 is the cell the other copy has just filled, so the picker must already show it
            // as belonging to this line.
            if (c.reponse == ui::vbYes)
                script.window(QStringLiteral("FvaduZ4"), Prend({QStringLiteral("G, 12")}));
            // An empty result means that the other copy's placement went through; a text means
            // that it was refused.
            EXPECT_EQ(EnMemeTemps(c.ordre, Placement(ligne, casier, "G", "12"), [&f] { f->Valider->click(); })
                          .isEmpty(),
                      !c.autreRefusee);
            EXPECT_TRUE(script.done());
        }
        EXPECT_EQ(Bouteilles(ligne), c.bouteilles);
        EXPECT_EQ(Cases(ligne), c.cases);
        EXPECT_EQ(LignesEnTrop(), 0);
    }
}

// Bool runs the test for both kinds of cellar, the file and the server.
INSTANTIATE_TEST_SUITE_P(Caves, FvaduFTestSimultane, testing::Bool(), testsupport::NomCave);

}  // namespace
