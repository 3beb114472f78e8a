/*
 * Exercises a Workgroup object, a SQLite-backed store of users, groups, memberships and table
 * rights, against real files in temporary directories. Most tests share a fixture that creates a
 * new store before each one, then change accounts or rights and read them back through the same
 * object. Where persistence matters, the store is closed and opened again so that the answers come
 * from disk. Two tests go round the object, one reading the raw bytes and one updating a row
 * through SQLite, and both close the store first. Refusals are checked through errorOf, which
 * yields the error number or 0.
 */
#include <QtCore/QDateTime>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtNetwork/QPasswordDigestor>
#include <algorithm>
#include <QtCore/QTemporaryDir>
#include <functional>
#include <gtest/gtest.h>

#include "TestSupport.h"
#include <sqlite3.h>

#include "platform/adodb/Workgroup.h"
#include "platform/vb/Error.h"

using namespace adodb;

namespace {

using testsupport::errorOf;

// Number of the vb::Error that f raises, 0 when it raises none.
class WorkgroupTest : public ::testing::Test {
protected:
    // The true passed to Open lets it create the file, as the new directory is empty. The ASSERT
    // ends the set-up early when no directory could be made.
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        wg.Open(file(), true);
    }
    QString file() const { return dir.filePath(QStringLiteral("system.mdw")); }
    // Opens without the creation flag, so the file must already be there and hold what the test
    // wrote.
    void reopen()
    {
        wg.Close();
        wg.Open(file());
    }

    // The directory is declared before the workgroup: members are destroyed in reverse order, so
    // wg goes first and the directory is removed after it.
    QTemporaryDir dir;
    Workgroup wg;
};

TEST_F(WorkgroupTest, NewFileHoldsTheBuiltInAccounts)
{
    reopen();
    EXPECT_EQ(wg.Users(), QStringList{"admin"});
    EXPECT_EQ(wg.Groups(), (QStringList{"Admins", "Users"}));
    EXPECT_EQ(wg.GroupsOf("admin"), (QStringList{"Admins", "Users"}));
    EXPECT_EQ(errorOf([&] { wg.Authenticate("admin", ""); }), 0);
}

TEST_F(WorkgroupTest, AuthenticationRefusesUnknownUsersAndWrongPasswords)
{
    wg.CreateUser("Marie", "Secret 1");
    wg.CreateUser("Émile");
    // Names match whatever their case, accented letters included, and trailing spaces are dropped
    // from them. Passwords are compared exactly: a change of case or one added space is refused.
    // An unknown user gets the same error number as a wrong password.
    struct Case {
        const char* user;
        const char* password;
        long error;
    } cases[] = {
        {"Marie", "Secret 1", 0},
        {"MARIE", "Secret 1", 0},
        {"marie  ", "Secret 1", 0},
        {"ÉMILE", "", 0},
        {"Marie", "secret 1", vb::ErrDbAuthentication},
        {"Marie", "Secret 1 ", vb::ErrDbAuthentication},
        {"Marie", "", vb::ErrDbAuthentication},
        {"Émile", "x", vb::ErrDbAuthentication},
        {"Paul", "", vb::ErrDbAuthentication},
        {"Users", "", vb::ErrDbAuthentication},  // a group cannot log in
    };
    for (const Case& c : cases)
        EXPECT_EQ(errorOf([&] { wg.Authenticate(QString::fromUtf8(c.user), QString::fromUtf8(c.password)); }),
                  c.error)
            << c.user << " / " << c.password;
}

TEST_F(WorkgroupTest, PasswordsAreNeverStoredInClear)
{
    // The first password has an accented letter, so its UTF-8 and Latin-1 bytes differ and each
    // search below looks for something else.
    const QString first = QStringLiteral("Pâquerette-9731");
    const QString second = QStringLiteral("Coquelicot-4418");
    wg.CreateUser("Marie", first);
    wg.ChangePassword("marie", first, second);
    // Both passwords are searched for once the file is closed, the replaced one too, because
    // SQLite can leave old bytes in pages it has freed or rewritten.
    wg.Close();

    QFile f(file());
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray bytes = f.readAll();
    for (const QString& pw : {first, second}) {
        EXPECT_FALSE(bytes.contains(pw.toUtf8())) << pw.toStdString();
        EXPECT_FALSE(bytes.contains(pw.toLatin1())) << pw.toStdString();
        // Searches for the UTF-16 form. size() counts 16-bit units, hence the doubling: the 15
        // characters of the second password make 30 bytes.
        EXPECT_FALSE(bytes.contains(QByteArray(reinterpret_cast<const char*>(pw.utf16()), pw.size() * 2)))
            << pw.toStdString();
    }
}

TEST_F(WorkgroupTest, RoundsOutsideTheSaneRangeCountAsAWrongPassword)
{
    wg.CreateUser("Marie", "x");
    wg.Close();
    const QByteArray sel("0123456789abcdef");
    struct Cas {
        long long tours;
        long erreur;
    } cas[] = {
        {10000, 0},
        {20000, 0},
        {9999, vb::ErrDbAuthentication},
        {0, vb::ErrDbAuthentication},
        {-100000, vb::ErrDbAuthentication},
        {10000001, vb::ErrDbAuthentication},
        {20000000, vb::ErrDbAuthentication},  // would freeze the login
    };
    for (const Cas& c : cas) {
        // A file made elsewhere: its hash for the password "secret" at that many rounds.
        const int calcul = int(std::clamp<long long>(c.tours, 1, 20000));
        // The rounds really computed are clamped to keep the test fast and to give the derivation
        // at least one: 0 and -100000 give 1, 20000000 gives 20000. For 9999 the hash does match
        // the stored count, so only the range can cause its refusal.
        const QByteArray hash =
            QPasswordDigestor::deriveKeyPbkdf2(QCryptographicHash::Sha256, "secret", sel, calcul, 32);
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open(QFile::encodeName(file()).constData(), &db), SQLITE_OK);
        sqlite3_stmt* st = nullptr;
        // The row is found by its folded name, which is lower case here although the user was
        // created as "Marie".
        sqlite3_prepare_v2(db, "UPDATE Account SET Salt = ?, Hash = ?, Iterations = ? WHERE Folded = 'marie'", -1,
                           &st, nullptr);
        sqlite3_bind_blob(st, 1, sel.constData(), int(sel.size()), SQLITE_TRANSIENT);
        sqlite3_bind_blob(st, 2, hash.constData(), int(hash.size()), SQLITE_TRANSIENT);
        sqlite3_bind_int64(st, 3, c.tours);
        EXPECT_EQ(sqlite3_step(st), SQLITE_DONE);
        // The statement must be finalized before the close, since sqlite3_close refuses a
        // connection that still has one and the file would stay open.
        sqlite3_finalize(st);
        sqlite3_close(db);

        wg.Open(file());
        EXPECT_EQ(errorOf([&] { wg.Authenticate("marie", "secret"); }), c.erreur) << c.tours;
        wg.Close();
    }
}

TEST_F(WorkgroupTest, AdminsGainFullRightsWhereTheyHoldNone)
{
    wg.CreateGroup("Lecteurs");
    // Gives Admins partial rights on one table beforehand, to show that the grant below fills only
    // the tables where they hold nothing.
    wg.SetPermissions("Admins", "Cru", adPermObjTable, adAccessSet, Rights(0x80020400u));
    wg.GrantAdminsFullRights({"Client", "Cru", "Pays"});
    EXPECT_EQ(wg.GetPermissions("Admins", "Client"), adRightFull);
    EXPECT_EQ(wg.GetPermissions("ADMINS", "pays"), adRightFull);
    EXPECT_EQ(wg.GetPermissions("Admins", "Cru"), Rights(0x80020400u));  // rights set are kept
    EXPECT_EQ(wg.GetPermissions("Lecteurs", "Client"), adRightNone);
    // A file that holds them all is not written to.
    wg.Close();
    // Read after the close, so that the writes made above are already counted in the time.
    const QDateTime avant = QFileInfo(file()).lastModified();
    // With the file read-only, a needless write would show up as an error at the grant, and the
    // unchanged time is a second proof. Write permission is given back afterwards.
    QFile::setPermissions(file(), QFileDevice::ReadOwner);
    wg.Open(file());
    EXPECT_EQ(errorOf([&] { wg.GrantAdminsFullRights({"Client", "Cru"}); }), 0);
    wg.Close();
    QFile::setPermissions(file(), QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    EXPECT_EQ(QFileInfo(file()).lastModified(), avant);
}

TEST_F(WorkgroupTest, ChangePasswordNeedsTheOldOneAndReplacesIt)
{
    wg.CreateUser("Marie", "ancien");
    // A failed change must leave the old password working, which the next line checks.
    EXPECT_EQ(errorOf([&] { wg.ChangePassword("Marie", "faux", "nouveau"); }), vb::ErrDbAuthentication);
    EXPECT_EQ(errorOf([&] { wg.Authenticate("Marie", "ancien"); }), 0);

    wg.ChangePassword("MARIE", "ancien", "nouveau");
    reopen();
    EXPECT_EQ(errorOf([&] { wg.Authenticate("Marie", "nouveau"); }), 0);
    EXPECT_EQ(errorOf([&] { wg.Authenticate("Marie", "ancien"); }), vb::ErrDbAuthentication);

    wg.ChangePassword("admin", "", "root");
    EXPECT_EQ(errorOf([&] { wg.Authenticate("admin", ""); }), vb::ErrDbAuthentication);
}

TEST_F(WorkgroupTest, Memberships)
{
    wg.CreateUser("Marie");
    wg.CreateUser("Paul");
    wg.CreateGroup("Cave");
    EXPECT_EQ(wg.GroupsOf("Marie"), QStringList{"Users"});  // a new user joins Users

    wg.AddMember("MARIE", "cave");
    wg.AddMember("Marie", "Cave");  // already held: nothing more
    wg.AddMember("Paul", "Cave");
    // Lists are compared in order, and Users comes before Cave, so the result is not alphabetical.
    EXPECT_EQ(wg.GroupsOf("marie"), (QStringList{"Users", "Cave"}));
    EXPECT_EQ(wg.UsersOf("CAVE"), (QStringList{"Marie", "Paul"}));

    wg.RemoveMember("Marie", "Cave");
    wg.RemoveMember("Marie", "Cave");  // not held: nothing happens
    EXPECT_EQ(wg.UsersOf("Cave"), QStringList{"Paul"});

    // Deleting a user also takes it out of its groups, and deleting a group takes it away from its
    // members, as the checks below show.
    wg.DeleteUser("paul");
    EXPECT_TRUE(wg.UsersOf("Cave").isEmpty());
    wg.AddMember("Marie", "Cave");
    wg.DeleteGroup("Cave");
    EXPECT_EQ(wg.GroupsOf("Marie"), QStringList{"Users"});
    EXPECT_EQ(wg.Users(), (QStringList{"admin", "Marie"}));
    EXPECT_EQ(wg.Groups(), (QStringList{"Admins", "Users"}));
}

TEST_F(WorkgroupTest, RefusedAccountOperations)
{
    wg.CreateUser("Marie");
    wg.CreateGroup("Cave");
    // Users and groups share one set of names, compared without case, so "CAVE" cannot be a user
    // while the group Cave exists. The three built-in accounts tried here cannot be deleted.
    const std::pair<const char*, std::function<void()>> cases[] = {
        {"user named as a group", [&] { wg.CreateUser("CAVE"); }},
        {"group named as a user", [&] { wg.CreateGroup("marie"); }},
        {"same user twice", [&] { wg.CreateUser("Admin"); }},
        {"blank name", [&] { wg.CreateGroup("   "); }},
        {"delete admin", [&] { wg.DeleteUser("ADMIN"); }},
        {"delete Admins", [&] { wg.DeleteGroup("Admins"); }},
        {"delete Users", [&] { wg.DeleteGroup("users"); }},
        {"delete a group as a user", [&] { wg.DeleteUser("Cave"); }},
        {"unknown group", [&] { wg.AddMember("Marie", "Cellier"); }},
        {"group as member", [&] { wg.AddMember("Cave", "Users"); }},
        {"rights of nobody", [&] { wg.GetPermissions("Paul", "Client"); }},
    };
    for (const auto& [what, f] : cases)
        EXPECT_NE(errorOf(f), 0) << what;
    // The refused calls must leave nothing behind: both lists are as they were before the loop.
    EXPECT_EQ(wg.Users(), (QStringList{"admin", "Marie"}));
    EXPECT_EQ(wg.Groups(), (QStringList{"Admins", "Users", "Cave"}));
}

TEST_F(WorkgroupTest, GroupRightsReadBackWithReadDesignAddedToReadData)
{
    wg.CreateGroup("Lecteurs");
    // Reading data, bit 0x80000000, brings bit 0x400 with it: 0x80020000 reads back as 0x80020400.
    // 0xC00FCD00 already has that bit, and 0x000E0000 lacks the read bit, so both come back
    // unchanged.
    const struct {
        Rights written, read;
    } cases[] = {
        {Rights(0x80020000u), Rights(0x80020400u)},  // read only
        {Rights(0xC00FCD00u), Rights(0xC00FCD00u)},  // read and write
        {0x000E0000, 0x000E0000},
        {adRightFull, adRightFull},
        {adRightNone, adRightNone},
    };
    for (const auto& c : cases) {
        // All the cases use the same table, so a Set that merged with the earlier value instead of
        // replacing it would fail from the third case on.
        wg.SetPermissions("Lecteurs", "Client", adPermObjTable, adAccessSet, c.written);
        EXPECT_EQ(wg.GetPermissions("LECTEURS", "CLIENT"), c.read) << std::hex << c.written;
    }

    wg.SetPermissions("Lecteurs", "Client", adPermObjTable, adAccessSet, Rights(0x80020000u));
    wg.SetPermissions("Lecteurs", "Setting", adPermObjTable, adAccessSet, Rights(0xC00FCD00u));
    reopen();
    EXPECT_EQ(wg.GetPermissions("Lecteurs", "Client"), Rights(0x80020400u));
    EXPECT_EQ(wg.GetPermissions("Lecteurs", "Setting"), Rights(0xC00FCD00u));
    EXPECT_EQ(wg.GetPermissions("Lecteurs", "Cru"), adRightNone);

    // Grant adds to the rights held: 0x80020400 with 0x40000000 gives 0xC0020400. Revoke takes
    // that bit away again, and revoking adRightFull leaves nothing at all.
    wg.SetPermissions("Lecteurs", "Client", adPermObjTable, adAccessGrant, adRightUpdate);
    EXPECT_EQ(wg.GetPermissions("Lecteurs", "Client"), Rights(0xC0020400u));
    wg.SetPermissions("Lecteurs", "Client", adPermObjTable, adAccessRevoke, adRightUpdate);
    EXPECT_EQ(wg.GetPermissions("Lecteurs", "Client"), Rights(0x80020400u));
    wg.SetPermissions("Lecteurs", "Client", adPermObjTable, adAccessRevoke, adRightFull);
    EXPECT_EQ(wg.GetPermissions("Lecteurs", "Client"), adRightNone);
}

TEST_F(WorkgroupTest, EffectiveRightsJoinTheUsersAndItsGroups)
{
    wg.CreateUser("Marie");
    wg.CreateGroup("Cave");
    wg.AddMember("Marie", "Cave");
    wg.SetPermissions("Marie", "Client", adPermObjTable, adAccessSet, adRightInsert);
    wg.SetPermissions("Cave", "Client", adPermObjTable, adAccessSet, adRightRead);
    wg.SetPermissions("Users", "Client", adPermObjTable, adAccessSet, adRightDelete);
    // A right on another table, which must not show up in the result for Client.
    wg.SetPermissions("Cave", "Cru", adPermObjTable, adAccessSet, adRightUpdate);
    // The rights are joined from the user itself, Cave and Users, to which each new user belongs.
    // adRightReadDesign was not set by name: it comes with the adRightRead given to Cave.
    EXPECT_EQ(wg.EffectiveRights("marie", "Client"),
              adRightInsert | adRightRead | adRightReadDesign | adRightDelete);

    wg.RemoveMember("Marie", "Cave");
    EXPECT_EQ(wg.EffectiveRights("Marie", "Client"), adRightInsert | adRightDelete);
    wg.DeleteUser("Marie");
    wg.CreateUser("Marie");  // a new account does not inherit the old one's rights
    // The insert right of the deleted Marie is gone. Delete remains because the new account joins
    // Users, which still holds it.
    EXPECT_EQ(wg.EffectiveRights("Marie", "Client"), adRightDelete);
}

// Does without the fixture, which would already have created a valid file.
TEST(WorkgroupFile, OpeningRefusesMissingAndForeignFiles)
{
    QTemporaryDir dir;
    const QString missing = dir.filePath("system.mdw");
    const QString text = dir.filePath("notes.mdw");
    const QString other = dir.filePath("other.mdw");
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(other.toUtf8().constData(), &db), SQLITE_OK);
    // A genuine SQLite database with a table named Account but other columns, so neither the
    // format nor the table name is enough to be accepted.
    sqlite3_exec(db, "CREATE TABLE Account(Id INTEGER)", nullptr, nullptr, nullptr);
    sqlite3_close(db);
    QFile f(text);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("not a workgroup file\n");
    f.close();

    Workgroup wg;
    EXPECT_EQ(errorOf([&] { wg.Open(missing); }), vb::ErrDbUnspecified);
    // SQLite creates a missing file by default, so this checks that the refused opening left none
    // behind.
    EXPECT_FALSE(QFile::exists(missing));
    // The creation flag does not allow an existing foreign file to be replaced: the text keeps its
    // 21 bytes, newline included.
    EXPECT_EQ(errorOf([&] { wg.Open(text, true); }), vb::ErrDbUnspecified);
    EXPECT_EQ(errorOf([&] { wg.Open(other, true); }), vb::ErrDbUnspecified);
    EXPECT_FALSE(wg.IsOpen());
    EXPECT_EQ(QFile(text).size(), 21);
}

}  // namespace
