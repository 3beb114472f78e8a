#pragma once
// The workgroup: users, groups, memberships, per-object rights and
// passwords. A data file's are kept in an SQLite file of their own
// ("system.mdw" beside it); a server cellar's by the server (a WorkgroupStore
// of platform/adodb/pg). Users and groups share one name space, and names are
// compared without regard to case. The file keeps passwords as salted PBKDF2
// hashes only; rounds stored outside a sane range count as a wrong password.
// Failures are raised as vb::Error.
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <memory>

namespace adodb {

// Rights masks, signed 32-bit as the program compares them.
using Rights = qint32;
inline constexpr Rights adRightNone = 0;
inline constexpr Rights adRightDrop = 0x100;
inline constexpr Rights adRightExclusive = 0x200;
inline constexpr Rights adRightReadDesign = 0x400;
inline constexpr Rights adRightWriteDesign = 0x800;
inline constexpr Rights adRightWithGrant = 0x1000;
inline constexpr Rights adRightReference = 0x2000;
inline constexpr Rights adRightCreate = 0x4000;
inline constexpr Rights adRightInsert = 0x8000;
inline constexpr Rights adRightDelete = 0x10000;
inline constexpr Rights adRightReadPermissions = 0x20000;
inline constexpr Rights adRightWritePermissions = 0x40000;
inline constexpr Rights adRightWriteOwner = 0x80000;
inline constexpr Rights adRightMaximumAllowed = 0x2000000;
inline constexpr Rights adRightFull = 0x10000000;
inline constexpr Rights adRightExecute = 0x20000000;
inline constexpr Rights adRightUpdate = 0x40000000;
inline constexpr Rights adRightRead = Rights(0x80000000u);

enum ObjectType : int {
    adPermObjTable = 1,
};

enum AccessAction : int {
    adAccessGrant = 1,   // adds the rights to those held
    adAccessSet = 2,     // replaces the rights held
    adAccessDeny = 3,    // takes the rights away
    adAccessRevoke = 4,  // takes the rights away; revoking adRightFull takes every right
};

// Accounts every workgroup file holds from its creation; they cannot be deleted.
inline constexpr const char* kAdminUser = "admin";
inline constexpr const char* kAdminsGroup = "Admins";
inline constexpr const char* kUsersGroup = "Users";

// What keeps a file from serving as a workgroup file, read without changing
// it: not a file (a folder, a pipe, a device, a broken link), no right to
// read it, not a workgroup file, or damaged pages.
enum class WorkgroupFault { None, NotAFile, Unreadable, NotWorkgroup, Damaged };
// detail: what the engine found, for a damaged file.
WorkgroupFault CheckWorkgroupFile(const QString& file, QString* detail = nullptr);

// What a workgroup keeps its accounts in: a file of its own (Workgroup::Open),
// or the server of a cellar (its roles and privileges). Both answer as the
// file does: names compared without regard to case, failures raised as
// vb::Error with the numbers the program tests for.
class WorkgroupStore {
public:
    virtual ~WorkgroupStore() = default;
    // The file, or the cellar's address.
    virtual QString Where() const = 0;
    virtual void Authenticate(const QString& user, const QString& password) const = 0;
    virtual QStringList Users() const = 0;
    virtual QStringList Groups() const = 0;
    virtual bool UserExists(const QString& name) const = 0;
    virtual bool GroupExists(const QString& name) const = 0;
    virtual void CreateUser(const QString& name, const QString& password) = 0;
    virtual void CreateGroup(const QString& name) = 0;
    virtual void DeleteUser(const QString& name) = 0;
    virtual void DeleteGroup(const QString& name) = 0;
    virtual void AddMember(const QString& user, const QString& group) = 0;
    virtual void RemoveMember(const QString& user, const QString& group) = 0;
    virtual QStringList GroupsOf(const QString& user) const = 0;
    virtual QStringList UsersOf(const QString& group) const = 0;
    virtual void ChangePassword(const QString& user, const QString& oldPassword,
                                const QString& newPassword) = 0;
    virtual Rights GetPermissions(const QString& account, const QString& object, ObjectType type) const = 0;
    virtual void SetPermissions(const QString& account, const QString& object, ObjectType type,
                                AccessAction action, Rights rights) = 0;
    virtual void GrantAdminsFullRights(const QStringList& objects) = 0;
    virtual Rights EffectiveRights(const QString& user, const QString& object, ObjectType type) const = 0;
};

// The rights an account holds after an action on those it held; read data
// always comes with read design. Raises for an unknown action.
Rights ApplyAccessAction(Rights held, AccessAction action, Rights rights);

// Names of accounts are equal when they differ only in case or in trailing blanks:
// the form they are compared in.
QString FoldedAccountName(const QString& name);

// True for the accounts every workgroup holds from its creation.
bool IsBuiltInAccount(const QString& name);

class Workgroup {
public:
    Workgroup();
    ~Workgroup();
    Workgroup(const Workgroup&) = delete;
    Workgroup& operator=(const Workgroup&) = delete;

    // Opens an existing workgroup file. create = true makes a missing file, holding user
    // "admin" with an empty password, member of groups "Admins" and "Users".
    void Open(const QString& file, bool create = false);
    // Serves the accounts of another store (a server cellar's) in place of a file.
    void Use(std::unique_ptr<WorkgroupStore> store);
    void Close();
    bool IsOpen() const;
    // The file, or the address of the store in use.
    QString File() const;

    // Raises vb::ErrDbAuthentication for an unknown user or a wrong password.
    void Authenticate(const QString& user, const QString& password) const;

    // In creation order, as stored (not folded).
    QStringList Users() const;
    QStringList Groups() const;
    bool UserExists(const QString& name) const;
    bool GroupExists(const QString& name) const;

    // A new user joins group "Users". A name already used by a user or a group is refused.
    void CreateUser(const QString& name, const QString& password = {});
    void CreateGroup(const QString& name);
    // Takes the account's memberships and rights with it.
    void DeleteUser(const QString& name);
    void DeleteGroup(const QString& name);

    // Adding a membership already held, or removing one not held, does nothing.
    void AddMember(const QString& user, const QString& group);
    void RemoveMember(const QString& user, const QString& group);
    QStringList GroupsOf(const QString& user) const;
    QStringList UsersOf(const QString& group) const;

    // The old password must match (else vb::ErrDbAuthentication).
    void ChangePassword(const QString& user, const QString& oldPassword, const QString& newPassword);

    // Rights that the user or group itself holds on an object. Read data always comes
    // with read design.
    Rights GetPermissions(const QString& account, const QString& object,
                          ObjectType type = adPermObjTable) const;
    void SetPermissions(const QString& account, const QString& object, ObjectType type, AccessAction action,
                        Rights rights);
    // Group "Admins" gets full rights on each table where it holds no rights yet,
    // as the engine gives its administrators; rights set on a table are kept.
    void GrantAdminsFullRights(const QStringList& objects);
    // A user's own rights together with those of every group it belongs to.
    Rights EffectiveRights(const QString& user, const QString& object,
                           ObjectType type = adPermObjTable) const;

private:
    WorkgroupStore& store() const;
    std::unique_ptr<WorkgroupStore> m_store;
};

}  // namespace adodb
