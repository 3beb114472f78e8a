#include <QtWidgets/QWidget>
#include <cmath>
#include <functional>
#include <limits>
#include <map>
#include <random>
#include <sqlite3.h>
#include "EtatCave.h"
#include "base/Messages.h"
#include "platform/adodb/Catalog.h"
#include "platform/adodb/Collation.h"
#include "db/access/App.h"
#include "db/access/Cru.h"
#include "reports/Fvadu5.h"
#include "reports/Requetes.h"

using namespace etat;

namespace {

class Requetes : public EtatCave {};

std::vector<int> Triees(std::vector<int> v)
{
    std::sort(v.begin(), v.end());
    return v;
}

// While it lives, counts the statements the cellar file is asked, its
// settings (PRAGMA) aside; on a server (compte false) none is counted.
struct Lectures {
    int n = 0;
    const bool compte = gCnx->Handle() != nullptr;
    Lectures()
    {
        if (compte)
            sqlite3_trace_v2(
                gCnx->Handle(), SQLITE_TRACE_STMT,
                [](unsigned, void* lues, void* st, void*) {
                    if (!QByteArray(sqlite3_sql(static_cast<sqlite3_stmt*>(st))).startsWith("PRAGMA"))
                        ++*static_cast<int*>(lues);
                    return 0;
                },
                &n);
    }
    ~Lectures()
    {
        if (compte && gCnx && gCnx->Handle())
            sqlite3_trace_v2(gCnx->Handle(), 0, nullptr, nullptr);
    }
    Lectures(const Lectures&) = delete;
    Lectures& operator=(const Lectures&) = delete;
};

// The stock lines the report's own SQL finds, its names joined, in id order.
std::vector<int> LignesDuSql()
{
    std::vector<int> v;
    const TexteRequete q = TexteEtat_Std(0);
    for (const QVariantList& l : gCnx->Query(q.sql, q.params))
        v.push_back(l[12].toInt());
    return Triees(v);
}

TEST_F(Requetes, StockModesCountCellsAndNameRacks)
{
    const int range6 = Stock({.qte = 6});                          // 4 cells
    const int sansCase = Stock({.cru = kVignes, .qte = 3});         // no cell
    const int plein = Stock({.cru = kOrme, .qte = 2});              // 2 cells
    const int trop = Stock({.cru = kLatour, .mil = k2018, .qte = 2, .empl = "Cellier"});  // 5 cells
    const int vide = Stock({.cru = kVignes, .mil = k2018, .qte = 0, .empl = "Garage"});   // 2 cells
    Stock({.cli = kBruno, .cru = kClassico, .qte = 5});
    const int a = Casier("Alpha"), z = Casier("Zeta");
    Cellules(range6, z, 2);
    Cellules(range6, a, 2);
    Cellules(plein, a, 2);
    Cellules(trop, a, 5);
    Cellules(vide, a, 2);
    Ouvre();

    struct Cas {
        const char* mode;
        std::vector<std::pair<int, QString>> attendu;  // line, quantity
    };
    const Cas cas[] = {
        {"7", {{range6, "2"}, {sansCase, "3"}}},
        {"9", {{trop, "3"}, {vide, "2"}}},
        {"6", {{vide, "0"}}},
        {"0", {{range6, "6"}, {trop, "2"}, {plein, "2"}, {sansCase, "3"}}},
    };
    for (const Cas& c : cas) {
        gModeEtat = c.mode;
        qqEtat_Std(8);  // colour, appellation, wine, vintage, container
        std::vector<std::pair<int, QString>> lu;
        for (int i = 1; i <= gNbLignesEtat; ++i)
            lu.emplace_back(gLignesEtat(i).Sol_Id, gLignesEtat(i).QtéCnt);
        std::sort(lu.begin(), lu.end());
        auto attendu = c.attendu;
        std::sort(attendu.begin(), attendu.end());
        EXPECT_EQ(lu, attendu) << "mode " << c.mode;
    }

    // Racks in modes "0" and "9": the last rack in name order; a line without bottles keeps its place.
    auto empl = [](int sol) {
        for (int i = 1; i <= gNbLignesEtat; ++i)
            if (gLignesEtat(i).Sol_Id == sol)
                return gLignesEtat(i).Empl;
        return QStringLiteral("<none>");
    };
    gModeEtat = "9";
    qqEtat_Std(8);
    EXPECT_EQ(empl(trop), "Alpha");
    EXPECT_EQ(empl(vide), "Garage");
    gModeEtat = "0";
    qqEtat_Std(8);
    EXPECT_EQ(empl(range6), "Zeta");
    EXPECT_EQ(empl(sansCase), "Cave");
    gModeEtat = "7";
    qqEtat_Std(8);
    EXPECT_EQ(empl(range6), "Cave");
}

TEST_F(Requetes, StockFieldsAndOrder)
{
    const int italien = Stock({.cru = kClassico, .mil = k2018, .cla = kSansClasse});
    const int latour = Stock({.cru = kLatour, .prix = 12.5});
    Stock({.cli = kBruno, .cru = kOrme});
    Ouvre();
    qqEtat_Std(9);  // country first
    ASSERT_EQ(Ids(), (std::vector<int>{latour, italien}));
    const Rec_Etat& f = gLignesEtat(1);
    EXPECT_EQ(f.PayLib, "France");  // stored as FRANCE
    EXPECT_EQ(f.TerLib, "Bordeaux");
    EXPECT_EQ(f.AppLib, QString::fromUtf8("Médoc"));
    EXPECT_EQ(f.ClaLib, "Grand cru");
    EXPECT_EQ(f.MilLib, "2015");
    EXPECT_EQ(f.PrixUn, "12.5");
    EXPECT_EQ(f.Fou_Id, 0);
    EXPECT_EQ(gLignesEtat(2).ClaLib, "");  // "." is no classification
    EXPECT_EQ(gLignesEtat(2).PayLib, "Italie");
    qqEtat_Std(10);  // vintage first
    EXPECT_EQ(Ids(), (std::vector<int>{latour, italien}));

    // An owner without lines: an empty report, no message.
    gClient.Cli_Id = 99;
    qqEtat_Std(0);
    EXPECT_EQ(gNbLignesEtat, 0);
}

// The rows are ordered by the ranks of their names as the database orders
// them (accents among their letters, case and trailing blanks ignored): the
// same order as the query's own ORDER BY, for every layout and date order.
TEST_F(Requetes, LayoutsOrderAsTheDatabaseOrdersNames)
{
    const char* noms[] = {"Échézeaux",   "eglise", "ZETA",  "abbaye  ",
                          "Abbaye d'Or", "Église", "zèbre", "Ñandu"};
    std::vector<Ligne> lignes;
    for (int i = 0; i < 8; ++i) {
        const int cru = 10 + i;
        cnx.Execute("INSERT INTO Cru (CruLib, CruLab, CruCom, Cru_Id, Pay_Id, Ter_Id, App_Id, Tit_Id, "
                    "Art_Id, Eff_Chk,"
                    " CruMaj) VALUES (?,' ',' ',?,1,1,1,1,1,0,'x')",
                    {QString::fromUtf8(noms[i]), cru});
        lignes.push_back({.cru = cru,
                          .mil = i % 2 ? k2015 : k2018,
                          .cnt = i % 3 ? kBouteille : kMagnum,
                          .cat = i % 4 ? kRouge : kBlanc});
        Stock(lignes.back());
        Mouvement(true, lignes.back(), 42000 + (i * 5) % 8, 1);
    }
    Stock({.cru = kClassico});
    Mouvement(true, {.cru = kClassico}, 42003, 1);
    Ouvre();
    auto sqlIds = [](const TexteRequete& q, int colonne) {
        std::vector<int> v;
        for (const QVariantList& l : gCnx->Query(q.sql, q.params))
            v.push_back(l[colonne].toInt());
        return v;
    };
    auto mvtIds = [] {
        std::vector<int> v;
        for (int i = 1; i <= gNbLignesEtat; ++i)
            v.push_back(gLignesEtat(i).Mvt_Id);
        return v;
    };
    for (int16_t layout = 0; layout < 12; ++layout) {
        gModeEtat = "0";
        qqEtat_Std(layout);
        EXPECT_EQ(Ids(), sqlIds(TexteEtat_Std(layout), 12)) << "stock, layout " << layout;
        gModeEtat = "1";
        gTypeMvt = 7;
        gDateDebut = 41990;
        gDateFin = 42010;
        for (int date : {0, 1, 2}) {
            gTriDate = date;
            qqEnt_Std(layout);
            EXPECT_EQ(mvtIds(), sqlIds(TexteEnt_Std(layout), 16))
                << "entries, layout " << layout << ", date " << date;
        }
        gTriDate = 0;
    }
}

// Many wines whose names differ by case, accents, blanks, digits and
// expanding letters: every layout orders them as the database does.
TEST_F(Requetes, ManyNamesOrderAsTheDatabaseOrdersThem)
{
    const char* const syllabes[] = {"é", "E", "e", "É",  "ss", "ß", "œ", "OE", "a", "À",
                                    " ", "0", "9", "10", "-",  "'", "Ñ", "n",  "Z", "z"};
    std::mt19937 alea(7);
    QStringList noms;
    for (int i = 0; i < 150; ++i) {
        QString nom;
        const int n = 1 + int(alea() % 5);
        for (int k = 0; k < n; ++k)
            nom += QString::fromUtf8(syllabes[alea() % std::size(syllabes)]);
        // One wine per name as the database tells names apart.
        if (nom.trimmed().isEmpty() ||
            std::any_of(noms.begin(), noms.end(), [&](const QString& a) { return adodb::jetEquals(a, nom); }))
            continue;
        noms << nom;
        const int cru = 100 + i;
        cnx.Execute("INSERT INTO Cru (CruLib, CruLab, CruCom, Cru_Id, Pay_Id, Ter_Id, App_Id, Tit_Id, "
                    "Art_Id, Eff_Chk, CruMaj) VALUES (?,' ',' ',?,1,1,1,1,1,0,'x')",
                    {nom, cru});
        Stock({.cru = cru, .mil = i % 2 ? k2015 : k2018, .cnt = i % 3 ? kBouteille : kMagnum});
    }
    ASSERT_GT(noms.size(), 100);
    Ouvre();
    gModeEtat = "0";
    for (int16_t layout = 0; layout < 12; ++layout) {
        qqEtat_Std(layout);
        std::vector<int> sql;
        const TexteRequete q = TexteEtat_Std(layout);
        for (const QVariantList& l : gCnx->Query(q.sql, q.params))
            sql.push_back(l[12].toInt());
        EXPECT_EQ(Ids(), sql) << "layout " << layout;
    }
}

// A line is in the stock reports only when every row its names come from
// exists (its wine's classification too) and its appellation, region and
// wine are of its country: the same lines as the query of the names finds.
TEST_F(Requetes, LinesWithoutTheirRowsAreInNoReport)
{
    VADU_FICHIER_SEUL("rows an older data file holds without their keys; a server enforces them");
    const int bonne = Stock({});
    cnx.Execute("PRAGMA foreign_keys = OFF");  // rows an older file may hold
    cnx.Execute("INSERT INTO Cru (CruLib, CruLab, CruCom, Cru_Id, Pay_Id, Ter_Id, App_Id, Tit_Id, Art_Id, "
                "Eff_Chk, CruMaj)"
                " VALUES ('Sans article',' ',' ',20,1,1,1,1,99,0,'x')");
    cnx.Execute("INSERT INTO Cru (CruLib, CruLab, CruCom, Cru_Id, Pay_Id, Ter_Id, App_Id, Tit_Id, Art_Id, "
                "Eff_Chk, CruMaj)"
                " VALUES ('Italien en France',' ',' ',21,2,2,2,1,1,0,'x')");
    cnx.Execute(
        "INSERT INTO Terroir (TerLib, TerLab, Pay_Id, Ter_Id, TerMaj) VALUES ('Ailleurs',' ',2,3,'x')");
    cnx.Execute(
        "INSERT INTO App (AppLib, AppLab, Pay_Id, Ter_Id, App_Id, AppMaj) VALUES ('Mêlée',' ',1,3,3,'x')");
    Stock({.cru = 20});
    Stock({.cru = 21});
    Stock({.cru = kOrme, .cla = 99});
    // An appellation of France whose region is of Italy.
    const int melee = Stock({.mil = k2018});
    cnx.Execute("UPDATE Solde SET App_Id = 3 WHERE Sol_Id = ?", {melee});
    cnx.Execute("UPDATE ClaVin SET App_Id = 3 WHERE Cru_Id = 1 AND Mil_Id = ?", {k2018});
    Ouvre();
    for (const char* mode : {"0", "6", "7", "9"}) {
        gModeEtat = mode;
        qqEtat_Std(0);
        EXPECT_EQ(Triees(Ids()), LignesDuSql()) << mode;
    }
    gModeEtat = "0";
    qqEtat_Std(0);
    EXPECT_EQ(Ids(), std::vector<int>{bonne});
}

// An owner holding most of the lines has them read going once through the
// table, one holding few through his index: the same rows either way, in
// every mode, lines of the other owner between his.
TEST_F(Requetes, AnOwnersLinesAreTheSameThroughTheTableOrHisIndex)
{
    std::vector<int> claire, bruno;
    for (int cru : {kLatour, kVignes, kOrme, kClassico})
        for (int mil : {k2015, k2018})
            for (int cnt : {kBouteille, kMagnum}) {
                const int qte = (cru + mil + cnt) % 3 * 3;  // 0, 3 or 6
                claire.push_back(Stock({.cru = cru, .mil = mil, .cnt = cnt, .qte = qte}));
                if (cru == kOrme && cnt == kMagnum)
                    bruno.push_back(Stock({.cli = kBruno, .cru = cru, .mil = mil, .qte = qte}));
            }
    const int casier = Casier("Alpha");
    Cellules(claire[1], casier, 4);
    Cellules(claire[2], casier, 9);
    Cellules(bruno[0], Casier("Beta", kBruno), 6);
    Ouvre();
    // Whether each stock statement run goes through the whole table, from its plan.
    std::vector<bool> parcours;
    const bool compte = gCnx->Handle() != nullptr;
    if (compte)
        sqlite3_trace_v2(
            gCnx->Handle(), SQLITE_TRACE_STMT,
            [](unsigned, void* p, void* st, void*) {
                auto* stmt = static_cast<sqlite3_stmt*>(st);
                if (!QByteArray(sqlite3_sql(stmt)).startsWith("SELECT Solde.Pay_Id"))
                    return 0;
                sqlite3_stmt* plan = nullptr;
                const QByteArray sql = QByteArray("EXPLAIN QUERY PLAN ") + sqlite3_sql(stmt);
                bool table = false;
                if (sqlite3_prepare_v2(sqlite3_db_handle(stmt), sql.constData(), -1, &plan, nullptr) ==
                    SQLITE_OK)
                    while (sqlite3_step(plan) == SQLITE_ROW)
                        table =
                            table || QByteArray(reinterpret_cast<const char*>(sqlite3_column_text(plan, 3)))
                                         .startsWith("SCAN Solde");
                sqlite3_finalize(plan);
                static_cast<std::vector<bool>*>(p)->push_back(table);
                return 0;
            },
            &parcours);
    for (const auto& [cli, parLaTable] : {std::pair{kClaire, true}, std::pair{kBruno, false}}) {
        ChoisitClient(cli);
        for (const char* mode : {"0", "6", "7", "9"}) {
            gModeEtat = mode;
            parcours.clear();
            qqEtat_Std(0);
            const std::vector<int> attendu = LignesDuSql();
            EXPECT_FALSE(attendu.empty()) << cli << " " << mode;
            EXPECT_EQ(Triees(Ids()), attendu) << cli << " " << mode;
            if (compte) {
                EXPECT_EQ(parcours, std::vector<bool>{parLaTable}) << cli << " " << mode;
            }
        }
    }
    if (compte)
        sqlite3_trace_v2(gCnx->Handle(), 0, nullptr, nullptr);
}

// Another layout of the same report orders the rows read before, unless the
// database changed meanwhile: through the program, another connection, or
// the names the rows show.
TEST_F(Requetes, KeptRowsFollowTheDatabase)
{
    const int latour = Stock({});
    const int vignes = Stock({.cru = kVignes, .qte = 2});
    Ouvre();
    auto quantite = [](int sol) {
        for (int i = 1; i <= gNbLignesEtat; ++i)
            if (gLignesEtat(i).Sol_Id == sol)
                return gLignesEtat(i).QtéCnt;
        return QStringLiteral("<none>");
    };
    qqEtat_Std(8);
    EXPECT_EQ(quantite(vignes), "2");
    cnx.Execute("UPDATE Solde SET QtéCnt = 3 WHERE Sol_Id = ?", {vignes});
    qqEtat_Std(9);
    EXPECT_EQ(quantite(vignes), "3");
    gCnx->Execute("UPDATE Solde SET QtéCnt = 4 WHERE Sol_Id = ?", {latour});
    qqEtat_Std(8);
    EXPECT_EQ(quantite(latour), "4");
    // Another program renames a wine in a transaction: read meanwhile, the
    // report shows the name before; after its commit, the new one.
    cnx.BeginTrans();
    cnx.Execute("UPDATE Cru SET CruLib = 'Aaron' WHERE Cru_Id = ?", {kVignes});
    qqEtat_Std(8);
    ASSERT_EQ(Ids(), (std::vector<int>{latour, vignes}));
    cnx.CommitTrans();
    qqEtat_Std(8);
    ASSERT_EQ(Ids(), (std::vector<int>{vignes, latour}));
    EXPECT_EQ(gLignesEtat(1).CruLib, "Aaron");
    // A name read in a transaction that is rolled back is not shown after it.
    gCnx->BeginTrans();
    gCnx->Execute("UPDATE Cru SET CruLib = 'Zorro' WHERE Cru_Id = ?", {kVignes});
    qqEtat_Std(8);
    EXPECT_EQ(gLignesEtat(2).CruLib, "Zorro");
    gCnx->RollbackTrans();
    qqEtat_Std(8);
    EXPECT_EQ(gLignesEtat(1).CruLib, "Aaron");
    cnx.Execute("UPDATE Solde SET QtéCnt = 0 WHERE Sol_Id = ?", {latour});
    qqEtat_Std(8);
    EXPECT_EQ(Ids(), std::vector<int>{vignes});
    ChoisitClient(kBruno);  // another owner: other rows
    qqEtat_Std(8);
    EXPECT_EQ(gNbLignesEtat, 0);
}

// The classifications a report keeps follow what another program commits:
// one changed, added or deleted shows in the next report, read afresh or
// not, and a line of a wine classified before shows its classification.
TEST_F(Requetes, ClassificationsChangedElsewhereShowInTheNextReport)
{
    using Classes = std::map<std::string, std::string>;  // by wine and vintage
    cnx.Execute("INSERT INTO Classement (ClaLib, ClaLab, Cla_Id, ClaMaj) VALUES ('Premier cru',' ',3,'x')");
    const int latour = Stock({});
    Stock({.cru = kVignes});
    Stock({.cru = kOrme});
    cnx.Execute("DELETE FROM ClaVin WHERE Cru_Id = ?", {kOrme});
    // A wine and vintage classified, of which Claire has no line yet.
    Stock({.cli = kBruno, .mil = k2018, .cla = 3});
    Ouvre();
    const auto classes = [] {
        Classes m;
        for (int i = 1; i <= gNbLignesEtat; ++i)
            m[(gLignesEtat(i).CruLib + u' ' + gLignesEtat(i).MilLib).toStdString()] =
                gLignesEtat(i).ClaLib.toStdString();
        return m;
    };
    qqEtat_Std(8);
    EXPECT_EQ(classes(), (Classes{{"Latour 2015", "Grand cru"}, {"Vignes 2015", "Grand cru"}}));
    const struct {
        const char* quoi;
        const char* sql;
        QVariantList valeurs;
        Classes attendu;
    } etapes[] = {
        {"a line's quantity",
         "UPDATE Solde SET QtéCnt = 5 WHERE Sol_Id = ?",
         {latour},
         {{"Latour 2015", "Grand cru"}, {"Vignes 2015", "Grand cru"}}},
        {"a classification changed",
         "UPDATE ClaVin SET Cla_Id = 3 WHERE Cru_Id = ? AND Mil_Id = ?",
         {kLatour, k2015},
         {{"Latour 2015", "Premier cru"}, {"Vignes 2015", "Grand cru"}}},
        {"a classification added",
         "INSERT INTO ClaVin (Pay_Id, Ter_Id, Cat_Id, App_Id, Cru_Id, Mil_Id, Cla_Id, CVnMaj)"
         " VALUES (?, ?, ?, ?, ?, ?, 2, 'x')",
         {kFrance, kFrance, kRouge, kMedoc, kOrme, k2015},
         {{"Latour 2015", "Premier cru"}, {"Vignes 2015", "Grand cru"}, {"Orme 2015", "Grand cru"}}},
        {"a classification deleted",
         "DELETE FROM ClaVin WHERE Cru_Id = ?",
         {kVignes},
         {{"Latour 2015", "Premier cru"}, {"Orme 2015", "Grand cru"}}},
        {"a line of a wine classified before",
         nullptr,
         {},
         {{"Latour 2015", "Premier cru"}, {"Orme 2015", "Grand cru"}, {"Latour 2018", "Premier cru"}}},
    };
    for (const auto& e : etapes) {
        if (e.sql)
            cnx.Execute(QString::fromUtf8(e.sql), e.valeurs);
        else
            Stock({.mil = k2018});
        qqEtat_Std(8);
        EXPECT_EQ(classes(), e.attendu) << e.quoi;
        OublieChargement();
        qqEtat_Std(8);
        EXPECT_EQ(classes(), e.attendu) << e.quoi << ", read again";
    }
    // Another owner's lines, then Claire's again.
    ChoisitClient(kBruno);
    qqEtat_Std(8);
    EXPECT_EQ(classes(), (Classes{{"Latour 2018", "Premier cru"}}));
    ChoisitClient(kClaire);
    qqEtat_Std(8);
    EXPECT_EQ(classes(), etapes[4].attendu);
}

// The first report of a session reads its names, racks and rows together (in
// one round trip to a server): it shows what the next one shows, and what a
// session opened again shows, whichever lists the report before left kept.
TEST_F(Requetes, TheFirstReportOfASessionShowsWhatTheNextShows)
{
    const Ligne latour{};
    const int six = Stock(latour);
    const int cellier = Stock({.cru = kVignes, .qte = 3, .empl = "Cellier"});
    const int orme = Stock({.cru = kOrme, .mil = k2018, .qte = 2});
    Stock({.cli = kBruno, .cru = kClassico, .qte = 5});
    const int zeta = Casier("Zeta"), alpha = Casier("Alpha");
    Cellules(six, zeta, 2);
    Cellules(orme, alpha, 3);
    Mouvement(true, latour, 41990);
    Mouvement(false, latour, 41995, 2, 15);
    gDateDebut = 41980;
    gDateFin = 42000;
    const auto rapport = [](const char* mode) {
        gModeEtat = QLatin1String(mode);
        gTypeMvt = *mode == '2' ? 8 : 7;
        if (*mode == '1' || *mode == '2')
            qqEnt_Std(9);
        else
            qqEtat_Std(9);
        std::vector<Rec_Etat> v;
        for (int i = 1; i <= gNbLignesEtat; ++i)
            v.push_back(gLignesEtat(i));
        return v;
    };
    const auto session = [this] {
        DB_Close();
        Ouvre();
    };
    Ouvre();
    std::map<std::string, std::vector<Rec_Etat>> premiers;
    for (const char* mode : {"0", "9", "7", "1", "2"}) {
        session();
        premiers[mode] = rapport(mode);
        OublieChargement();
        EXPECT_EQ(rapport(mode), premiers[mode]) << mode;
    }
    // What the file shows (the same on a server).
    const std::vector<Rec_Etat>& stock = premiers["0"];
    ASSERT_EQ(stock.size(), 3u);
    EXPECT_EQ(stock[0].Sol_Id, six);
    EXPECT_EQ(stock[0].Empl, "Zeta");
    EXPECT_EQ(stock[0].CruLib, "Latour");
    EXPECT_EQ(stock[1].Sol_Id, orme);
    EXPECT_EQ(stock[1].Empl, "Alpha");
    EXPECT_EQ(stock[1].QtéCnt, "2");
    EXPECT_EQ(stock[2].Sol_Id, cellier);
    EXPECT_EQ(stock[2].Empl, "Cellier");
    EXPECT_EQ(stock[2].ArtLib, "des");
    ASSERT_EQ(premiers["9"].size(), 1u);
    EXPECT_EQ(premiers["9"][0].QtéCnt, "1");
    ASSERT_EQ(premiers["2"].size(), 1u);
    EXPECT_EQ(premiers["2"][0].PrixUn, "15");

    // The lists the entries kept serve the stock report read after them in
    // the session, and a wine renamed meanwhile is read again with its rows.
    session();
    rapport("1");
    cnx.Execute("UPDATE Cru SET CruLib = 'Aaron' WHERE Cru_Id = ?", {kOrme});
    const std::vector<Rec_Etat> apres = rapport("0");
    ASSERT_EQ(apres.size(), 3u);
    EXPECT_EQ(apres[0].Sol_Id, orme);
    EXPECT_EQ(apres[0].CruLib, "Aaron");
    EXPECT_EQ(apres[1], stock[0]);
    EXPECT_EQ(apres[2], stock[2]);
}

// Another layout orders the rows kept in gLignesEtat in place: the same rows
// as read afresh, racks' names included; rows put there by anything else
// meanwhile are read again.
TEST_F(Requetes, KeptRowsOrderedInPlaceAsReadAfresh)
{
    const int six = Stock({.qte = 6});
    const int cellier = Stock({.cru = kVignes, .qte = 3, .empl = "Cellier"});
    const int orme = Stock({.cru = kOrme, .mil = k2018, .qte = 2});
    Stock({.cru = kLatour, .mil = k2018, .cnt = kMagnum, .qte = 2, .cat = kBlanc});
    Stock({.cru = kClassico, .qte = 1});
    const int zeta = Casier("Zeta"), alpha = Casier("Alpha");
    Cellules(six, zeta, 2);
    Cellules(cellier, alpha, 1);
    Cellules(orme, zeta, 1);
    Cellules(orme, alpha, 1);
    Ouvre();
    auto lignes = [] {
        std::vector<Rec_Etat> v;
        for (int i = 1; i <= gNbLignesEtat; ++i)
            v.push_back(gLignesEtat(i));
        return v;
    };
    gModeEtat = "0";
    for (int16_t layout : {9, 0, 3, 6, 11, 1, 9}) {
        qqEtat_Std(layout);  // the rows of the previous layout, ordered again
        const std::vector<Rec_Etat> gardees = lignes();
        OublieChargement();
        qqEtat_Std(layout);
        EXPECT_EQ(gardees, lignes()) << "layout " << layout;
        EXPECT_EQ(gardees.size(), 5u);
    }
    // gLignesEtat emptied or refilled by something else: the rows are read again.
    const std::vector<Rec_Etat> attendu = lignes();
    gLignesEtat.ReDim(gNbLignesEtat);
    qqEtat_Std(9);
    EXPECT_EQ(lignes(), attendu);
    for (int i = 1; i <= gNbLignesEtat; ++i)
        std::swap(gLignesEtat(i).Sol_Id, gLignesEtat(gNbLignesEtat + 1 - i).Sol_Id);
    qqEtat_Std(9);
    EXPECT_EQ(lignes(), attendu);
}

TEST_F(Requetes, ToDrinkFilters)
{
    const int fenetre = Stock({.avant = 202512, .apres = 202401});
    const int avantSeul = Stock({.cru = kVignes, .avant = 202406});
    const int sansDates = Stock({.cru = kOrme});
    const int pic2018 = Stock({.mil = k2018, .pic = 2018.2025});
    const int pic2025 = Stock({.cru = kVignes, .mil = k2018, .pic = 2025.2030});
    const int pic2000 = Stock({.cru = kOrme, .mil = k2018, .pic = 2000.2005});
    const int pic1995 = Stock({.cru = kClassico, .garde = 2020, .pic = 1995.2000});
    // A start and no end: ready from its start on.
    const int apresSeul = Stock({.cru = kClassico, .mil = k2018, .apres = 202403});
    Ouvre();
    struct Cas {
        const char* filtre;
        int debut, fin;
        std::vector<int> attendu;
    };
    const Cas cas[] = {
        {"1", 202406, 0, {fenetre, avantSeul, apresSeul}},
        {"1", 202402, 0, {fenetre, avantSeul}},
        {"1", 202601, 0, {apresSeul}},
        {"2", 0, 202406, {avantSeul}},
        {"3", 0, 0, {sansDates, pic2018, pic2025, pic2000, pic1995}},
        {"4", 2024, 0, {pic2018}},
        {"5", 0, 0, {fenetre, avantSeul, sansDates, pic1995, apresSeul}},
        {"6", 202407, 0, {avantSeul}},
        {"7", 202312, 0, {fenetre, apresSeul}},
        {"8", 2024, 0, {pic1995}},
    };
    for (const Cas& c : cas) {
        gFiltreBoire = c.filtre;
        gRefDebut = c.debut;
        gRefFin = c.fin;
        qqEtat_Std(0);
        auto ids = Ids();
        std::sort(ids.begin(), ids.end());
        EXPECT_EQ(ids, c.attendu) << "filter " << c.filtre;
    }
}

TEST_F(Requetes, WinesWithoutPrice)
{
    const int sansPrix = Stock({.prix = 0});
    Stock({.cru = kVignes, .prix = 0.01});
    Stock({.cru = kOrme, .qte = 0, .prix = 0});
    Cellules(sansPrix, Casier("Beta"), 1);
    Ouvre();
    gFiltreBoire = "3";  // ignored
    qqEtat_PU0(0);
    ASSERT_EQ(Ids(), std::vector<int>{sansPrix});
    EXPECT_EQ(gLignesEtat(1).PrixUn, "0");
    EXPECT_EQ(gLignesEtat(1).Empl, "Beta");
}

TEST_F(Requetes, MovementsOfAPeriod)
{
    const Ligne latour{};
    const Ligne vignes{.cru = kVignes};
    Stock(latour);
    Stock(vignes);
    const int premier = Mouvement(true, latour, 41987);
    const int dernier = Mouvement(true, vignes, 41999.75);  // timed on the last day
    Mouvement(true, latour, 41986.9);
    Mouvement(true, latour, 42000);
    Mouvement(true, {.cli = kBruno}, 41990);
    const int sortie = Mouvement(false, latour, 41995, 2, 15);
    Ouvre();
    gDateDebut = 41987;
    gDateFin = 41999;
    gModeEtat = "1";
    gTypeMvt = 7;
    gTriDate = 1;
    qqEnt_Std(8);
    ASSERT_EQ(gNbLignesEtat, 2);
    EXPECT_EQ(gLignesEtat(1).Mvt_Id, premier);
    EXPECT_EQ(gLignesEtat(2).Mvt_Id, dernier);
    EXPECT_EQ(gLignesEtat(1).FouNom, "Nicolas");
    EXPECT_EQ(gLignesEtat(1).Fou_Id, 1);
    EXPECT_EQ(gLignesEtat(1).Dat1, "20141214");
    EXPECT_EQ(gLignesEtat(1).Dat2, "201412");
    EXPECT_EQ(gLignesEtat(1).Empl, "");

    gModeEtat = "2";
    gTypeMvt = 8;
    qqEnt_Std(8);
    ASSERT_EQ(gNbLignesEtat, 1);
    EXPECT_EQ(gLignesEtat(1).Mvt_Id, sortie);
    EXPECT_EQ(gLignesEtat(1).QtéCnt, "2");
    EXPECT_EQ(gLignesEtat(1).PrixUn, "15");
    EXPECT_EQ(gLignesEtat(1).Empl, "Cave");
    EXPECT_EQ(gLignesEtat(1).FouNom, "");
}

// A user going from one list to another and back finds each as it was read,
// without reading it again while the database stands; a change, whoever
// writes it, has every list read again.
TEST_F(Requetes, ListsReadBeforeComeBackUnreadUntilAChange)
{
    const Ligne latour{};
    Stock(latour);
    const int vignes = Stock({.cru = kVignes, .qte = 6});
    Mouvement(true, latour, 41990);
    Mouvement(false, latour, 41995, 2, 15);
    Ouvre();
    gDateDebut = 41980;
    gDateFin = 42000;
    gTriDate = 1;
    Lectures compteur;
    int& lectures = compteur.n;
    const bool compte = compteur.compte;
    auto liste = [](const char* mode) {
        gModeEtat = QLatin1String(mode);
        if (gModeEtat == u"0") {
            qqEtat_Std(8);
        } else {
            gTypeMvt = gModeEtat == u"1" ? 7 : 8;
            qqEnt_Std(8);
        }
        std::vector<Rec_Etat> v;
        for (int i = 1; i <= gNbLignesEtat; ++i)
            v.push_back(gLignesEtat(i));
        return v;
    };
    std::map<std::string, std::vector<Rec_Etat>> lues;
    for (const char* mode : {"0", "1", "2"}) {
        lues[mode] = liste(mode);
        EXPECT_FALSE(lues[mode].empty()) << mode;
    }
    EXPECT_TRUE(!compte || lectures > 0);
    lectures = 0;
    for (const char* mode : {"0", "1", "2", "1", "0"})
        EXPECT_EQ(liste(mode), lues[mode]) << mode;
    EXPECT_EQ(lectures, 0);

    cnx.Execute("UPDATE Solde SET QtéCnt = 7 WHERE Sol_Id = ?", {vignes});
    for (const char* mode : {"1", "0"}) {
        lectures = 0;
        const std::vector<Rec_Etat> v = liste(mode);
        EXPECT_TRUE(!compte || lectures > 0) << mode;
        if (*mode == '1') {
            EXPECT_EQ(v, lues[mode]);
        }
    }
    const std::vector<Rec_Etat> stock = liste("0");
    ASSERT_EQ(stock.size(), 2u);
    EXPECT_EQ(stock[1].Sol_Id, vignes);
    EXPECT_EQ(stock[1].QtéCnt, "7");
    // Rows read for another owner, or forgotten, are read again.
    ChoisitClient(kBruno);
    lectures = 0;
    EXPECT_TRUE(liste("0").empty());
    EXPECT_TRUE(!compte || lectures > 0);
}

TEST_F(Requetes, PeriodOfTheEntries)
{
    Stock({});
    Ouvre();
    struct Cas {
        std::vector<double> dates;
        double debut, fin;
    };
    const Cas cas[] = {
        {{}, 5, 6},
        {{42000.5}, 42000.5, 42000.5},
        {{42010, 41990.25, 42005}, 41990.25, 42010},
    };
    for (const Cas& c : cas) {
        cnx.Execute("DELETE FROM Entree");
        for (double d : c.dates)
            Mouvement(true, {}, d);
        gDateDebut = 5;
        gDateFin = 6;
        Entree_GetPeriod();
        EXPECT_EQ(gDateDebut, c.debut) << c.dates.size() << " entries";
        EXPECT_EQ(gDateFin, c.fin) << c.dates.size() << " entries";
    }
}

// A query that cannot run is reported as a failing load: an error report
// naming it, and an empty report; the period keeps no stale dates.
TEST_F(Requetes, FailingQueriesAreReported)
{
    const Ligne latour{};
    Stock(latour);
    Mouvement(true, latour, 42000);
    Ouvre();
    gDateDebut = 41000;
    gDateFin = 43000;
    gCnx->Close();  // the database became unreachable
    struct Cas {
        const char* procedure;
        const char* label;
        const char* mode;
        std::function<void()> requete;
    };
    const Cas cas[] = {
        {"qqEtat_Std", "Err_qqEtat_Std", "0", [] { qqEtat_Std(0); }},
        {"qqEtat_PU0", "Err_qqEtat_PU0", "8", [] { qqEtat_PU0(0); }},
        {"qqEnt_Std", "Trt_Err_Bd2", "1", [] { qqEnt_Std(0); }},
        {"qqEtat_Sp", "Trt_Err_Bd1", "5", [] { qqEtat_Sp(); }},
    };
    for (const Cas& c : cas) {
        gModeEtat = c.mode;
        gNbLignesEtat = 7;
        ui::ModalScript script;
        script.window("Fvadu20", [](QWidget* w) { w->hide(); });
        c.requete();
        EXPECT_TRUE(script.done()) << c.procedure;
        EXPECT_EQ(gNbLignesEtat, 0) << c.procedure;
        EXPECT_EQ(gErreur.Procedure, c.procedure);
        EXPECT_EQ(gErreur.Label, c.label);
        EXPECT_EQ(gErreur.Comment, "Chargement table");
    }
    gDateDebut = 5;
    Entree_GetPeriod();  // no message: the period becomes 0
    EXPECT_EQ(gDateDebut, 0);
}

// A cellar another program holds: the change mark does not wait for it (it
// moves, as for a change), and a report waits for it once, at its first
// statement, then tells it: a user who answers is not kept waiting again first.
TEST_F(Requetes, AReportWaitsForAHeldCellarOnce)
{
    VADU_FICHIER_SEUL("the file's busy wait; a server's lock wait is its own");
    Stock({});
    Stock({.cru = kVignes});
    Ouvre();
    const int attente = adodb::BusyTimeout();
    const auto attend = [](int ms) {
        adodb::SetBusyTimeout(ms);
        sqlite3_busy_timeout(gCnx->Handle(), ms);
    };
    const quint64 marque = gCnx->ChangeMark();
    cnx.Execute("BEGIN EXCLUSIVE");
    // A mark that waited would fail only after these 20 s.
    attend(20000);
    quint64 tenue = 0;
    ASSERT_NO_THROW(tenue = gCnx->ChangeMark());
    EXPECT_GT(tenue, marque);
    EXPECT_GT(gCnx->ChangeMark(), tenue);
    attend(50);
    for (const char* mode : {"0", "7"}) {
        Lectures lectures;
        gModeEtat = mode;
        ui::ModalScript script;
        script.window("Fvadu20", [](QWidget* w) { w->hide(); });
        qqEtat_Std(0);
        EXPECT_TRUE(script.done()) << mode;
        EXPECT_EQ(lectures.n, 1) << mode;
        EXPECT_EQ(gNbLignesEtat, 0) << mode;
    }
    attend(attente);
    cnx.Execute("ROLLBACK");
    gModeEtat = "0";
    qqEtat_Std(0);
    EXPECT_EQ(gNbLignesEtat, 2);
}

// A report is not capped at 32,767 rows.
TEST_F(Requetes, ReportsBeyondSixteenBits)
{
    const Ligne latour{};
    Stock(latour);
    cnx.Execute("INSERT INTO Entree (Cli_Id, Pay_Id, Ter_Id, Cat_Id, App_Id, Cru_Id, Mil_Id, Cnt_Id, Cnd_Id, Fou_Id,"
                " QtéCnd, QtéCnt, PrixUn, PrixUE, DevOri, MntOri, Date, Dat1, Dat2, MvEMaj)"
                " WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 33600)"
                " SELECT 1, 1, 1, 1, 1, 1, 1, 1, 0, 1, 0, 1, 10, 10, 'EUR', 0, 42000 + i % 300, '20150101', '201501',"
                " 'x' FROM n");
    Ouvre();
    gDateDebut = 42000;
    gDateFin = 42400;
    gModeEtat = "1";
    gTypeMvt = 7;
    qqEnt_Std(0);
    EXPECT_EQ(gNbLignesEtat, 33600);
    EXPECT_EQ(gLignesEtat(33600).QtéCnt, "1");
    gModeEtat = "3";
    gRefDebut = 42000;
    gRefFin = 42400;
    gCliId = kClaire;
    gCriteres[0] = vb::Fixed(Lire_Lang("Mdbvadu1992lab"), 14) + ": ";
    gNbCriteres = 1;
    qqEtat_Sp();
    EXPECT_EQ(gNbLignesEtat, 33600);
}

class Criteres : public Requetes {
protected:
    void Choisit(std::initializer_list<const char*> cles)
    {
        int i = 0;
        for (QString& c : gCriteres)
            c.clear();
        for (const char* k : cles)
            gCriteres[i++] = vb::Fixed(Lire_Lang(QString::fromLatin1(k)), 14) + QStringLiteral(": ");
        gNbCriteres = int16_t(i);
    }
};

TEST_F(Criteres, FilteredAndSortedByTheChosenCriteria)
{
    const int a = Stock({.cru = kVignes, .mil = k2018});
    const int b = Stock({.cru = kLatour, .mil = k2015});
    const int c = Stock({.cru = kOrme, .mil = k2018});
    Stock({.cru = kClassico, .mil = k2018});
    Stock({.cru = kLatour, .mil = k2018, .qte = 0});
    Ouvre();
    gModeEtat = "5";
    gCliId = kClaire;
    gPayId = kFrance;
    Choisit({"Mdbvadu1992lab", "Mdbvadu0070lab", "Mdbvadu0064lab"});
    qqEtat_Sp();
    EXPECT_EQ(Ids(), (std::vector<int>{b, c, a}));
    EXPECT_EQ(gLignesEtat(1).Empl, "");  // three criteria: no place

    // An apostrophe in a wine name matches its stored form; over three criteria the place comes.
    // Through the program's connection: a list it keeps is read again at once.
    gCnx->Execute(QStringLiteral("UPDATE Cru SET CruLib = 'L#Orme' WHERE Cru_Id = 3"));
    gCruId = kOrme;
    gCru.CruLib = QStringLiteral("L'Orme");
    Choisit({"Mdbvadu1992lab", "Mdbvadu0070lab", "Mdbvadu0064lab", "Mdbvadu0058lab"});
    qqEtat_Sp();
    ASSERT_EQ(Ids(), std::vector<int>{c});
    EXPECT_EQ(gLignesEtat(1).CruLib, "L'Orme");
    EXPECT_EQ(gLignesEtat(1).Empl, "Cave");

    // No known criterion: no sort, no fault; a supplier id reaches only entries.
    Selection_Clear();
    gCliId = kClaire;
    gFouId = 1;
    Choisit({"Mdbvadu0774lab"});
    gCriteres[0] = "Nothing       : ";
    qqEtat_Sp();
    EXPECT_EQ(gNbLignesEtat, 4);
}

TEST_F(Criteres, EntriesWithSupplierAndDate)
{
    const Ligne latour{};
    Stock(latour);
    Mouvement(true, latour, 42001);
    const int e2 = Mouvement(true, latour, 42000);
    Ouvre();
    gModeEtat = "A";
    gTypeMvt = 7;
    gTriDate = 1;
    gRefDebut = 42000;
    gRefFin = 42001;
    gCliId = kClaire;
    gFouId = 1;
    Choisit({"Mdbvadu0774lab", "Mdbvadu1992lab", "Mdbvadu0786lab", "Mdbvadu0058lab", "Mdbvadu0772lab"});
    qqEtat_Sp();
    ASSERT_EQ(gNbLignesEtat, 2);
    EXPECT_EQ(gLignesEtat(1).Date, 42000);  // by day first
    EXPECT_EQ(gLignesEtat(1).FouNom, "Nicolas");
    EXPECT_EQ(gLignesEtat(1).Mvt_Id, 0);
    (void)e2;
}

// The merged rows of a criteria report are worth, to the cent, the rows of the
// plain report they gather, for each criterion: six-digit prices, totals past
// ten million.
TEST_F(Criteres, MergedRowsAreWorthThePlainRowsTheyGather)
{
    quint32 graine = 11;
    auto hasard = [&graine](quint32 n) {
        graine = graine * 1103515245u + 12345u;
        return (graine >> 8) % n;
    };
    for (int cru : {kLatour, kVignes, kOrme, kClassico})
        for (int mil : {k2015, k2018})
            for (int cnt : {kBouteille, kMagnum})
                for (int cat : {kRouge, kBlanc})
                    Stock({.cru = cru, .mil = mil, .cnt = cnt, .qte = int(hasard(99)) + 1,
                           .prix = double(hasard(99999999) + 1) / 100, .cat = cat});
    Ouvre();
    const std::pair<const char*, QString Rec_Etat::*> criteres[] = {
        {"Mdbvadu1992lab", &Rec_Etat::PayLib}, {"Mdbvadu0786lab", &Rec_Etat::TerLib},
        {"Mdbvadu0058lab", &Rec_Etat::CatLib}, {"Mdbvadu0060lab", &Rec_Etat::AppLib},
        {"Mdbvadu0064lab", &Rec_Etat::CruLib}, {"Mdbvadu0070lab", &Rec_Etat::MilLib},
        {"Mdbvadu0068lab", &Rec_Etat::CntLib}};
    // The level titles as the report window sets them, by which merges know their criteria.
    gTitPays = Lire_Lang("Fvadu51992tit");
    gTitTer = Lire_Lang("Fvadu50786tit");
    gTitCat = Lire_Lang("Fvadu50058tit");
    gTitApp = Lire_Lang("Fvadu50060tit");
    gTitCru = Lire_Lang("Fvadu50064tit");
    gTitMil = Lire_Lang("Fvadu50070tit");
    gTitCnt = Lire_Lang("Fvadu50068tit");
    for (const auto& [critere, champ] : criteres) {
        SCOPED_TRACE(critere);
        Choisit({critere});
        gCliId = kClaire;
        gModeEtat = "5";
        qqEtat_Sp();
        ASSERT_EQ(gNbLignesEtat, 32);
        std::map<QString, qint64> attendus;  // cents, by the criterion's value
        qint64 total = 0;
        for (int32_t i = 1; i <= gNbLignesEtat; ++i) {
            const Rec_Etat& r = gLignesEtat(i);
            const qint64 centimes = r.QtéCnt.toLongLong() * std::llround(r.Prix * 100);
            attendus[(r.*champ).trimmed()] += centimes;
            total += centimes;
        }
        EXPECT_GT(total, 1000000000LL);  // more than ten million
        gModeEtat = "C";
        qqEtat_Sp();
        CumulLignes();
        ASSERT_EQ(size_t(gNbLignesEtat), attendus.size());
        for (int32_t i = 1; i <= gNbLignesEtat; ++i) {
            const Rec_Etat& r = gLignesEtat(i);
            EXPECT_EQ(std::llround(r.Prix * 100), attendus[(r.*champ).trimmed()]) << (r.*champ).toStdString();
            EXPECT_EQ(r.PrixUn, vb::Format(r.Prix, QString()));
        }
    }
}

}  // namespace

namespace {

// A price that is not finite, written before the engine refused them: the
// stock and movement reports show every line, that price taken as none, and
// say how many they could not show.
TEST_F(Requetes, APriceNotFiniteHidesNoLine)
{
    const int bon = Stock({.qte = 6, .prix = 12});
    const int mauvais = Stock({.cru = kVignes, .qte = 3, .prix = 10});
    Mouvement(true, {.cru = kVignes}, 46000, 3, 10);
    adodb::Catalog cat;
    cat.SetActiveConnection(&cnx);
    for (const char* t : {"Solde", "Entree"})
        cat.GuardNumbers(QString::fromLatin1(t), false);
    cnx.Execute("UPDATE Solde SET PrixUn = ? WHERE Sol_Id = ?", {std::numeric_limits<double>::infinity(), mauvais});
    cnx.Execute("UPDATE Entree SET PrixUn = ?", {-std::numeric_limits<double>::infinity()});
    for (const char* t : {"Solde", "Entree"})
        cat.GuardNumbers(QString::fromLatin1(t), true);
    Ouvre();
    gModeEtat = "0";
    gErreurEtat = false;
    qqEtat_Std(8);
    EXPECT_FALSE(gErreurEtat);
    std::map<int, double> prix;
    for (int i = 1; i <= gNbLignesEtat; ++i)
        prix[gLignesEtat(i).Sol_Id] = gLignesEtat(i).Prix;
    EXPECT_EQ(prix, (std::map<int, double>{{bon, 12}, {mauvais, 0}}));
    EXPECT_EQ(gValeursHorsLimites, 1);

    gModeEtat = "1";
    gTypeMvt = 7;
    gDateDebut = 0;
    gDateFin = 50000;
    qqEnt_Std(8);
    EXPECT_FALSE(gErreurEtat);
    ASSERT_EQ(gNbLignesEtat, 1);
    EXPECT_EQ(gLignesEtat(1).Prix, 0);
    EXPECT_EQ(gValeursHorsLimites, 1);
}

}  // namespace
