#include <gtest/gtest.h>
#include <optional>
#include <sqlite3.h>

#include "DbSupport.h"
#include "base/MVadu1.h"
#include "db/Connexion.h"
#include "db/cellar/Ouverture.h"
#include "db/access/Setting.h"
#include "db/TableSet.h"

using testsupport::BaseTest;

namespace {

// Settings live in the front database: the main connection on a data file,
// a connection of their own beside a server cellar.
int Lignes(const QString& cle)
{
    return CnxFrontale()->Scalar("SELECT count(*) FROM main.Setting WHERE SetCle = ?", {cle}).toInt();
}

TEST_F(BaseTest, GetStoresItsDefaultOnceThenReadsTheStoredValue)
{
    zzInitvadu();
    EXPECT_EQ(Setting_Get(gSetting, "Plan", " 1 "), "1");  // stored trimmed
    EXPECT_EQ(gEtatSetting.Nb, 1);
    EXPECT_EQ(Lignes("Plan"), 1);
    EXPECT_EQ(Setting_Get(gSetting, "Plan", "0"), "1");  // the stored value, not the new default
    EXPECT_EQ(gEtatSetting.Nb, 1);
    EXPECT_EQ(Setting_Get(gSetting, "PLAN  ", "0"), "1");  // keys ignore case and trailing blanks
    EXPECT_EQ(Lignes("Plan"), 1);
    // The table lives in the front database.
    EXPECT_EQ(CnxFrontale()->Scalar("SELECT count(*) FROM main.sqlite_schema WHERE name = 'Setting'").toInt(), 1);
}

TEST_F(BaseTest, SaveWritesOneRowPerKeyAndEmptyValuesAsBlanks)
{
    zzInitvadu();
    Setting_Save(gSetting, "FvaduKTop", "1200");
    EXPECT_EQ(Lignes("FvaduKTop"), 1);
    EXPECT_EQ(Setting_Get(gSetting, "FvaduKTop", "0"), "1200");
    Setting_Save(gSetting, "FvaduKTop", "1500");
    EXPECT_EQ(Lignes("FvaduKTop"), 1);
    EXPECT_EQ(Setting_Get(gSetting, "FvaduKTop", "0"), "1500");

    Setting_Save(gSetting, "BmpPath", "");
    EXPECT_EQ(CnxFrontale()->Scalar("SELECT SetLib FROM main.Setting WHERE SetCle = 'BmpPath'").toString(),
              QString(255, ' '));
    EXPECT_EQ(Setting_Get(gSetting, "BmpPath", "x.jpg"), "");  // empty, not the default

    Setting_Save(gSetting, "Who's", "O'Neill");  // no conversion of apostrophes here
    EXPECT_EQ(Setting_Get(gSetting, "Who's", ""), "O'Neill");
    const QString stamp = gSetting.SetMaj;
    EXPECT_TRUE(QRegularExpression("^\\d{8}\\d\\d:\\d\\d:\\d\\d$").match(stamp).hasMatch())
        << stamp.toStdString();
}

TEST_F(BaseTest, WithoutAnOpenDatabaseDefaultsAndNoWrites)
{
    // No path, or a path (even of a file that is not a database) with nothing
    // open: the accessors never connect.
    gFicPath.clear();
    EXPECT_EQ(Setting_Get(gSetting, "Plan", " 1 "), " 1 ");  // untouched
    Setting_Save(gSetting, "Plan", "0");                     // nothing, no error
    EXPECT_EQ(gBaseOuverte, 0);
    folder->write("notes.txt", "hello");
    gFicPath = gFicOuvert = folder->file("notes.txt");
    EXPECT_EQ(Setting_Get(gSetting, "Plan", " 1 "), " 1 ");
    Setting_Save(gSetting, "Plan", "0");
    EXPECT_EQ(gBaseOuverte, 0);
    EXPECT_FALSE(gCnx);
}

TEST_F(BaseTest, AKeyAddedMeanwhileByAnotherProgramIsReadNotAddedTwice)
{
    zzInitvadu();
    EXPECT_EQ(Setting_Get(gSetting, "Plan", "1"), "1");
    // Another program on the same front database adds a key this one has not seen.
    {
        adodb::Connection autre;
        autre.Open(gRepAppli + kFrontale);
        autre.Execute("INSERT INTO Setting (SetCle, SetLib, SetMaj) VALUES ('Coupon', '1', 'x')");
    }
    EXPECT_EQ(Setting_Get(gSetting, "Coupon", "0"), "1");
    EXPECT_EQ(Lignes("Coupon"), 1);
    Setting_Save(gSetting, "Coupon", "0");
    EXPECT_EQ(Setting_Get(gSetting, "Coupon", "1"), "0");
    // A table that cannot be written: the default serves and nothing escapes.
    CnxFrontale()->Execute("CREATE TRIGGER refuse BEFORE INSERT ON main.Setting BEGIN SELECT RAISE(ABORT, 'no'); END");
    EXPECT_EQ(Setting_Get(gSetting, "Rappels", "x"), "x");
    EXPECT_EQ(Lignes("Rappels"), 0);
    CnxFrontale()->Execute("CREATE TRIGGER refuseMaj BEFORE UPDATE ON main.Setting BEGIN SELECT RAISE(ABORT, 'no'); END");
    Setting_Save(gSetting, "Coupon", "1");
    EXPECT_EQ(Setting_Get(gSetting, "Coupon", "1"), "0");
}

TEST_F(BaseTest, MissingSettingTableIsMade)
{
    zzInitvadu();
    CnxFrontale()->Execute("DROP TABLE IF EXISTS main.Setting");
    Setting_Close();
    EXPECT_EQ(Setting_Get(gSetting, "MLang", "1"), "1");
    EXPECT_EQ(Lignes("MLang"), 1);
}

TEST_F(BaseTest, WholeNumbersAreReadWithinTheirBoundsAndNeverRaise)
{
    zzInitvadu();
    struct Cas {
        QString stocke;
        std::optional<int32_t> lu;
    };
    const Cas cas[] = {
        {"1200", 1200}, {" 75 ", 75}, {"-40", -40}, {"1200.6", 1201}, {"0", 0}, {"100000", 100000},
        {"100001", std::nullopt}, {"-101", std::nullopt}, {"1e10", std::nullopt}, {"-1e10", std::nullopt},
        {"abc", std::nullopt}, {"", std::nullopt}, {"12abc", std::nullopt},
    };
    for (const Cas& c : cas) {
        Setting_Save(gSetting, "Essai", c.stocke);
        EXPECT_EQ(Setting_LitEntier(gSetting, "Essai", 7, -100, 100000), c.lu) << c.stocke.toStdString();
    }
    // A missing key gives its default, stored.
    EXPECT_EQ(Setting_LitEntier(gSetting, "Absente", 7, 0, 10), 7);
    EXPECT_EQ(Lignes("Absente"), 1);
}

TEST_F(BaseTest, ADataFilesOwnSettingTableIsNeitherReadNorWritten)
{
    // A cellar carrying a table of that name, filled with hostile values.
    {
        adodb::Connection c;
        c.Open(fichier);
        c.Execute("CREATE TABLE Setting (SetCle TEXT, SetLib TEXT, Set_Id INTEGER PRIMARY KEY, SetMaj TEXT)");
        int id = 0;
        for (const char* cle : {"Owner", "Fvadu1W", "Fvadu1H", "Fvadu1Top", "Fvadu1Left", "Plan"})
            c.Execute("INSERT INTO Setting (SetCle, SetLib, Set_Id, SetMaj) VALUES (?, '1e10', ?, 'x')",
                      {cle, ++id});
    }
    const QByteArray donnees = testsupport::EmpreinteDonnees(fichier);
    gFicPath = fichier;
    Ouvrir_Base();
    ASSERT_EQ(gBaseOuverte, -1);
    EXPECT_EQ(Setting_Get(gSetting, "Fvadu1W", "9000"), "9000");
    EXPECT_EQ(Setting_Get(gSetting, "Plan", "1"), "1");
    Setting_Save(gSetting, "Owner", "00000001");
    Setting_Save(gSetting, "Nouvelle", "1");
    EXPECT_EQ(Lignes("Owner"), 1);
    EXPECT_EQ(Lignes("Nouvelle"), 1);
    DB_Close();
    EXPECT_EQ(testsupport::EmpreinteDonnees(fichier), donnees);
}

// Commits of a connection, counted by its commit hook.
struct Commits {
    int n = 0;
    explicit Commits(sqlite3* db)
    {
        sqlite3_commit_hook(
            db,
            [](void* p) {
                ++static_cast<Commits*>(p)->n;
                return 0;
            },
            this);
    }
    ~Commits() { sqlite3_commit_hook(CnxFrontale()->Handle(), nullptr, nullptr); }
};

TEST_F(BaseTest, SettingsWrittenInALotCommitOnceAndReadBackTheSame)
{
    zzInitvadu();
    Setting_Save(gSetting, "Fvadu5Tri0", "3");
    Commits commits(CnxFrontale()->Handle());
    const auto changes = [] { return sqlite3_total_changes(CnxFrontale()->Handle()); };

    // The same value again: nothing written.
    int avant = changes();
    Setting_Save(gSetting, "Fvadu5Tri0", "3");
    EXPECT_EQ(changes(), avant);
    EXPECT_EQ(commits.n, 0);
    // A key spelt otherwise is written with the new spelling.
    Setting_Save(gSetting, "FVADU5TRI0", "3");
    EXPECT_EQ(changes(), avant + 1);
    EXPECT_EQ(
        CnxFrontale()->Scalar("SELECT SetCle FROM main.Setting WHERE SetCle = 'Fvadu5Tri0'").toString().trimmed(),
        "FVADU5TRI0");
    commits.n = 0;

    {
        Setting_Lot lot;
        Setting_Lot dedans;  // lots nest: the outer one commits
        EXPECT_EQ(Setting_Get(gSetting, "LV11", "945"), "945");
        EXPECT_EQ(Setting_Get(gSetting, "LV12", "1830"), "1830");
        Setting_Save(gSetting, "Fvadu5Tri0", "7");
        Setting_Save(gSetting, "Fvad5Emp", "0");
        EXPECT_TRUE(CnxFrontale()->InTransaction());
        // Another program sees none of it yet.
        adodb::Connection autre;
        autre.Open(gRepAppli + kFrontale);
        EXPECT_EQ(
            autre.Scalar("SELECT count(*) FROM Setting WHERE SetCle IN ('LV11', 'LV12', 'Fvad5Emp')").toInt(),
            0);
    }
    EXPECT_FALSE(CnxFrontale()->InTransaction());
    EXPECT_EQ(commits.n, 1);
    EXPECT_EQ(Setting_Get(gSetting, "LV11", "0"), "945");
    EXPECT_EQ(Setting_Get(gSetting, "LV12", "0"), "1830");
    EXPECT_EQ(Setting_Get(gSetting, "Fvadu5Tri0", "9"), "7");
    EXPECT_EQ(Setting_Get(gSetting, "Fvad5Emp", "1"), "0");
    EXPECT_EQ(Lignes("LV11"), 1);

    // A lot where everything is stored already writes nothing, and opens no transaction.
    commits.n = 0;
    avant = changes();
    {
        Setting_Lot lot;
        EXPECT_EQ(Setting_Get(gSetting, "LV11", "1"), "945");
        Setting_Save(gSetting, "Fvad5Emp", "0");
        EXPECT_FALSE(CnxFrontale()->InTransaction());
    }
    EXPECT_EQ(commits.n, 0);
    EXPECT_EQ(changes(), avant);
}

}  // namespace
