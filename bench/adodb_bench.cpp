// Times the recordset layer beside raw SQLite statements doing the same rows
// in the same run, on the same connection: opening, walking, finding,
// filtering and adding rows of the large tables. Each figure is the best of a
// few runs, so both sides work on a warm cache.
//
//   adodb_bench FILE [--only open|walk|find|filter|add]
//   (FILE is made with a cellar of the same shape when missing)
#include <QtCore/QFile>
#include <QtCore/QString>
#include <QtCore/QVariant>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <sqlite3.h>

#include "Brut.h"
#include "Mesure.h"
#include "Programme.h"
#include <vector>

#include "platform/adodb/Connection.h"
#include "platform/adodb/Recordset.h"
#include "platform/vb/Error.h"

using namespace Qt::StringLiterals;

namespace {

using mesure::bestMs;
using mesure::sink;
// Both figures are milliseconds and both are plain doubles, so a call that swaps them still
// compiles and simply prints the comparison the wrong way round: the recordset's time goes first,
// raw SQLite's second.
void report(const QString& what, double ours, double raw)
{
    mesure::report("recordset", what, ours, raw);
}

// kEntries is also the range the filter part draws its entry ids from, so it counts even when the
// file already exists. The other row counts only shape a cellar made here.
constexpr int kEntries = 100000;
constexpr int kExits = 100000;
constexpr int kStock = 20000;
constexpr int kWines = 5000;
constexpr int kAdds = 10000;

// Borrowed from the Connection opened in main, which must outlive every statement made on it. Null
// until then: neither exec nor a Raw may be used before main sets it.
sqlite3* gDb = nullptr;
// A statement prepared on whatever gDb holds at that moment. The UTF-8 text is a temporary that
// lasts only through the base constructor's call.
struct Raw : mesure::Instruction {
    explicit Raw(const QString& sql) : Instruction(gDb, sql.toUtf8().constData()) {}
};

// For statements whose rows, if any, don't matter: no callback is given. A failure ends the whole
// process with code 2, and std::exit doesn't run the destructors of the callers' locals.
void exec(const char* sql)
{
    char* err = nullptr;
    if (sqlite3_exec(gDb, sql, nullptr, nullptr, &err) != SQLITE_OK) {
        std::fprintf(stderr, "%s: %s\n", sql, err);
        std::exit(2);
    }
}

// The definition of one text column: text("Dat1", 8) gives "Dat1 VARCHAR(8) COLLATE JETTEXT NOT
// NULL CHECK(length(Dat1)<=8)". SQLite doesn't enforce the 8 of VARCHAR(8), so the CHECK is what
// refuses longer text. JETTEXT is not built into SQLite: the connection must have it registered
// before a table can name it.
QString text(const char* name, int width)
{
    return QStringLiteral("%1 VARCHAR(%2) COLLATE JETTEXT NOT NULL CHECK(length(%1)<=%2)")
        .arg(QString::fromUtf8(name))
        .arg(width);
}

// A cellar of the program's shape, for when no generated file is at hand.
void makeCellar(adodb::Connection& cnx)
{
    // Entries and exits share one shape, so one lambda writes both: the abbreviation names the id
    // and the last column (MvE gives MvE_Id and MvEMaj), and only entries get Fou_Id.
    auto movement = [](const char* table, const char* abbrev, bool supplier) {
        const QString a = QString::fromUtf8(abbrev);
        QString sql =
            QStringLiteral("CREATE TABLE %1 (%2_Id INTEGER PRIMARY KEY AUTOINCREMENT, Cli_Id INTEGER NOT "
                           "NULL, Pay_Id INTEGER NOT NULL, Ter_Id INTEGER NOT NULL, Cat_Id INTEGER NOT "
                           "NULL, App_Id INTEGER NOT NULL, Cru_Id INTEGER NOT NULL, Mil_Id INTEGER NOT "
                           "NULL, Cnt_Id INTEGER NOT NULL, Cnd_Id INTEGER NOT NULL, ")
                .arg(QString::fromUtf8(table), a);
        if (supplier)
            sql += QStringLiteral("Fou_Id INTEGER NOT NULL, ");
        sql +=
            QStringLiteral("QtéCnd INTEGER NOT NULL, QtéCnt INTEGER NOT NULL, PrixUn DOUBLE NOT NULL, PrixUE "
                           "DOUBLE NOT NULL, ") +
            text("DevOri", 3) + QStringLiteral(", MntOri DOUBLE NOT NULL, Date DOUBLE NOT NULL, ") +
            text("Dat1", 8) + u", "_s + text("Dat2", 6) + u", "_s +
            text((abbrev + QByteArray("Maj")).constData(), 16) + u")"_s;
        return sql;
    };
    cnx.Execute(movement("Entree", "MvE", true));
    cnx.Execute(movement("Sortie", "MvS", false));
    cnx.Execute(
        QStringLiteral("CREATE TABLE Solde (Sol_Id INTEGER PRIMARY KEY AUTOINCREMENT, Cli_Id INTEGER NOT "
                       "NULL, Pay_Id INTEGER NOT NULL, Ter_Id INTEGER NOT NULL, Cat_Id INTEGER NOT NULL, "
                       "App_Id INTEGER NOT NULL, Cru_Id INTEGER NOT NULL, Mil_Id INTEGER NOT NULL, Cnt_Id "
                       "INTEGER NOT NULL, Cnd_Id INTEGER NOT NULL, QtéCnd INTEGER NOT NULL, QtéCnt INTEGER "
                       "NOT NULL, PrixUn DOUBLE NOT NULL, PrixUE DOUBLE NOT NULL, Avant INTEGER NOT NULL, "
                       "Apres INTEGER NOT NULL, ") +
        text("Empl", 64) + u", "_s + text("DevOri", 3) + QStringLiteral(", MntOri DOUBLE NOT NULL, ") +
        text("SolMaj", 16) + u")"_s);
    // One stock line per combination of these nine columns. The fill below has to respect it, and
    // the filter part searches by the same nine.
    cnx.Execute(QStringLiteral("CREATE UNIQUE INDEX IdSol ON Solde (Cli_Id, Pay_Id, Ter_Id, Cat_Id, App_Id, "
                               "Cru_Id, Mil_Id, Cnt_Id, Cnd_Id)"));
    cnx.Execute(
        u"CREATE TABLE Cru ("_s + text("CruLib", 32) + u", "_s + text("CruLab", 8) + u", "_s +
        text("CruCom", 64) +
        QStringLiteral(", Cru_Id INTEGER PRIMARY KEY AUTOINCREMENT, Pay_Id INTEGER NOT NULL, Ter_Id "
                       "INTEGER NOT NULL, App_Id INTEGER NOT NULL, Tit_Id INTEGER NOT NULL, Art_Id INTEGER "
                       "NOT NULL, Eff_Chk BOOLEAN NOT NULL, ") +
        text("CruMaj", 16) + u")"_s);
    // CruLib comes first, so this index can serve both a search by name and a list ordered by
    // name. A name alone may repeat; only the four columns together are unique.
    cnx.Execute(QStringLiteral("CREATE UNIQUE INDEX CruId ON Cru (CruLib, Pay_Id, Ter_Id, App_Id)"));

    // One transaction around all 230,000 minus 5,000 rows, that is 225,000 inserts. Without it
    // SQLite would commit each insert on its own, which is far slower.
    exec("BEGIN");
    {
        Raw ins(
            QStringLiteral("INSERT INTO Cru (CruLib, CruLab, CruCom, Pay_Id, Ter_Id, App_Id, Tit_Id, Art_Id, "
                           "Eff_Chk, CruMaj) VALUES (?1, '', '', ?2, ?3, ?4, 1, 1, 0, '2024010112:00:00')"));
        // 100003 is prime and i stays below it, so no two names are equal: wine 1 is "Château
        // 7919", while wine 13 gives 102947 % 100003, "Château 2944".
        for (int i = 1; i <= kWines; ++i) {
            // Names out of id order, as a cellar's wines are.
            const QByteArray name = QStringLiteral("Château %1").arg((i * 7919) % 100003).toUtf8();
            // The name dies at the end of each turn, so SQLite is told to take its own copy. The
            // length is in bytes, not characters: the "â" takes two.
            sqlite3_bind_text(ins.s, 1, name.constData(), int(name.size()), SQLITE_TRANSIENT);
            // The movements and stock lines below derive these three ids from the wine number by
            // the same formulas, so they agree with the wine's own row. Change them together.
            sqlite3_bind_int(ins.s, 2, 1 + i % 8);
            sqlite3_bind_int(ins.s, 3, 1 + i % 40);
            sqlite3_bind_int(ins.s, 4, 1 + i % 300);
            sqlite3_step(ins.s);
            sqlite3_reset(ins.s);
        }
    }
    // Fills either movement table. %2 adds the Fou_Id column and %4 its value, so the two must be
    // present or absent together, or the column and value lists no longer match in number.
    auto fillMovements = [](const char* table, bool supplier, int rows) {
        QString sql =
            QStringLiteral("INSERT INTO %1 (Cli_Id, Pay_Id, Ter_Id, Cat_Id, App_Id, Cru_Id, Mil_Id, "
                           "Cnt_Id, Cnd_Id, %2QtéCnd, QtéCnt, PrixUn, PrixUE, DevOri, MntOri, Date, "
                           "Dat1, Dat2, %3) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, 1, 1, %4 6, ?8, 12.5, "
                           "12.5, 'EUR', 75, ?9, ?10, ?11, '2024010112:00:00')")
                .arg(QString::fromUtf8(table), supplier ? u"Fou_Id, "_s : QString(),
                     supplier ? u"MvEMaj"_s : u"MvSMaj"_s, supplier ? u"1, "_s : QString());
        Raw ins(sql);
        for (int i = 1; i <= rows; ++i) {
            // 31 and 5000 share no factor, so each run of 5000 rows meets every wine exactly once,
            // in scattered order: row 1 takes wine 32, row 2 wine 63. 100,000 rows make 20
            // movements a wine.
            const int wine = 1 + (i * 31) % kWines;
            sqlite3_bind_int(ins.s, 1, i % 20 == 0 ? 2 : 1);  // a second owner holds a few
            sqlite3_bind_int(ins.s, 2, 1 + wine % 8);
            sqlite3_bind_int(ins.s, 3, 1 + wine % 40);
            sqlite3_bind_int(ins.s, 4, 1 + wine % 5);
            sqlite3_bind_int(ins.s, 5, 1 + wine % 300);
            sqlite3_bind_int(ins.s, 6, wine);
            sqlite3_bind_int(ins.s, 7, 1 + i % 30);
            sqlite3_bind_int(ins.s, 8, 1 + i % 12);
            sqlite3_bind_double(ins.s, 9, 36000 + i % 9000);
            // Digits of the right length rather than real dates: row 1 gives "21000001". The
            // number stays between 1000000 and 1999998, so there are always seven digits after the
            // "2" and the 8 bytes bound below exist.
            const QByteArray d1 =
                QStringLiteral("2%1").arg(1000000 + i % 999999, 7, 10, QLatin1Char('0')).toUtf8();
            sqlite3_bind_text(ins.s, 10, d1.constData(), 8, SQLITE_TRANSIENT);
            // The first six characters of the same text, "210000" for row 1, which fits the six
            // allowed by Dat2's CHECK.
            sqlite3_bind_text(ins.s, 11, d1.constData(), 6, SQLITE_TRANSIENT);
            sqlite3_step(ins.s);
            sqlite3_reset(ins.s);
        }
    };
    // In a new table the ids run from 1 in insertion order, so the entries have ids 1 to kEntries,
    // the range the filter part looks in.
    fillMovements("Entree", true, kEntries);
    fillMovements("Sortie", false, kExits);
    {
        Raw ins(QStringLiteral(
            "INSERT INTO Solde (Cli_Id, Pay_Id, Ter_Id, Cat_Id, App_Id, Cru_Id, Mil_Id, Cnt_Id, "
            "Cnd_Id, QtéCnd, QtéCnt, PrixUn, PrixUE, Avant, Apres, Empl, DevOri, MntOri, "
            "SolMaj) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, 1, 1, 6, ?8, 12.5, 12.5, 0, 0, ?9, "
            "'EUR', 75, '2024010112:00:00')"));
        for (int i = 1; i <= kStock; ++i) {
            // The wine goes round every 5000 rows and Mil_Id rises by one at each round: row 5000
            // is wine 5000 with Mil_Id 1, row 5001 wine 1 with Mil_Id 2. No pair comes twice,
            // which keeps the unique index IdSol satisfied.
            const int wine = 1 + (i - 1) % kWines;
            sqlite3_bind_int(ins.s, 1, i % 20 == 0 ? 2 : 1);
            sqlite3_bind_int(ins.s, 2, 1 + wine % 8);
            sqlite3_bind_int(ins.s, 3, 1 + wine % 40);
            sqlite3_bind_int(ins.s, 4, 1 + wine % 5);
            sqlite3_bind_int(ins.s, 5, 1 + wine % 300);
            sqlite3_bind_int(ins.s, 6, wine);
            sqlite3_bind_int(ins.s, 7, 1 + (i - 1) / kWines);
            // From 0 to 23: every 24th line has no bottles left.
            sqlite3_bind_int(ins.s, 8, i % 24);
            const QByteArray place = QStringLiteral("Cave %1").arg(i % 9).toUtf8();
            sqlite3_bind_text(ins.s, 9, place.constData(), int(place.size()), SQLITE_TRANSIENT);
            sqlite3_step(ins.s);
            sqlite3_reset(ins.s);
        }
    }
    // Has to be closed here, since SQLite does not nest BEGIN and the add part opens a transaction
    // on the same connection.
    exec("COMMIT");
}

// The same rows of one table asked for in two ways. The recordset's query and the raw ones must
// keep the same condition and order, or the two times no longer measure the same work.
struct TableCase {
    QString table;
    QString source;   // as the table's family opens it
    QString rawKeys;  // the same rows' ids
    QStringList fields;
    QString rawWalk;  // the same fields, same order
};

}  // namespace

// Gives 0 when the parts have run, 1 without a file, 2 on an error. The parts run in a fixed order
// and share the recordsets opened first.
int main(int argc, char** argv)
{
    const QString file =
        mesure::Cave(argc, argv, "adodb_bench FILE [--only open|walk|find|filter|add]", false);
    if (file.isEmpty())
        return 1;
    // One part of the figures (for a profiler), or every one.
    const QString only =
        argc >= 4 && QByteArray(argv[2]) == "--only" ? QString::fromLocal8Bit(argv[3]) : QString();
    // "--only" counts only as the second argument with a name after it; otherwise every part runs.
    // A name that fits no part runs none of them, leaving the file's summary and the memory
    // figure.
    auto part = [&only](const char* name) { return only.isEmpty() || only == QLatin1String(name); };
    try {
        adodb::Connection cnx;
        // Asked before Open, because the answer is passed to it and also decides whether the
        // tables are made.
        const bool made = !QFile::exists(file);
        cnx.Open(file, made);
        // Must come before makeCellar, whose exec and Raw calls work through gDb.
        gDb = cnx.Handle();
        if (made) {
            std::printf("making %s\n", argv[1]);
            makeCellar(cnx);
        }
        // Needs the rows in place, so it follows makeCellar. The movement and stock queries of the
        // cases are limited to this owner.
        const int owner = mesure::ProprietairePrincipal(cnx);
        std::printf("file %s, owner %d: %lld entries, %lld exits, %lld stock lines, %lld wines\n", argv[1],
                    owner, cnx.Scalar(QStringLiteral("SELECT count(*) FROM Entree")).toLongLong(),
                    cnx.Scalar(QStringLiteral("SELECT count(*) FROM Sortie")).toLongLong(),
                    cnx.Scalar(QStringLiteral("SELECT count(*) FROM Solde")).toLongLong(),
                    cnx.Scalar(QStringLiteral("SELECT count(*) FROM Cru")).toLongLong());

        const QString o = QString::number(owner);
        // Later parts pick the recordsets by position: 0 entries, 1 exits, 2 stock, 3 wines. Keep
        // this order, or change those indexes too. In the tables made above rowid is the table's
        // own integer key under another name. The exits have no ORDER BY on either side.
        const std::vector<TableCase> cases = {
            {u"Entree"_s,
             u"SELECT * FROM Entree WHERE Cli_Id = "_s + o + u" ORDER BY MvE_Id;"_s,
             u"SELECT rowid FROM Entree WHERE Cli_Id = "_s + o + u" ORDER BY MvE_Id"_s,
             {u"MvE_Id"_s, u"QtéCnt"_s, u"Dat1"_s},
             u"SELECT MvE_Id, QtéCnt, Dat1 FROM Entree WHERE Cli_Id = "_s + o + u" ORDER BY MvE_Id"_s},
            {u"Sortie"_s,
             u"SELECT * FROM Sortie WHERE Cli_Id = "_s + o + u";"_s,
             u"SELECT rowid FROM Sortie WHERE Cli_Id = "_s + o,
             {u"MvS_Id"_s, u"QtéCnt"_s, u"Dat1"_s},
             u"SELECT MvS_Id, QtéCnt, Dat1 FROM Sortie WHERE Cli_Id = "_s + o},
            {u"Solde"_s,
             u"SELECT * FROM Solde WHERE Cli_Id = "_s + o + u" ORDER BY Solde.Sol_Id;"_s,
             u"SELECT rowid FROM Solde WHERE Cli_Id = "_s + o + u" ORDER BY Solde.Sol_Id"_s,
             {u"Sol_Id"_s, u"QtéCnt"_s, u"Empl"_s},
             u"SELECT Sol_Id, QtéCnt, Empl FROM Solde WHERE Cli_Id = "_s + o + u" ORDER BY Solde.Sol_Id"_s},
            {u"Cru"_s,
             u"SELECT * FROM Cru ORDER BY Cru.CruLib;"_s,
             u"SELECT rowid FROM Cru ORDER BY Cru.CruLib"_s,
             {u"CruLib"_s, u"Cru_Id"_s, u"App_Id"_s},
             u"SELECT CruLib, Cru_Id, App_Id FROM Cru ORDER BY CruLib"_s},
        };
        constexpr int runs = 5;
        // Declared after cnx, so the recordsets are destroyed before the connection they were
        // opened on. Held by pointer, each stays at its address while the vector grows.
        std::vector<std::unique_ptr<adodb::Recordset>> open;

        for (const TableCase& c : cases) {
            // Opened even when the open part is not wanted, since walk, find, filter and add all
            // work on these.
            open.push_back(std::make_unique<adodb::Recordset>());
            open.back()->Open(c.source, cnx);
            if (!part("open"))
                continue;
            // A fresh recordset for each run, so every run pays for the whole opening, and its
            // destruction too. The recordset kept in the vector is not touched.
            const double ours = bestMs(runs, [&] {
                adodb::Recordset rs;
                rs.Open(c.source, cnx);
                sink(rs.RecordCount());
            });
            // Preparing the statement is part of the time, as is keeping the ids in memory rather
            // than just stepping over them.
            const double raw = bestMs(runs, [&] {
                Raw q(c.rawKeys);
                std::vector<qint64> ids;
                while (sqlite3_step(q.s) == SQLITE_ROW)
                    ids.push_back(sqlite3_column_int64(q.s, 0));
                sink(qint64(ids.size()));
            });
            report(u"open "_s + c.table, ours, raw);
        }

        for (size_t t = 0; t < cases.size() && part("walk"); ++t) {
            const TableCase& c = cases[t];
            adodb::Recordset& rs = *open[t];
            const double ours = bestMs(runs, [&] {
                // The first field is looked up once and its reference kept for the walk, which
                // relies on Value() following the current row. The two others are looked up by
                // name on each row, so both ways of reading are in the figure.
                adodb::Field& a = rs.Fields(c.fields[0]);
                long long sum = 0;
                for (rs.MoveFirst(); !rs.Eof(); rs.MoveNext()) {
                    sum += a.Value().toString().size();
                    sum += rs.Fields(c.fields[1]).Value().toInt();
                    sum += rs.Fields(c.fields[2]).Value().toString().size();
                }
                sink(sum);
            });
            const double raw = bestMs(runs, [&] {
                Raw q(c.rawWalk);
                long long sum = 0;
                while (sqlite3_step(q.s) == SQLITE_ROW) {
                    // Wines have their text first and a number last; the other tables are the
                    // reverse. An id is turned into a string here because the recordset side calls
                    // toString() on it. The sums only give the reads a use: nothing compares them.
                    sum += c.table == u"Cru"_s ? q.text(0).size()
                                               : QString::number(sqlite3_column_int(q.s, 0)).size();
                    sum += sqlite3_column_int(q.s, 1);
                    sum += c.table == u"Cru"_s ? sqlite3_column_int(q.s, 2) : q.text(2).size();
                }
                sink(sum);
            });
            report(QStringLiteral("walk %1 (%2 rows, 3 fields)").arg(c.table).arg(rs.RecordCount()), ours,
                   raw);
        }

        // Finds by name in the wine table (ordered by name, not by id).
        if (part("find")) {
            adodb::Recordset& cru = *open[3];
            std::vector<QString> names;
            {
                // Drawn once, before the timing, so both sides look for the same names in the same
                // order. The draw changes from one start of the program to the next.
                Raw q(QStringLiteral("SELECT CruLib FROM Cru ORDER BY random() LIMIT 1000"));
                // Names are padded with blanks to the column's 32 characters: "Château 7919" gets
                // 20 more. Finding the unpadded text stored by makeCellar therefore depends on a
                // comparison that ignores trailing blanks, which in the raw query is up to the
                // column's collation.
                while (sqlite3_step(q.s) == SQLITE_ROW)
                    names.push_back(q.text(0).leftJustified(32));
            }
            const double ours = bestMs(runs, [&] {
                for (const QString& n : names) {
                    // Puts every find at the same starting point instead of where the one before
                    // it stopped.
                    cru.MoveFirst();
                    sink(cru.Find({QStringLiteral("CruLib"), n}));
                }
            });
            // Prepared once per run, then only bound again for each name. The reset at the end of
            // each turn is required: SQLite refuses to bind a statement that is still being
            // stepped.
            const double raw = bestMs(runs, [&] {
                Raw q(QStringLiteral("SELECT rowid FROM Cru WHERE CruLib = ?1"));
                for (const QString& n : names) {
                    const QByteArray u = n.toUtf8();
                    sqlite3_bind_text(q.s, 1, u.constData(), int(u.size()), SQLITE_TRANSIENT);
                    // A loop, because several wines may carry the same name.
                    while (sqlite3_step(q.s) == SQLITE_ROW)
                        sink(sqlite3_column_int64(q.s, 0));
                    sqlite3_reset(q.s);
                }
            });
            report(QStringLiteral("1000 finds of a wine by name"), ours, raw);
        }

        // Filters: a stock line by its nine-column key, an entry by its id.
        if (part("filter")) {
            adodb::Recordset& sol = *open[2];
            // The order is shared with the SELECT that reads the keys and with ?1 to ?9 below:
            // values are matched to columns by position alone.
            static const char* keyCols[] = {"Cli_Id", "Pay_Id", "Ter_Id", "Cat_Id", "App_Id",
                                            "Cru_Id", "Mil_Id", "Cnt_Id", "Cnd_Id"};
            std::vector<std::vector<int>> keys;
            {
                // Only this owner's lines, because the stock recordset holds no others.
                Raw q(QStringLiteral(
                          "SELECT Cli_Id, Pay_Id, Ter_Id, Cat_Id, App_Id, Cru_Id, Mil_Id, Cnt_Id, Cnd_Id "
                          "FROM Solde WHERE Cli_Id = %1 ORDER BY random() LIMIT 1000")
                          .arg(owner));
                while (sqlite3_step(q.s) == SQLITE_ROW) {
                    std::vector<int> k;
                    for (int i = 0; i < 9; ++i)
                        k.push_back(sqlite3_column_int(q.s, i));
                    keys.push_back(k);
                }
            }
            const double ours = bestMs(runs, [&] {
                for (const auto& k : keys) {
                    // The criteria are built inside the timed part, so their cost belongs to the
                    // recordset's figure. Each filter takes over from the last with no clearing
                    // between.
                    adodb::Criteria terms;
                    for (int i = 0; i < 9; ++i)
                        terms.push_back({QString::fromLatin1(keyCols[i]), k[size_t(i)]});
                    sol.SetFilter(terms);
                    sink(sol.RecordCount());
                }
            });
            const double raw = bestMs(runs, [&] {
                Raw q(QStringLiteral(
                    "SELECT rowid FROM Solde WHERE Cli_Id = ?1 AND Pay_Id = ?2 AND Ter_Id = ?3 AND "
                    "Cat_Id = ?4 AND App_Id = ?5 AND Cru_Id = ?6 AND Mil_Id = ?7 AND Cnt_Id = ?8 "
                    "AND Cnd_Id = ?9"));
                for (const auto& k : keys) {
                    // SQLite counts parameters from 1 but the key's values from 0, hence i + 1.
                    for (int i = 0; i < 9; ++i)
                        sqlite3_bind_int(q.s, i + 1, k[size_t(i)]);
                    while (sqlite3_step(q.s) == SQLITE_ROW)
                        sink(sqlite3_column_int64(q.s, 0));
                    sqlite3_reset(q.s);
                }
            });
            report(QStringLiteral("1000 filters of a stock line by key"), ours, raw);
            sol.ClearFilter();

            adodb::Recordset& ent = *open[0];
            const double ours2 = bestMs(runs, [&] {
                for (int i = 0; i < 1000; ++i) {
                    // Steps of 97 spread the ids: 1, 98, 195, up to 96904 for i = 999, so the
                    // modulo never wraps at the present size and no id repeats. In a cellar made
                    // here id 680 (i = 7) belongs to owner 2, so a recordset opened for owner 1
                    // counts no row for it.
                    ent.SetFilter({{QStringLiteral("MvE_Id"), 1 + (i * 97) % kEntries}});
                    sink(ent.RecordCount());
                }
            });
            const double raw2 = bestMs(runs, [&] {
                Raw q(QStringLiteral("SELECT rowid FROM Entree WHERE MvE_Id = ?1"));
                for (int i = 0; i < 1000; ++i) {
                    sqlite3_bind_int(q.s, 1, 1 + (i * 97) % kEntries);
                    while (sqlite3_step(q.s) == SQLITE_ROW)
                        sink(sqlite3_column_int64(q.s, 0));
                    sqlite3_reset(q.s);
                }
            });
            report(QStringLiteral("1000 filters of an entry by id"), ours2, raw2);
            ent.ClearFilter();
        }

        // 10,000 new exits in one transaction, rolled back so the file stays as it was.
        if (part("add")) {
            adodb::Recordset& out = *open[1];
            // Column names made once, as the table families hold them; the ids of
            // an existing exit, so that the keys of the file hold.
            const QString cols[] = {u"Cli_Id"_s, u"Pay_Id"_s, u"Ter_Id"_s, u"Cat_Id"_s,
                                    u"App_Id"_s, u"Cru_Id"_s, u"Mil_Id"_s, u"Cnt_Id"_s,
                                    u"Cnd_Id"_s, u"QtéCnd"_s, u"QtéCnt"_s};
            // Filled in the order of cols, which is also the order of ?1 to ?11 in the raw insert.
            int ids[11];
            {
                Raw q(QStringLiteral(
                          "SELECT Cli_Id, Pay_Id, Ter_Id, Cat_Id, App_Id, Cru_Id, Mil_Id, Cnt_Id, Cnd_Id, "
                          "QtéCnd, QtéCnt FROM Sortie WHERE Cli_Id = %1 LIMIT 1")
                          .arg(owner));
                // Without an exit to copy there are no valid ids to insert. The figures of the
                // earlier parts are already printed by then.
                if (sqlite3_step(q.s) != SQLITE_ROW) {
                    std::fprintf(stderr, "no exit of owner %d\n", owner);
                    return 2;
                }
                for (int c = 0; c < 11; ++c)
                    ids[c] = sqlite3_column_int(q.s, c);
            }
            // Three runs, each starting from the same table. The time covers the rollback and the
            // Requery as well as the additions.
            const double ours = bestMs(3, [&] {
                cnx.BeginTrans();
                for (int i = 0; i < kAdds; ++i) {
                    // The new row takes 19 values, everything but MvS_Id, which is left for SQLite
                    // to number.
                    out.AddNew();
                    for (int c = 0; c < 11; ++c)
                        out.Fields(cols[c]) = ids[c];
                    out.Fields(QStringLiteral("PrixUn")) = 12.5;
                    out.Fields(QStringLiteral("PrixUE")) = 12.5;
                    out.Fields(QStringLiteral("DevOri")) = QStringLiteral("EUR");
                    out.Fields(QStringLiteral("MntOri")) = 75.0;
                    out.Fields(QStringLiteral("Date")) = 45000.0;
                    out.Fields(QStringLiteral("Dat1")) = QStringLiteral("20230320");
                    out.Fields(QStringLiteral("Dat2")) = QStringLiteral("202303");
                    out.Fields(QStringLiteral("MvSMaj")) = QStringLiteral("2023032012:00:00");
                    out.Update();
                }
                // The rollback takes the rows out of the file, and Requery must come after it so
                // that the recordset reads the table as it is again, without this run's 10,000
                // additions.
                cnx.RollbackTrans();
                out.Requery();
            });
            const double raw = bestMs(3, [&] {
                exec("BEGIN");
                Raw q(QStringLiteral(
                    "INSERT INTO Sortie (Cli_Id, Pay_Id, Ter_Id, Cat_Id, App_Id, Cru_Id, Mil_Id, "
                    "Cnt_Id, Cnd_Id, QtéCnd, QtéCnt, PrixUn, PrixUE, DevOri, MntOri, Date, Dat1, "
                    "Dat2, MvSMaj) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11, ?12, ?13, "
                    "?14, ?15, ?16, ?17, ?18, ?19)"));
                for (int i = 0; i < kAdds; ++i) {
                    for (int c = 0; c < 11; ++c)
                        sqlite3_bind_int(q.s, c + 1, ids[c]);
                    // Bindings survive a reset, so these constants could be bound once; doing it
                    // in the loop gives each row the same 19 values to set as on the recordset
                    // side.
                    sqlite3_bind_double(q.s, 12, 12.5);
                    sqlite3_bind_double(q.s, 13, 12.5);
                    // The literals last as long as the program, so SQLite may use them in place
                    // without a copy.
                    sqlite3_bind_text(q.s, 14, "EUR", 3, SQLITE_STATIC);
                    sqlite3_bind_double(q.s, 15, 75.0);
                    sqlite3_bind_double(q.s, 16, 45000.0);
                    sqlite3_bind_text(q.s, 17, "20230320", 8, SQLITE_STATIC);
                    sqlite3_bind_text(q.s, 18, "202303", 6, SQLITE_STATIC);
                    sqlite3_bind_text(q.s, 19, "2023032012:00:00", 16, SQLITE_STATIC);
                    // A finished insert answers SQLITE_DONE. Anything else, such as a broken
                    // CHECK, stops the program rather than giving a time for rows that were not
                    // added; the open transaction is never committed.
                    if (sqlite3_step(q.s) != SQLITE_DONE) {
                        std::fprintf(stderr, "insert: %s\n", sqlite3_errmsg(gDb));
                        std::exit(2);
                    }
                    sqlite3_reset(q.s);
                }
                // Leaves the table as the next run, and the user's file, must find it.
                exec("ROLLBACK");
            });
            report(QStringLiteral("10,000 AddNew in one transaction"), ours, raw);
        }

        // VmHWM is Linux's peak resident memory of the process, in kB. Being a peak, it covers the
        // whole run, including the making of the cellar if there was one.
        std::printf("peak RSS %.1f MB with the four recordsets open\n", mesure::memoireKb("VmHWM:") / 1024.0);
    } catch (const vb::Error& e) {
        // By now the recordsets and the connection are already destroyed. Failures of exec and of
        // the raw insert don't come here: those end the program themselves.
        std::fprintf(stderr, "error %ld: %s\n", e.number, e.description.toUtf8().constData());
        return 2;
    }
    return 0;
}
