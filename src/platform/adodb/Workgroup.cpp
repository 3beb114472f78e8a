/*
 * Keeps users, groups, memberships, password hashes and object rights in an SQLite file and
 * answers questions about them. A Workgroup owns at most one store and forwards account calls to
 * it, so Open or Use has to come first; without a store those calls raise. FileStore turns them
 * into prepared statements run through Requete, finding accounts by folded name and working with
 * their Id from there on. Creating accounts, changing passwords and setting rights run inside a
 * Transaction, which rolls back when an exception leaves it early. CheckWorkgroupFile stands
 * apart: it probes a file over its own read-only connection and reports through its return value.
 */
#include "platform/adodb/Workgroup.h"
#include "platform/adodb/Connection.h"
#include "platform/adodb/SqliteValue.h"

#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QMessageAuthenticationCode>
#include <QtCore/QRandomGenerator>
#include <sqlite3.h>

#include <array>

#include "platform/vb/Error.h"

namespace adodb {

namespace {

const QString kWorkgroupSource = QStringLiteral("adodb.Workgroup");

// Marks the SQLite file as one of our workgroup files ("VWG1").
constexpr int kApplicationId = 0x56574731;
// Written to user_version when a file is made. checkFormat refuses a higher number and accepts
// this one or a lower one.
constexpr int kSchemaVersion = 1;

// Kept per account, so that a later release can raise it for new passwords only.
constexpr int kIterations = 100000;
// Must stay a multiple of 4, because newSalt fills it in 32-bit words.
constexpr int kSaltBytes = 16;
// Rounds read from a file are used only within these bounds: fewer would be
// weak, more would freeze every login.
constexpr long long kMinIterations = 10000;
constexpr long long kMaxIterations = 10000000;

// Being noreturn lets callers such as require() end on this call without a return value.
[[noreturn]] void raiseWorkgroup(long number, const QString& description)
{
    throw vb::Error(number, description, kWorkgroupSource);
}

// The message belongs to the connection's latest failed call, so this has to run before another
// SQLite call on the same db replaces it.
[[noreturn]] void raiseEngine(sqlite3* db)
{
    raiseWorkgroup(vb::ErrDbUnspecified, QString::fromUtf8(sqlite3_errmsg(db)));
}

QString fold(const QString& name)
{
    return FoldedAccountName(name);
}

// PBKDF2 with HMAC-SHA256, one block of 32 bytes.
QByteArray deriveKey(const QString& password, const QByteArray& salt, int iterations)
{
    QMessageAuthenticationCode mac(QCryptographicHash::Sha256, password.toUtf8());
    mac.addData(salt);
    // The block number 1 as four big-endian bytes. The length is given because the text starts
    // with zero bytes and would otherwise count as empty.
    mac.addData("\0\0\0\1", 4);
    QByteArray u = mac.result();
    QByteArray key = u;
    // Starts at 1 because the first round is already in u and key.
    for (int i = 1; i < iterations; ++i) {
        // Drops the message but keeps the password as key, so the object serves every round.
        mac.reset();
        mac.addData(u);
        u = mac.result();
        for (qsizetype k = 0; k < key.size(); ++k)
            key[k] = char(key[k] ^ u[k]);
    }
    return key;
}

QByteArray newSalt()
{
    // 16 bytes make four 32-bit words, the unit fillRange works in. The QByteArray below copies
    // them, so the array may go out of scope.
    std::array<quint32, kSaltBytes / 4> words;
    QRandomGenerator::system()->fillRange(words.data(), qsizetype(words.size()));
    return QByteArray(reinterpret_cast<const char*>(words.data()), kSaltBytes);
}

// Takes the same time wherever the two first differ.
bool sameBytes(const QByteArray& a, const QByteArray& b)
{
    if (a.size() != b.size())
        return false;
    // Collects every differing bit over the whole length. Leaving the loop at the first difference
    // would let the time taken show how many leading bytes matched.
    unsigned char diff = 0;
    for (qsizetype i = 0; i < a.size(); ++i)
        diff |= static_cast<unsigned char>(a[i] ^ b[i]);
    return diff == 0;
}

// Owns one prepared statement and finalizes it when it goes out of scope. Parameters count from 1
// and result columns from 0. The bind calls return the object, so that a statement can be
// prepared, filled and run in one expression.
class Requete {
public:
    Requete(sqlite3* db, const char* sql) : m_db(db)
    {
        // A failed prepare leaves m_stmt null, so nothing leaks although the destructor does not
        // run after a throwing constructor.
        if (sqlite3_prepare_v2(db, sql, -1, &m_stmt, nullptr) != SQLITE_OK)
            raiseEngine(db);
    }
    ~Requete() { sqlite3_finalize(m_stmt); }
    Requete(const Requete&) = delete;
    Requete& operator=(const Requete&) = delete;

    Requete& bind(int i, long long v)
    {
        check(sqlite3_bind_int64(m_stmt, i, v));
        return *this;
    }
    Requete& bind(int i, const QString& v)
    {
        const QByteArray utf8 = v.toUtf8();
        // SQLITE_TRANSIENT makes SQLite take its own copy; utf8 is gone when this method returns,
        // long before the statement runs.
        check(sqlite3_bind_text(m_stmt, i, utf8.constData(), int(utf8.size()), SQLITE_TRANSIENT));
        return *this;
    }
    Requete& bind(int i, const QByteArray& v)
    {
        check(sqlite3_bind_blob(m_stmt, i, v.constData(), int(v.size()), SQLITE_TRANSIENT));
        return *this;
    }
    // True while a row is there.
    bool step()
    {
        const int rc = sqlite3_step(m_stmt);
        if (rc == SQLITE_ROW)
            return true;
        // Everything but a row or a normal end is raised here, including a broken constraint or a
        // lock that outlasted the busy timeout.
        if (rc != SQLITE_DONE)
            raiseEngine(m_db);
        return false;
    }
    void run() { step(); }
    long long integer(int col) const { return sqlite3_column_int64(m_stmt, col); }
    QString text(int col) const
    {
        // Copies the text, since SQLite's pointer holds only until the next step or the finalize.
        // A NULL column gives an empty string.
        return QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(m_stmt, col)),
                                 sqlite3_column_bytes(m_stmt, col));
    }
    QByteArray blob(int col) const
    {
        return QByteArray(static_cast<const char*>(sqlite3_column_blob(m_stmt, col)),
                          sqlite3_column_bytes(m_stmt, col));
    }

private:
    void check(int rc) const
    {
        if (rc != SQLITE_OK)
            raiseEngine(m_db);
    }
    sqlite3* m_db;
    sqlite3_stmt* m_stmt = nullptr;
};

void exec(sqlite3* db, const char* sql)
{
    if (sqlite3_exec(db, sql, nullptr, nullptr, nullptr) != SQLITE_OK)
        raiseEngine(db);
}

// Commits at commit(), rolls back when left without it.
class Transaction {
public:
    // IMMEDIATE takes the write lock at once rather than at the first write, so what is read
    // inside the transaction cannot be changed by another connection before the write that depends
    // on it.
    explicit Transaction(sqlite3* db) : m_db(db) { exec(db, "BEGIN IMMEDIATE"); }
    ~Transaction()
    {
        // Calls SQLite directly and ignores the result: exec() could throw, and a throw from a
        // destructor during unwinding would end the program.
        if (!m_done)
            sqlite3_exec(m_db, "ROLLBACK", nullptr, nullptr, nullptr);
    }
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;
    void commit()
    {
        exec(m_db, "COMMIT");
        // Set only after COMMIT has succeeded; if it raises, the destructor still rolls back.
        m_done = true;
    }

private:
    sqlite3* m_db;
    bool m_done = false;
};

// Folded is unique over the whole Account table, which is what gives users and groups one name
// space. Salt, Hash and Iterations stay NULL for groups. The primary key of Membership starts with
// UserId, so looking up the members of a group needs the extra index. Both dependent tables
// cascade, so deleting an account row clears its memberships and rights.
constexpr const char* kSchema = R"(
CREATE TABLE Account(
    Id INTEGER PRIMARY KEY,
    Name TEXT NOT NULL,
    Folded TEXT NOT NULL UNIQUE,
    IsGroup INTEGER NOT NULL,
    Salt BLOB,
    Hash BLOB,
    Iterations INTEGER);
CREATE TABLE Membership(
    UserId INTEGER NOT NULL REFERENCES Account(Id) ON DELETE CASCADE,
    GroupId INTEGER NOT NULL REFERENCES Account(Id) ON DELETE CASCADE,
    PRIMARY KEY(UserId, GroupId)) WITHOUT ROWID;
CREATE INDEX MembershipGroup ON Membership(GroupId);
CREATE TABLE Permission(
    AccountId INTEGER NOT NULL REFERENCES Account(Id) ON DELETE CASCADE,
    ObjectType INTEGER NOT NULL,
    Object TEXT NOT NULL,
    Rights INTEGER NOT NULL,
    PRIMARY KEY(AccountId, ObjectType, Object)) WITHOUT ROWID;
)";

enum class Kind { User, Group, Any };

}  // namespace

// Cuts trailing spaces only: "Admins  " becomes "admins", while " Admins" keeps its leading space
// and remains another name. The results are stored in Account.Folded and Permission.Object, so a
// change to this rule would leave existing rows unfindable.
QString FoldedAccountName(const QString& name)
{
    qsizetype n = name.size();
    while (n > 0 && name.at(n - 1) == u' ')
        --n;
    return name.left(n).toCaseFolded();
}

bool IsBuiltInAccount(const QString& name)
{
    const QString f = fold(name);
    return f == fold(QString::fromLatin1(kAdminUser)) || f == fold(QString::fromLatin1(kAdminsGroup)) ||
           f == fold(QString::fromLatin1(kUsersGroup));
}

// Works on the mask alone and stores nothing. Granting 0x80000000 (read) to an account holding
// 0x8000 (insert) gives 0x80008400, because read design, 0x400, is added at the end.
Rights ApplyAccessAction(Rights held, AccessAction action, Rights rights)
{
    Rights now = held;
    switch (action) {
    case adAccessGrant:
        now = held | rights;
        break;
    case adAccessSet:
        now = rights;
        break;
    case adAccessDeny:
    case adAccessRevoke:
        // The full bit stands for every right here: held 0x8400 with rights 0x10000000 gives 0,
        // whereas a plain mask would have left 0x8400 as it was.
        now = (rights & adRightFull) ? adRightNone : Rights(held & ~rights);
        break;
    default:
        raiseWorkgroup(vb::ErrInvalidCall, QStringLiteral("Unknown access action %1.").arg(int(action)));
    }
    // Read data always comes with read design.
    return (now & adRightRead) ? (now | adRightReadDesign) : now;
}

namespace {

// Owns the SQLite connection from a successful open() until destruction. A failed open() leaves db
// null, which the destructor may pass to sqlite3_close_v2 without effect.
class FileStore final : public WorkgroupStore {
public:
    sqlite3* db = nullptr;
    QString file;

    sqlite3* handle() const
    {
        if (!db)
            raiseWorkgroup(vb::ErrDbUnspecified, QStringLiteral("The workgroup file is not open."));
        return db;
    }

    // Id of the account, 0 when there is none of that kind.
    long long find(const QString& name, Kind kind) const
    {
        Requete q(handle(), "SELECT Id, IsGroup FROM Account WHERE Folded = ?");
        q.bind(1, fold(name));
        if (!q.step())
            return 0;
        const bool isGroup = q.integer(1) != 0;
        if (kind == Kind::Any || isGroup == (kind == Kind::Group))
            return q.integer(0);
        return 0;
    }

    long long require(const QString& name, Kind kind) const
    {
        if (const long long id = find(name, kind))
            return id;
        const QString what = kind == Kind::User    ? QStringLiteral("user")
                             : kind == Kind::Group ? QStringLiteral("group")
                                                   : QStringLiteral("user or group");
        raiseWorkgroup(vb::ErrDbUnspecified, QStringLiteral("Unknown %1: \"%2\".").arg(what, name));
    }

    // Returns the new Id. A null password makes an account without credentials, as for groups; an
    // empty password is still salted and hashed like any other. The caller must hold a
    // Transaction, so that the name check and the insert belong together.
    long long insertAccount(const QString& name, bool isGroup, const QString* password)
    {
        // Folding drops only trailing spaces; trimmed() also catches a name made of tabs or other
        // blanks.
        if (fold(name).trimmed().isEmpty())
            raiseWorkgroup(vb::ErrInvalidCall, QStringLiteral("A user or group needs a name."));
        // The UNIQUE column would refuse a duplicate as well, but through raiseEngine with the
        // general error number. Checking first gives ErrDbIntegrity and names the culprit.
        if (find(name, Kind::Any))
            raiseWorkgroup(vb::ErrDbIntegrity,
                  QStringLiteral("The name \"%1\" is already used by a user or group.").arg(name));
        Requete ins(db, "INSERT INTO Account(Name, Folded, IsGroup, Salt, Hash, Iterations) "
                        "VALUES(?, ?, ?, ?, ?, ?)");
        ins.bind(1, name).bind(2, fold(name)).bind(3, isGroup ? 1 : 0);
        // Parameters 4 to 6 that are never bound are stored as NULL.
        if (password) {
            const QByteArray salt = newSalt();
            ins.bind(4, salt).bind(5, deriveKey(*password, salt, kIterations)).bind(6, kIterations);
        }
        ins.run();
        return sqlite3_last_insert_rowid(db);
    }

    void addMember(long long user, long long group)
    {
        // OR IGNORE passes over a pair that is already there instead of breaking the primary key.
        Requete(db, "INSERT OR IGNORE INTO Membership(UserId, GroupId) VALUES(?, ?)")
            .bind(1, user)
            .bind(2, group)
            .run();
    }

    // Collects the first column of each row. The query may have one parameter, bound to id; an id
    // of 0 means it has none.
    QStringList names(const char* sql, long long id = 0) const
    {
        Requete q(handle(), sql);
        if (id)
            q.bind(1, id);
        QStringList out;
        while (q.step())
            out << q.text(0);
        return out;
    }

    // Raises the authentication error unless the password is the user's.
    void checkPassword(const QString& user, const QString& password) const
    {
        Requete q(handle(), "SELECT Salt, Hash, Iterations FROM Account WHERE Folded = ? AND IsGroup = 0");
        q.bind(1, fold(user));
        bool ok = false;
        if (q.step()) {
            const long long rounds = q.integer(2);
            // Rejecting the count before deriving also covers a NULL, which reads as 0, and
            // guarantees that the cast to int cannot overflow.
            if (rounds >= kMinIterations && rounds <= kMaxIterations)
                ok = sameBytes(deriveKey(password, q.blob(0), int(rounds)), q.blob(1));
        } else {
            // Same work as for a known user, so the time taken does not tell which names exist.
            deriveKey(password, QByteArray(kSaltBytes, '\0'), kIterations);
        }
        // Unknown user, group name, wrong password and unusable round count all end in this same
        // error, so the caller cannot tell them apart.
        if (!ok)
            raiseWorkgroup(vb::ErrDbAuthentication, QStringLiteral("Not a valid account name or password."));
    }

    // Everything from the emptiness test to the last membership lies in one transaction, so other
    // programs see either no workgroup or a complete one.
    void create()
    {
        Transaction t(db);
        // Another program may have made the file since we found it missing.
        long long tables = 0;
        {
            // The inner block ends the query before the transaction is committed.
            Requete q(db, "SELECT count(*) FROM sqlite_schema");
            if (q.step())
                tables = q.integer(0);
        }
        if (tables > 0) {
            // Nothing was changed; the commit only gives up the write lock before the other
            // program's file is checked like any existing one.
            t.commit();
            checkFormat();
            return;
        }
        exec(db, kSchema);
        exec(db, QStringLiteral("PRAGMA application_id = %1; PRAGMA user_version = %2;")
                     .arg(kApplicationId)
                     .arg(kSchemaVersion)
                     .toUtf8()
                     .constData());
        const QString empty;
        // In the fresh table admin gets Id 1, Admins 2 and Users 3. Both groups must exist before
        // the memberships that refer to them.
        const long long admin = insertAccount(QString::fromLatin1(kAdminUser), false, &empty);
        const long long admins = insertAccount(QString::fromLatin1(kAdminsGroup), true, nullptr);
        const long long users = insertAccount(QString::fromLatin1(kUsersGroup), true, nullptr);
        addMember(admin, admins);
        addMember(admin, users);
        t.commit();
    }

    // The application mark is tested first, because the version number means something only in a
    // workgroup file.
    void checkFormat()
    {
        Requete q(db, "PRAGMA application_id");
        if (!q.step() || q.integer(0) != kApplicationId)
            raiseWorkgroup(vb::ErrDbUnspecified, QStringLiteral("\"%1\" is not a workgroup file.").arg(file));
        Requete v(db, "PRAGMA user_version");
        if (!v.step() || v.integer(0) > kSchemaVersion)
            raiseWorkgroup(vb::ErrDbUnspecified,
                  QStringLiteral("The workgroup file \"%1\" was made by a newer version.").arg(file));
    }

    ~FileStore() override { sqlite3_close_v2(db); }
    void open(const QString& path, bool make);

    QString Where() const override { return file; }
    void Authenticate(const QString& user, const QString& password) const override
    {
        checkPassword(user, password);
    }
    QStringList Users() const override;
    QStringList Groups() const override;
    bool UserExists(const QString& name) const override { return find(name, Kind::User) != 0; }
    bool GroupExists(const QString& name) const override { return find(name, Kind::Group) != 0; }
    void CreateUser(const QString& name, const QString& password) override;
    void CreateGroup(const QString& name) override;
    void DeleteUser(const QString& name) override;
    void DeleteGroup(const QString& name) override;
    void AddMember(const QString& user, const QString& group) override;
    void RemoveMember(const QString& user, const QString& group) override;
    QStringList GroupsOf(const QString& user) const override;
    QStringList UsersOf(const QString& group) const override;
    void ChangePassword(const QString& user, const QString& oldPassword, const QString& newPassword) override;
    Rights GetPermissions(const QString& account, const QString& object, ObjectType type) const override;
    void SetPermissions(const QString& account, const QString& object, ObjectType type, AccessAction action,
                        Rights rights) override;
    void GrantAdminsFullRights(const QStringList& objects) override;
    Rights EffectiveRights(const QString& user, const QString& object, ObjectType type) const override;
};

}  // namespace

// Goes from cheap tests to costly ones and stops at the first fault: kind of file, read access,
// file mode, application mark, the three tables, and last the page check, which has to read
// through the database.
WorkgroupFault CheckWorkgroupFile(const QString& file, QString* detail)
{
    // Tested before the file is opened, since opening a pipe could block. A missing path is
    // reported this way too.
    if (!QFileInfo(file).isFile())
        return WorkgroupFault::NotAFile;
    if (QFile f(file); !f.open(QIODevice::ReadOnly))
        return WorkgroupFault::Unreadable;
    switch (ModeOfFile(file)) {
    case FileMode::NotDatabase:
        return WorkgroupFault::NotWorkgroup;
    case FileMode::Damaged:
        return WorkgroupFault::Damaged;
    case FileMode::Rollback:
    case FileMode::WriteAhead:
        break;
    }
    prepareEngine();
    sqlite3* db = nullptr;
    WorkgroupFault faute = WorkgroupFault::None;
    // Runs a query and puts the first column of its first row into valeur. A query without rows
    // succeeds with valeur empty; false means that SQLite could not prepare or step it. db is
    // captured by reference because it is opened only later.
    auto lit = [&db](const char* sql, QString& valeur) {
        valeur.clear();
        sqlite3_stmt* s = nullptr;
        int rc = sqlite3_prepare_v2(db, sql, -1, &s, nullptr);
        if (rc == SQLITE_OK && (rc = sqlite3_step(s)) == SQLITE_ROW)
            valeur = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(s, 0)));
        sqlite3_finalize(s);
        return rc == SQLITE_ROW || rc == SQLITE_DONE;
    };
    QString valeur;
    if (sqlite3_open_v2(QFile::encodeName(file).constData(), &db, SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX,
                        nullptr) != SQLITE_OK ||
        !lit("PRAGMA application_id", valeur)) {
        faute = WorkgroupFault::Damaged;
    } else if (valeur.toInt() != kApplicationId) {
        faute = WorkgroupFault::NotWorkgroup;
    } else if (!lit("SELECT count(*) FROM sqlite_schema WHERE type = 'table' AND name IN "
                    "('Account', 'Membership', 'Permission')",
                    valeur)) {
        faute = WorkgroupFault::Damaged;
    } else if (valeur.toInt() != 3) {
        // A file with our mark but, say, two of the three tables counts as foreign, not as
        // damaged.
        faute = WorkgroupFault::NotWorkgroup;
    } else if (!lit("PRAGMA quick_check(1)", valeur) || valeur != QLatin1String("ok")) {
        faute = WorkgroupFault::Damaged;
    }
    // A failed page check leaves its finding in valeur, which says more than the connection's
    // message. After a failed call valeur is empty and the message is used; it must be read before
    // the connection is closed.
    if (faute == WorkgroupFault::Damaged && detail)
        *detail = valeur.isEmpty() || valeur == QLatin1String("ok") ? QString::fromUtf8(sqlite3_errmsg(db)) : valeur;
    sqlite3_close_v2(db);
    return faute;
}

// Leaves db either fully set up or null. exists is read once and decides everything after it: the
// open flags, check or create, and whether a leftover file may be removed.
void FileStore::open(const QString& path, bool make)
{
    const bool exists = QFileInfo::exists(path);
    if (!exists && !make)
        raiseWorkgroup(vb::ErrDbUnspecified, QStringLiteral("The workgroup file \"%1\" is missing.").arg(path));
    int flags = SQLITE_OPEN_READWRITE;
    if (!exists)
        flags |= SQLITE_OPEN_CREATE;
    sqlite3* opened = nullptr;
    prepareEngine();
    if (sqlite3_open_v2(QFile::encodeName(path).constData(), &opened, flags, nullptr) != SQLITE_OK) {
        const QString message = opened ? QString::fromUtf8(sqlite3_errmsg(opened)) : QString();
        // SQLite usually hands out a handle even when opening fails. It has to be closed, and its
        // message copied before that.
        sqlite3_close(opened);
        raiseWorkgroup(vb::ErrDbUnspecified,
              QStringLiteral("Cannot open the workgroup file \"%1\": %2").arg(path, message));
    }
    db = opened;
    file = path;
    try {
        // Waits up to 5 seconds for another program's lock before a statement fails. It is set
        // first so that the statements below already profit from it.
        sqlite3_busy_timeout(db, 5000);
        // SQLite leaves foreign keys off on a new connection, and the deletes rely on the
        // cascades. Without them rights and memberships would stay behind, and a later account
        // that is given the same Id would inherit them.
        exec(db, "PRAGMA foreign_keys = ON");
        if (!SyncedWrites())
            exec(db, "PRAGMA synchronous = OFF");
        if (exists)
            checkFormat();
        else
            create();
    } catch (...) {
        sqlite3_close_v2(db);
        db = nullptr;
        // By now the Transaction has rolled back, so a file we failed to fill is still empty. A
        // size above 0 means that somebody has written to it, and it is kept.
        if (!exists && QFileInfo(file).size() == 0)
            QFile::remove(file);  // no half-made file left behind
        throw;
    }
}

QStringList FileStore::Users() const
{
    return names("SELECT Name FROM Account WHERE IsGroup = 0 ORDER BY Id");
}

QStringList FileStore::Groups() const
{
    return names("SELECT Name FROM Account WHERE IsGroup = 1 ORDER BY Id");
}

void FileStore::CreateUser(const QString& name, const QString& password)
{
    Transaction t(handle());
    const long long user = insertAccount(name, false, &password);
    // If group Users cannot be found, this raises and the new account is rolled back with the
    // transaction.
    addMember(user, require(QString::fromLatin1(kUsersGroup), Kind::Group));
    t.commit();
}

void FileStore::CreateGroup(const QString& name)
{
    Transaction t(handle());
    insertAccount(name, true, nullptr);
    t.commit();
}

// An unknown name, or the name of a group, is reported as an unknown user before the built-in test
// is reached. The single DELETE needs no Transaction: SQLite carries out the statement and its
// cascades as a whole.
void FileStore::DeleteUser(const QString& name)
{
    const long long id = require(name, Kind::User);
    if (IsBuiltInAccount(name))
        raiseWorkgroup(vb::ErrDbPermission, QStringLiteral("The user \"%1\" cannot be deleted.").arg(name));
    Requete(db, "DELETE FROM Account WHERE Id = ?").bind(1, id).run();
}

void FileStore::DeleteGroup(const QString& name)
{
    const long long id = require(name, Kind::Group);
    if (IsBuiltInAccount(name))
        raiseWorkgroup(vb::ErrDbPermission, QStringLiteral("The group \"%1\" cannot be deleted.").arg(name));
    Requete(db, "DELETE FROM Account WHERE Id = ?").bind(1, id).run();
}

void FileStore::AddMember(const QString& user, const QString& group)
{
    addMember(require(user, Kind::User), require(group, Kind::Group));
}

void FileStore::RemoveMember(const QString& user, const QString& group)
{
    // Deleting no row is no error, so a membership that is not held passes silently; an unknown
    // user or group still raises.
    Requete(db, "DELETE FROM Membership WHERE UserId = ? AND GroupId = ?")
        .bind(1, require(user, Kind::User))
        .bind(2, require(group, Kind::Group))
        .run();
}

QStringList FileStore::GroupsOf(const QString& user) const
{
    return names("SELECT a.Name FROM Membership m JOIN Account a ON a.Id = m.GroupId "
                 "WHERE m.UserId = ? ORDER BY a.Id",
                 require(user, Kind::User));
}

QStringList FileStore::UsersOf(const QString& group) const
{
    return names("SELECT a.Name FROM Membership m JOIN Account a ON a.Id = m.UserId "
                 "WHERE m.GroupId = ? ORDER BY a.Id",
                 require(group, Kind::Group));
}

// The check and the update share one transaction, so the password cannot change between them. The
// salt is drawn anew and the current round count stored, which moves an account with an older
// count to kIterations.
void FileStore::ChangePassword(const QString& user, const QString& oldPassword, const QString& newPassword)
{
    Transaction t(handle());
    checkPassword(user, oldPassword);
    const QByteArray salt = newSalt();
    Requete(db, "UPDATE Account SET Salt = ?, Hash = ?, Iterations = ? WHERE Id = ?")
        .bind(1, salt)
        .bind(2, deriveKey(newPassword, salt, kIterations))
        .bind(3, kIterations)
        .bind(4, require(user, Kind::User))
        .run();
    t.commit();
}

// Reads only the account's own row, not what its groups hold. No row means adRightNone.
Rights FileStore::GetPermissions(const QString& account, const QString& object, ObjectType type) const
{
    Requete q(handle(), "SELECT Rights FROM Permission WHERE AccountId = ? "
                        "AND ObjectType = ? AND Object = ?");
    q.bind(1, require(account, Kind::Any)).bind(2, type).bind(3, fold(object));
    return q.step() ? Rights(q.integer(0)) : adRightNone;
}

// Reads the old mask, works out the new one and writes it under a single write lock; otherwise two
// programs granting different rights at once could lose one of them. An unknown action raises
// before the write.
void FileStore::SetPermissions(const QString& account, const QString& object, ObjectType type,
                               AccessAction action, Rights rights)
{
    Transaction t(handle());
    const Rights now = ApplyAccessAction(GetPermissions(account, object, type), action, rights);
    // Taking away the last right stores a row with 0 instead of deleting it. GrantAdminsFullRights
    // looks for the row, not its value, so Admins does not get such a table back.
    Requete(db, "INSERT INTO Permission(AccountId, ObjectType, Object, "
                "Rights) VALUES(?, ?, ?, ?) "
                "ON CONFLICT(AccountId, ObjectType, Object) DO UPDATE SET "
                "Rights = excluded.Rights")
        .bind(1, require(account, Kind::Any))
        .bind(2, type)
        .bind(3, fold(object))
        .bind(4, now)
        .run();
    t.commit();
}

// The search runs without a write lock and only the tables found missing are inserted. OR IGNORE
// then covers what the search cannot know: a row added meanwhile by another program, or a list
// naming both "Orders" and "orders".
void FileStore::GrantAdminsFullRights(const QStringList& objects)
{
    const long long admins = require(QString::fromLatin1(kAdminsGroup), Kind::Group);
    QStringList missing;
    for (const QString& object : objects) {
        Requete q(db, "SELECT 1 FROM Permission WHERE AccountId = ? AND ObjectType = ? AND Object = ?");
        q.bind(1, admins).bind(2, adPermObjTable).bind(3, fold(object));
        if (!q.step())
            missing << object;
    }
    // Nothing to write: a file that holds them all is not touched.
    if (missing.isEmpty())
        return;
    Transaction t(db);
    for (const QString& object : missing)
        Requete(db, "INSERT OR IGNORE INTO Permission(AccountId, ObjectType, Object, Rights) "
                    "VALUES(?, ?, ?, ?)")
            .bind(1, admins)
            .bind(2, adPermObjTable)
            .bind(3, fold(object))
            .bind(4, adRightFull)
            .run();
    t.commit();
}

// Joins the masks with OR: 0x8000 of the user's own and 0x80000400 from a group give 0x80008400.
// There are no negative entries, so a right denied to the user still counts while one of its
// groups holds it.
Rights FileStore::EffectiveRights(const QString& user, const QString& object, ObjectType type) const
{
    const long long id = require(user, Kind::User);
    // The parameters are numbered because the user's Id appears twice and is bound once.
    Requete q(db, "SELECT Rights FROM Permission WHERE ObjectType = ?2 AND Object = ?3 AND "
                  "(AccountId = ?1 OR AccountId IN (SELECT GroupId FROM Membership WHERE "
                  "UserId = ?1))");
    q.bind(1, id).bind(2, type).bind(3, fold(object));
    Rights all = adRightNone;
    while (q.step())
        all |= Rights(q.integer(0));
    return all;
}

Workgroup::Workgroup() = default;

Workgroup::~Workgroup() = default;

// The old store is closed first and the new one taken over only once its file has opened. After a
// failure the workgroup is therefore closed, not back on the previous file.
void Workgroup::Open(const QString& file, bool create)
{
    Close();
    auto s = std::make_unique<FileStore>();
    s->open(file, create);
    m_store = std::move(s);
}

// Takes ownership and destroys the store used before. Passing null has the same effect as Close().
void Workgroup::Use(std::unique_ptr<WorkgroupStore> store)
{
    m_store = std::move(store);
}

void Workgroup::Close()
{
    m_store.reset();
}

bool Workgroup::IsOpen() const
{
    return m_store != nullptr;
}

// Unlike the account calls, this does not raise when no store is open but returns an empty string.
QString Workgroup::File() const
{
    return m_store ? m_store->Where() : QString();
}

// The one place where a missing store is turned into an error; the forwarding methods below rely
// on it. The reference is valid only until the next Open, Use or Close.
WorkgroupStore& Workgroup::store() const
{
    if (!m_store)
        raiseWorkgroup(vb::ErrDbUnspecified, QStringLiteral("The workgroup file is not open."));
    return *m_store;
}

void Workgroup::Authenticate(const QString& user, const QString& password) const
{
    store().Authenticate(user, password);
}

QStringList Workgroup::Users() const
{
    return store().Users();
}

QStringList Workgroup::Groups() const
{
    return store().Groups();
}

bool Workgroup::UserExists(const QString& name) const
{
    return store().UserExists(name);
}

bool Workgroup::GroupExists(const QString& name) const
{
    return store().GroupExists(name);
}

// A password left out by the caller arrives as an empty string, which FileStore hashes, so the
// account can log in with an empty password.
void Workgroup::CreateUser(const QString& name, const QString& password)
{
    store().CreateUser(name, password);
}

void Workgroup::CreateGroup(const QString& name)
{
    store().CreateGroup(name);
}

void Workgroup::DeleteUser(const QString& name)
{
    store().DeleteUser(name);
}

void Workgroup::DeleteGroup(const QString& name)
{
    store().DeleteGroup(name);
}

void Workgroup::AddMember(const QString& user, const QString& group)
{
    store().AddMember(user, group);
}

void Workgroup::RemoveMember(const QString& user, const QString& group)
{
    store().RemoveMember(user, group);
}

QStringList Workgroup::GroupsOf(const QString& user) const
{
    return store().GroupsOf(user);
}

QStringList Workgroup::UsersOf(const QString& group) const
{
    return store().UsersOf(group);
}

void Workgroup::ChangePassword(const QString& user, const QString& oldPassword, const QString& newPassword)
{
    store().ChangePassword(user, oldPassword, newPassword);
}

// An account may be a user or a group here, while EffectiveRights takes users only and adds what
// their groups hold.
Rights Workgroup::GetPermissions(const QString& account, const QString& object, ObjectType type) const
{
    return store().GetPermissions(account, object, type);
}

void Workgroup::SetPermissions(const QString& account, const QString& object, ObjectType type,
                               AccessAction action, Rights rights)
{
    store().SetPermissions(account, object, type, action, rights);
}

void Workgroup::GrantAdminsFullRights(const QStringList& objects)
{
    store().GrantAdminsFullRights(objects);
}

Rights Workgroup::EffectiveRights(const QString& user, const QString& object, ObjectType type) const
{
    return store().EffectiveRights(user, object, type);
}

}  // namespace adodb
