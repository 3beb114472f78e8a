// A random run of entries, exits, deletions and bottle moves of two owners
// with their racks, each made through the program's own windows and saves:
// after every step no stock line has more cells than bottles, each balance is
// its entries less its exits, and the report's totals are the stock's sums.
#include <QtWidgets/QComboBox>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>
#include <iostream>
#include <random>

#include "EntreeTest.h"
#include "base/Saisie.h"
#include "db/access/Entree.h"
#include "db/access/RDt.h"
#include "db/access/Rng.h"
#include "db/access/Solde.h"
#include "db/access/Sortie.h"
#include "racks/pickers/FvaduZ4.h"
#include "racks/plans/Deplacement.h"
#include "reports/EtatsGlobaux.h"
#include "reports/Fvadu5.h"
#include "ui/movements/Fvadu31.h"
#include "ui/movements/Fvadu9.h"

using entree::EntreeTest;

namespace {

// A stock line as the run sees it.
struct Ligne {
    // Sol_Id, Cli_Id and QtéCnt of a Solde row. Lignes fills the struct by position, so the fields
    // must stay in this order, with empl last.
    int32_t sol = 0, cli = 0, qte = 0;
    // The trimmed Empl text, which Suppression compares with the rack names to foresee whether the
    // window will offer to place bottles.
    QString empl;
};

// Each step draws a case, works out from the database which questions and pickers the window must
// raise for it, scripts them, then drives the window. A question missing or in excess therefore
// fails the step as surely as a wrong balance does.
class InvariantTest : public EntreeTest {
protected:
    void SetUp() override
    {
        EntreeTest::SetUp();
        // Racks of both owners, laid out as the main rack: Claire two, Robert one.
        Sql("INSERT INTO Rng (Nom, Tab, Cli_Id, RngMaj) SELECT 'Second rack', Tab, 1, 'x' FROM Rng "
            "WHERE Nom = 'Main rack'");
        Sql("INSERT INTO Rng (Nom, Tab, Cli_Id, RngMaj) SELECT 'Garage rack', Tab, 2, 'x' FROM Rng "
            "WHERE Nom = 'Main rack'");
        Rng_Close();
        gPlan = true;
        gDelaiRelayoutMs = 0;
    }
    void TearDown() override
    {
        // Put back because SetUp set it to 0, and tests run later in the same process would
        // otherwise inherit that.
        gDelaiRelayoutMs = 300;
        EntreeTest::TearDown();
    }

    // The owner every window then works for.
    void Proprietaire(int32_t cli)
    {
        // The id goes into the record before the search, and Monnaie is read from it only
        // afterwards to look up the currency, so these lines can't be reordered.
        gClient.Cli_Id = cli;
        Client_FindById(gClient);
        gCliId = cli;
        gDeviseCli.Dev_Id = gClient.Monnaie;
        Devise_FindById(gDeviseCli);
        Solde_Close();
        Entree_Close();
        Sortie_Close();
        RDt_Close();
        Rng_Close();
    }
    // Without avecBouteilles the lines at zero are returned too, so an entry can refill an emptied
    // line and a deletion can undo its last exit. The order by Sol_Id keeps a drawn index pointing
    // at the same line from run to run.
    std::vector<Ligne> Lignes(int32_t cli, bool avecBouteilles)
    {
        std::vector<Ligne> r;
        adodb::Connection c;
        c.Open(fichier);
        auto rs =
            c.Query(QStringLiteral("SELECT Sol_Id, Cli_Id, QtéCnt, trim(Empl) FROM Solde WHERE Cli_Id = ? "
                                   "AND QtéCnt >= ? ORDER BY Sol_Id"),
                    {cli, avecBouteilles ? 1 : 0});
        for (const QVariantList& l : rs)
            r.push_back({l[0].toInt(), l[1].toInt(), l[2].toInt(), l[3].toString()});
        return r;
    }
    // The line's cells rack by rack, the racks in name order as the windows list them.
    std::vector<std::pair<QString, QStringList>> CasesParCasier(int32_t sol)
    {
        std::vector<std::pair<QString, QStringList>> r;
        adodb::Connection c;
        c.Open(fichier);
        for (const QVariantList& l :
             c.Query(QStringLiteral("SELECT trim(g.Nom), trim(d.Lig) || ', ' || trim(d.Col) "
                                    "FROM RDt d JOIN Rng g ON g.Rng_Id = d.Rng_Id WHERE "
                                    "d.Sol_Id = ? ORDER BY g.Nom, d.RDt_Id"),
                     {sol})) {
            // A new group starts only when the name changes from the row before, which works
            // because the query sorts by rack name. Cells read as "A, 3", the form handed on to
            // Prend.
            if (r.empty() || r.back().first != l[0].toString())
                r.push_back({l[0].toString(), {}});
            r.back().second << l[1].toString();
        }
        return r;
    }
    int NbCases(int32_t sol) { return int(N("SELECT count(*) FROM RDt WHERE Sol_Id = ?", {sol})); }
    QStringList CasiersDe(int32_t cli)
    {
        const QString t = SqlValeur("SELECT group_concat(n, '|') FROM (SELECT trim(Nom) AS n FROM Rng WHERE "
                                    "Cli_Id = ? ORDER BY Nom)",
                                    {cli})
                              .toString();
        // Splitting an empty text would give a list of one empty name, so an owner without racks
        // is answered apart. Rack names must not contain the separator.
        return t.isEmpty() ? QStringList() : t.split(u'|');
    }
    // A picker's act: these cells, then OK (none: OK alone, the rack gives no cell).
    static std::function<void(QWidget*)> Choix(const QStringList& cellules)
    {
        if (!cellules.isEmpty())
            return Prend(cellules);
        // The cast is unchecked: the script must hand this function a rack picker window.
        return [](QWidget* p) { static_cast<FenetreCasier*>(p)->Valider->click(); };
    }

    // Both bounds are included, and bas must not exceed haut, or the distribution's behaviour is
    // undefined.
    int Aleatoire(int bas, int haut) { return std::uniform_int_distribution<int>(bas, haut)(m_alea); }

    // Steps; each returns false when it found nothing to do.
    bool Entree(int32_t cli);
    bool Sortie(int32_t cli);
    bool Suppression(int32_t cli);
    bool Deplacement(int32_t cli);
    // The stock whole, and the report totals of the owners given.
    void Verifie(int etape, const char* quoi, std::initializer_list<int32_t> proprietaires);

    // Seeded by the test before its first draw. Each draw advances it, so adding, removing or
    // reordering one changes all the steps that follow.
    std::mt19937 m_alea;
};

// Buys one to three bottles of a wine that already has a stock line, puts k of them in cells of
// one rack, and declines to place the others.
bool InvariantTest::Entree(int32_t cli)
{
    const std::vector<Ligne> lignes = Lignes(cli, false);
    const Ligne l = lignes[size_t(Aleatoire(0, int(lignes.size()) - 1))];
    const QStringList casiers = CasiersDe(cli);
    const int q = Aleatoire(1, 3);
    // With a single rack the picker takes every bottle or none.
    int k = Aleatoire(0, q);
    // With one rack, a draw of k = 2 for q = 3 becomes 0, and only k = 3 is kept.
    if (casiers.size() == 1 && k != q)
        k = 0;
    const long long avant = N("SELECT count(*) FROM Entree");
    Fvadu2& f = Ouvre(l.sol);
    f.Qté->setText(QString::number(q));
    f.PUA->setText(QStringLiteral("12,5"));
    if (k > 0) {
        ui::ModalScript s;
        s.window(QStringLiteral("FvaduZ"), [k](QWidget* p) { Prend(Libres(k))(p); });
        // A combo box signals only a change of index, so it is cleared first to make the choice
        // count even if that rack was already current.
        f.Empl->setCurrentIndex(-1);
        Choisit(f.Empl, casiers[Aleatoire(0, int(casiers.size()) - 1)]);
        EXPECT_TRUE(s.done());
        // The count really placed replaces the one drawn, since the question expected below
        // depends on the bottles left without a cell.
        k = gNbCasesPlacees;
    }
    {
        ui::ModalScript s;
        // With q = 3 and k = 1 two bottles have no cell and the question must come; with k = q it
        // must not, and the script stays empty.
        if (k != q)
            s.message(ui::vbNo, Lire_Lang("Fvadu21318mes"));
        f.Enregistrer_Entree();
        EXPECT_TRUE(s.done());
    }
    EXPECT_EQ(N("SELECT count(*) FROM Entree"), avant + 1);
    w.reset();
    return true;
}

// Takes out one to three bottles, never more than the line holds, and gives up their cells by one
// of two routes drawn at random: pickers opened before the save, or pickers opened by the save's
// own question.
bool InvariantTest::Sortie(int32_t cli)
{
    const std::vector<Ligne> lignes = Lignes(cli, true);
    if (lignes.empty())
        return false;
    const Ligne l = lignes[size_t(Aleatoire(0, int(lignes.size()) - 1))];
    const int q = Aleatoire(1, std::min(l.qte, 3));
    const auto casiers = CasesParCasier(l.sol);
    const int c = NbCases(l.sol);
    // The cells the bottles leave: at least those the line would keep over, at
    // most one a bottle; a single rack's picker takes every bottle or every cell.
    const int minimum = std::max(0, c - (l.qte - q)), maximum = std::min(q, c);
    // For 5 bottles in 4 cells and an exit of 3, two bottles stay, so at least 4 - 2 = 2 cells
    // must go and at most 3. The lower bound can't pass the upper one as long as the line has no
    // more cells than bottles, which Verifie checks after each step done.
    const int k = casiers.size() > 1 ? Aleatoire(minimum, maximum) : maximum;
    std::vector<QStringList> prises;
    int reste = k;
    // The k cells are taken greedily in rack order: racks of 2 and 3 cells with k = 4 give 2 and
    // 2. A rack that gives nothing still gets an empty list, so that prises keeps the same indexes
    // as casiers.
    for (const auto& [nom, cellules] : casiers) {
        const int n = std::min(reste, int(cellules.size()));
        prises.push_back(cellules.mid(0, n));
        reste -= n;
    }
    const long long avant = N("SELECT count(*) FROM Sortie");
    // Both globals are set before the window is created: the line to work on, and a count of
    // chosen cells that must not carry over from an earlier step.
    gSolIdSel = l.sol;
    gNbCasesSortie = 0;
    Fvadu9 d;
    d.Load();
    d.Qté->setText(QString::number(q));
    const bool avantLaQuestion = Aleatoire(0, 1) == 0;
    if (avantLaQuestion) {
        // Chosen rack by rack before the save, then No to the question.
        for (size_t i = 0; i < prises.size(); ++i) {
            // A rack that gives no cell isn't opened on this route, whereas on the other one its
            // picker does open and gets OK alone.
            if (prises[i].isEmpty())
                continue;
            ui::ModalScript s;
            s.window(QStringLiteral("FvaduZ4"), Prend(prises[i]));
            d.Empl->setCurrentIndex(-1);
            // The index i serves for both lists, so the window must list the line's racks in the
            // name order of CasesParCasier.
            d.Empl->setCurrentIndex(int(i));
            EXPECT_TRUE(s.done());
        }
    }
    {
        ui::ModalScript s;
        // A line without cells raises no question, nor does a choice made beforehand that covers
        // every bottle. Chosen beforehand with k = 1 and q = 3, the question comes and is answered
        // No; with nothing chosen it is answered Yes, and one picker per rack follows.
        if (c > 0 && (!avantLaQuestion || k != q)) {
            s.message(avantLaQuestion ? ui::vbNo : ui::vbYes, Lire_Lang("Fvadu91212mes"));
            if (!avantLaQuestion)
                for (const QStringList& p : prises)
                    s.window(QStringLiteral("FvaduZ4"), Choix(p));
        }
        d.Enregistrer_Sortie();
        EXPECT_TRUE(s.done());
    }
    EXPECT_EQ(N("SELECT count(*) FROM Sortie"), avant + 1);
    return true;
}

// Undoes one past entry or exit of a drawn wine through the deletion window, whose lists have to
// be set by their displayed texts, not by ids.
bool InvariantTest::Suppression(int32_t cli)
{
    const std::vector<Ligne> lignes = Lignes(cli, false);
    const Ligne l = lignes[size_t(Aleatoire(0, int(lignes.size()) - 1))];
    adodb::Connection cnx;
    cnx.Open(fichier);
    // Stored texts keep an apostrophe as "#".
    QVariantList v =
        cnx.Query(
               QStringLiteral("SELECT p.PayLib, t.TerLib, a.AppLib, r.TitLib, x.ArtLib, c.CruLib, k.CatLib, "
                              "m.MilLib, n.CntLib, s.Cnt_Id, s.Cru_Id, s.Mil_Id, s.Cat_Id FROM Solde s "
                              "JOIN Pays p ON p.Pay_Id = s.Pay_Id JOIN Terroir t ON t.Ter_Id = s.Ter_Id "
                              "JOIN App a ON a.App_Id = s.App_Id JOIN Cru c ON c.Cru_Id = s.Cru_Id "
                              "JOIN Titre r ON r.Tit_Id = c.Tit_Id JOIN Art x ON x.Art_Id = c.Art_Id "
                              "JOIN Categ k ON k.Cat_Id = s.Cat_Id JOIN Mill m ON m.Mil_Id = s.Mil_Id "
                              "JOIN Cont n ON n.Cnt_Id = s.Cnt_Id WHERE s.Sol_Id = ?"),
               {l.sol})
            .at(0);
    // Only the first nine columns are texts; the four after them are the ids passed to
    // MouvementsDuVin.
    for (int j = 0; j < 9; ++j)
        v[j] = v[j].toString().replace(u'#', u'\'');
    // Gives the movements expected in the window's list, in the same order, so that the index
    // drawn here can be selected there.
    const auto mouvements =
        mvt::MouvementsDuVin(cli, v[9].toInt(), v[10].toInt(), v[11].toInt(), v[12].toInt());
    if (mouvements.empty())
        return false;
    const int i = Aleatoire(0, int(mouvements.size()) - 1);
    const mvt::MouvementListe& m = mouvements[size_t(i)];
    // An entry whose bottles are no longer all in stock cannot be undone.
    if (m.entree && m.quantite > l.qte)
        return false;
    Fvadu31 f;
    f.Load();
    // ASSERT_GE needs a function returning void, and on failure it leaves only this lambda: the
    // calls after it still run, and the recorded failure ends the run at the test's loop.
    auto choisit = [](QComboBox* liste, const QString& texte) {
        const int j = mvt::Cherche(liste, texte, true);
        ASSERT_GE(j, 0) << texte.toStdString() << " in " << liste->objectName().toStdString();
        if (liste->currentIndex() != j)
            liste->setCurrentIndex(j);
    };
    choisit(f.LPays, v[0].toString());
    choisit(f.LTer, v[1].toString());
    choisit(f.LApp, v[2].toString());
    choisit(f.LCru, NomCompletVin(v[3].toString(), v[4].toString(), v[5].toString()));
    choisit(f.LCat, v[6].toString());
    choisit(f.LMil, v[7].toString());
    choisit(f.LCnt, v[8].toString());
    // Equal counts back the use of i as an index in the window's own list.
    EXPECT_EQ(f.LMvt->count(), int(mouvements.size()));
    if (f.LMvt->currentIndex() != i)
        f.LMvt->setCurrentIndex(i);
    EXPECT_TRUE(f.Valider->isEnabled());
    const int c = NbCases(l.sol);
    ui::ModalScript s;
    s.message(ui::vbYes, Lire_Lang("Fvadu310544mes"));
    if (m.entree) {
        // The cells the line would keep over are freed with the entry.
        const int surplus = c - (l.qte - m.quantite);
        // With 6 bottles in 5 cells, deleting an entry of 4 leaves 2 bottles and 3 cells too many,
        // so the question names 3. If no bottle is left, neither question nor picker is expected.
        if (l.qte - m.quantite > 0 && surplus > 0) {
            s.message(ui::vbYes,
                      Lire_Lang("Fvadu310550mes", {{QStringLiteral("|1"), QString::number(surplus)}}));
            int reste = surplus;
            // Cells are freed rack by rack until the surplus is reached. Racks after that open no
            // picker, unlike in an exit.
            for (const auto& [nom, cellules] : CasesParCasier(l.sol)) {
                if (reste == 0)
                    break;
                const int n = std::min(reste, int(cellules.size()));
                s.window(QStringLiteral("FvaduZ4"), Prend(cellules.mid(0, n)));
                reste -= n;
            }
        }
    } else {
        // The bottles given back to no cell: placing them is declined.
        const bool enCasier =
            c > 0 || N("SELECT count(*) FROM Rng WHERE trim(Nom) = ? AND ? <> ''", {l.empl, l.empl}) > 0;
        // With 3 bottles in 4 - 1 = 3 cells and an exit of 2 undone, 5 - 3 = 2 bottles have no
        // cell and the question names 2. It is expected only if the line has cells or its Empl is
        // the name of a rack.
        if (l.qte + m.quantite - c > 0 && enCasier)
            s.message(ui::vbNo, Lire_Lang("Fvadu310546mes",
                                          {{QStringLiteral("|1"), QString::number(l.qte + m.quantite - c)}}));
    }
    f.Supprimer_Mouvement();
    EXPECT_TRUE(s.done());
    EXPECT_EQ(N(m.entree ? "SELECT count(*) FROM Entree WHERE MvE_Id = ?"
                         : "SELECT count(*) FROM Sortie WHERE "
                           "MvS_Id = ?",
                {m.id}),
              0);
    f.Unload();
    return true;
}

// Moves one bottle from an occupied cell to a free one, in the same rack or another of the same
// owner, by calling Deplacer_Placement directly.
bool InvariantTest::Deplacement(int32_t cli)
{
    adodb::Connection cnx;
    cnx.Open(fichier);
    const auto occupees =
        cnx.Query(QStringLiteral("SELECT d.Rng_Id, trim(d.Lig), trim(d.Col), d.Sol_Id FROM RDt d "
                                 "JOIN Rng g ON g.Rng_Id = d.Rng_Id WHERE g.Cli_Id = ?"),
                  {cli});
    if (occupees.empty())
        return false;
    const QVariantList de = occupees[size_t(Aleatoire(0, int(occupees.size()) - 1))];
    const auto casiers = cnx.Query(QStringLiteral("SELECT Rng_Id FROM Rng WHERE Cli_Id = ?"), {cli});
    // Every rack has the main rack's layout: eight rows of twelve, less H11 and H12.
    for (int essai = 0; essai < 20; ++essai) {
        const int32_t rng = casiers[size_t(Aleatoire(0, int(casiers.size()) - 1))][0].toInt();
        const QString lig(QChar(u'A' + Aleatoire(0, 7)));
        const QString col = QString::number(Aleatoire(1, lig == u"H" ? 10 : 12));
        // An occupied target, the bottle's own cell included, leads to another draw.
        if (N("SELECT count(*) FROM RDt WHERE Rng_Id = ? AND trim(Lig) = ? AND trim(Col) = ?",
              {rng, lig, col}) > 0)
            continue;
        const int32_t sol = de[3].toInt();
        // A move that succeeds returns the Sol_Id of the line moved.
        EXPECT_EQ(Deplacer_Placement({de[0].toInt(), de[1].toString(), de[2].toString()}, {rng, lig, col},
                                     sol, QString()),
                  sol);
        return true;
    }
    // Twenty occupied draws in a row count as nothing to do, not as a failure.
    return false;
}

void InvariantTest::Verifie(int etape, const char* quoi, std::initializer_list<int32_t> proprietaires)
{
    SCOPED_TRACE(testing::Message() << "step " << etape << " (" << quoi << ")");
    // The database checks count the offending rows and expect none. They cover both owners at each
    // call, whatever owners are passed for the reports.
    EXPECT_EQ(N("SELECT count(*) FROM Solde s WHERE (SELECT count(*) FROM RDt d WHERE d.Sol_Id = s.Sol_Id) > "
                "s.QtéCnt"),
              0);
    // Each key's entries less its exits: its line's balance, or 0 without a line.
    const QString cle = QStringLiteral("Cli_Id, Pay_Id, Ter_Id, Cat_Id, App_Id, Cru_Id, Mil_Id, Cnt_Id");
    const QString egal =
        QStringLiteral("s.Cli_Id = n.Cli_Id AND s.Pay_Id = n.Pay_Id AND s.Ter_Id = n.Ter_Id AND "
                       "s.Cat_Id = n.Cat_Id AND s.App_Id = n.App_Id AND s.Cru_Id = n.Cru_Id AND "
                       "s.Mil_Id = n.Mil_Id AND s.Cnt_Id = n.Cnt_Id");
    // Entries count as positive and exits as negative: entries of 6 and 3 with an exit of 4 give a
    // net of 5. Each %1 inside is replaced by the same key columns, which must match those joined
    // in egal.
    const QString net =
        QStringLiteral("(SELECT %1, sum(q) AS net FROM (SELECT %1, QtéCnt AS q FROM Entree UNION ALL "
                       "SELECT %1, -QtéCnt FROM Sortie) GROUP BY %1)")
            .arg(cle);
    // Starting from the movements finds keys whose line is missing or wrong.
    EXPECT_EQ(
        N(QStringLiteral("SELECT count(*) FROM %1 AS n LEFT JOIN Solde s ON %2 WHERE coalesce(s.QtéCnt, 0) "
                         "<> n.net")
              .arg(net, egal)),
        0);
    // The same comparison starting from the lines finds a balance that no movement explains, which
    // the join above can't see.
    EXPECT_EQ(N(QStringLiteral("SELECT count(*) FROM Solde s LEFT JOIN %1 AS n ON %2 WHERE s.QtéCnt <> "
                               "coalesce(n.net, 0)")
                    .arg(net, egal)),
              0);
    // The stock report of the owner: its totals are the plain sums.
    for (int32_t cli : proprietaires) {
        Proprietaire(cli);
        // The report's mode and filter are globals, set before it loads; its totals are globals
        // too, read once MEtat_Click has run.
        gModeEtat = QStringLiteral("0");
        gFiltreBoire = QStringLiteral("0");
        Fvadu5 r;
        r.Load();
        r.MEtat_Click(0);
        EXPECT_EQ(gTotalBout,
                  N("SELECT coalesce(sum(QtéCnt), 0) FROM Solde WHERE Cli_Id = ? AND QtéCnt > 0", {cli}))
            << cli;
        // Sums of floating-point amounts may differ in their last digits with the order of adding,
        // hence a tolerance here and an exact match for the bottles.
        EXPECT_NEAR(
            gTotalValeur,
            SqlValeur("SELECT coalesce(sum(QtéCnt * PrixUn), 0) FROM Solde WHERE Cli_Id = ? AND QtéCnt > 0",
                      {cli})
                .toDouble(),
            0.01)
            << cli;
        r.Unload();
    }
}

TEST_F(InvariantTest, RandomMovementsKeepTheStockWhole)
{
    // A fixed seed repeats the same run with a given standard library; another library may draw
    // otherwise, since the standard doesn't fix how uniform_int_distribution maps its numbers.
    const unsigned graine = 40040;
    std::cout << "seed " << graine << std::endl;
    m_alea.seed(graine);
    // The sample data must pass before any step, so that a later failure points to the step named
    // in its trace.
    Verifie(0, "sample", {1, 2});
    const int etapes = 200;
    int faits[4] = {};
    // Stops after the first failing step, before its damage spreads into later ones.
    for (int e = 1; e <= etapes && !HasFailure(); ++e) {
        const int32_t cli = Aleatoire(1, 2);
        Proprietaire(cli);
        // Indexed by genre, like faits, so the names must follow the order of the switch cases.
        static const char* const noms[] = {"entry", "exit", "deletion", "move"};
        const int genre = Aleatoire(0, 3);
        bool fait = false;
        switch (genre) {
        case 0:
            fait = Entree(cli);
            break;
        case 1:
            fait = Sortie(cli);
            break;
        case 2:
            fait = Suppression(cli);
            break;
        default:
            fait = Deplacement(cli);
            break;
        }
        // A step that found nothing to do uses up its turn but is neither counted nor checked.
        if (fait) {
            ++faits[genre];
            Verifie(e, noms[genre], {cli});
        }
    }
    // Printed before the counts are checked. Each kind is drawn about 50 times in 200 and must
    // succeed at least 21 times, so a change that makes one kind mostly find nothing to do fails
    // the test.
    std::cout << faits[0] << " entries, " << faits[1] << " exits, " << faits[2] << " deletions, " << faits[3]
              << " moves" << std::endl;
    // Every kind of step ran, and cells were placed, freed and moved.
    for (int f : faits)
        EXPECT_GT(f, 20);
}

}  // namespace
