/*
 * Keeps a cellar's users and groups as PostgreSQL roles, catalogued in the schema vadu_roles.
 * InstallRoles creates that schema, its single cellar row and the first accounts; UpgradeRoles and
 * KeepAccounts run the same script again on an existing cellar. Roles reads the cellar row once,
 * derives role names from its prefix and sends changes through the script's functions, which check
 * them again on the server and leave the making of roles to vadu_keeper. Rights go out as
 * privilege lists through privilegesOf and come back as levels through rightsOf, so those two must
 * agree.
 */
#include "platform/adodb/pg/Roles.h"

#include <libpq-fe.h>

#include <QtCore/QCryptographicHash>
#include <QtCore/QSet>
#include <algorithm>
#include <vector>

#include "platform/adodb/pg/Connection.h"
#include "platform/adodb/pg/Keeper.h"
#include "platform/adodb/pg/Schema.h"
#include "platform/vb/Error.h"

namespace adodb::pg {

namespace {

// The source named in errors raised on this side; a server's refusal comes as pg::Error with a
// source of its own.
const QString kSource = QStringLiteral("adodb.pg.Roles");

// The server's limit on a name, in bytes.
constexpr int kNameBytes = 63;
// A database name longer than this leaves too little room for the accounts' names.
constexpr int kPlainPrefixBytes = 31;

// The program's levels, as the users-and-groups window sets them.
constexpr Rights kReadLevel = adRightRead | adRightReadDesign | adRightReadPermissions;
// The design and permission bits have no table privilege behind them here: rightsOf gives the
// whole level once SELECT, INSERT, UPDATE and DELETE are all held.
constexpr Rights kWriteLevel = adRightRead | adRightUpdate | adRightDelete | adRightInsert |
                               adRightReadPermissions | adRightWritePermissions | adRightWriteOwner |
                               adRightCreate | adRightWriteDesign | adRightReadDesign | adRightDrop;
// Holds no bit of kDataRights. That is how isAdminLevel tells it from kWriteLevel, which also
// contains adRightWritePermissions.
constexpr Rights kAdminLevel = adRightReadPermissions | adRightWritePermissions | adRightWriteOwner;
constexpr Rights kDataRights = adRightRead | adRightInsert | adRightUpdate | adRightDelete;

// Every privilege but TRIGGER: a trigger of a user's would run as whoever writes next.
const QStringList kFullPrivileges = {QStringLiteral("SELECT"),   QStringLiteral("INSERT"),
                                     QStringLiteral("UPDATE"),   QStringLiteral("DELETE"),
                                     QStringLiteral("TRUNCATE"), QStringLiteral("REFERENCES")};

// The function whose right to run marked an administrator before the accounts kept it.
const QString kAdminMark = QStringLiteral("vadu_roles.create_account(text,text,boolean,text)");

// Marked noreturn so that a function with a result, such as Roles::require, may end on it.
[[noreturn]] void raise(long number, const QString& description)
{
    throw vb::Error(number, description, kSource);
}

// The first hexDigits characters of the SHA-256, so 16 of them carry 64 bits. Role names and
// prefixes are built from it: another hash or length would no longer lead to the roles already
// made.
QString digest(const QByteArray& bytes, int hexDigits)
{
    return QString::fromLatin1(
        QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex().left(hexDigits));
}

// The longest start of text within that many UTF-8 bytes, cut between characters.
QString withinBytes(const QString& text, int bytes)
{
    QString out;
    int used = 0;
    // Counts UTF-8 bytes, as the server's limit does, while QString counts UTF-16 units. A
    // surrogate pair is taken as one character, since half of it has no UTF-8 form. With 3 bytes
    // of room, "aéb" gives "aé": 1 byte, then 2, and the b no longer fits.
    for (qsizetype i = 0; i < text.size(); ++i) {
        const bool pair = text.at(i).isHighSurrogate() && i + 1 < text.size();
        const QString c = text.mid(i, pair ? 2 : 1);
        const int n = int(c.toUtf8().size());
        if (used + n > bytes)
            break;
        out += c;
        used += n;
        if (pair)
            ++i;
    }
    return out;
}

// Booleans are sent as words: bound as a Boolean, true would reach the server as -1, which its
// boolean type does not read.
QVariant flag(bool b)
{
    return b ? QStringLiteral("true") : QStringLiteral("false");
}

// A text[] value in the server's array syntax.
QString textArray(const QStringList& items)
{
    // Every element is quoted, so a comma, a brace or the word NULL inside one stays plain text.
    // Backslashes are doubled before quotes are escaped, or the escapes themselves would be
    // doubled. The list a, b"c becomes {"a","b\"c"}, and an empty list {}.
    QStringList quoted;
    for (QString s : items) {
        s.replace(u'\\', QLatin1String("\\\\"));
        s.replace(u'"', QLatin1String("\\\""));
        quoted << u'"' + s + u'"';
    }
    return u'{' + quoted.join(u',') + u'}';
}

// The table privileges that stand for a level, the inverse of rightsOf. Bits without a privilege,
// such as those on design, are dropped: kReadLevel gives SELECT alone.
QStringList privilegesOf(Rights r)
{
    if (r & adRightFull)
        return kFullPrivileges;
    // An administration level without data rights still gets SELECT, so that the account can read
    // the table. rightsOf folds that SELECT back into kAdminLevel, and the level reads as it was
    // set.
    const bool adminLevel = (r & adRightWritePermissions) && !(r & kDataRights);
    QStringList p;
    if ((r & adRightRead) || adminLevel)
        p << QStringLiteral("SELECT");
    if (r & adRightInsert)
        p << QStringLiteral("INSERT");
    if (r & adRightUpdate)
        p << QStringLiteral("UPDATE");
    if (r & adRightDelete)
        p << QStringLiteral("DELETE");
    return p;
}

// The administration level: the rights on permissions without data rights, or full rights.
bool isAdminLevel(Rights r)
{
    // The write level carries adRightWritePermissions too, so that bit alone proves nothing; the
    // absence of data rights does. Roles::setRights gives the administration on this answer.
    return (r & adRightFull) || ((r & adRightWritePermissions) && !(r & kDataRights));
}

// The level a set of privileges (comma-separated) and the administration make.
Rights rightsOf(const QString& privileges, bool admin)
{
    // The order of the names does not matter, and an empty text gives no rights. The
    // administration then replaces nothing or plain reading by kAdminLevel, and is added to
    // anything more: "SELECT" with admin gives kAdminLevel, "SELECT,INSERT" with admin gives the
    // read level, insert and kAdminLevel together.
    const QStringList list = privileges.split(u',', Qt::SkipEmptyParts);
    const QSet<QString> p(list.begin(), list.end());
    // All six privileges read as full rights whether or not the account is an administrator, so
    // this comes before the levels are pieced together.
    if (std::all_of(kFullPrivileges.begin(), kFullPrivileges.end(),
                    [&p](const QString& x) { return p.contains(x); }))
        return adRightFull;
    Rights r = adRightNone;
    const bool s = p.contains(QStringLiteral("SELECT"));
    const bool i = p.contains(QStringLiteral("INSERT"));
    const bool u = p.contains(QStringLiteral("UPDATE"));
    const bool d = p.contains(QStringLiteral("DELETE"));
    if (s && i && u && d) {
        r = kWriteLevel;
    } else {
        // Short of the four data privileges, each one counts for itself: SELECT and UPDATE make
        // kReadLevel with adRightUpdate.
        if (s)
            r |= kReadLevel;
        if (i)
            r |= adRightInsert;
        if (u)
            r |= adRightUpdate;
        if (d)
            r |= adRightDelete;
    }
    // The administration's read comes with it.
    if (admin)
        r = (r == adRightNone || r == kReadLevel) ? kAdminLevel : Rights(r | kAdminLevel);
    return r;
}

// The SCRAM verifier of a password, computed here so that the password itself
// never reaches the server (nor its logs); null for no password.
QVariant verifierOf(Connection& cnx, const QString& role, const QString& password)
{
    // An invalid QVariant is bound as NULL, which the script's functions take as an account
    // without a password.
    if (password.isEmpty())
        return {};
    // The method is named outright; left null, libpq would ask the server for its
    // password_encryption setting and could produce another kind of hash.
    char* v = PQencryptPasswordConn(cnx.Handle(), password.toUtf8().constData(), role.toUtf8().constData(),
                                    "scram-sha-256");
    if (!v)
        raise(vb::ErrDbUnspecified, QString::fromUtf8(PQerrorMessage(cnx.Handle())).trimmed());
    // Copied before the release: the text belongs to libpq and has to go back through PQfreemem.
    const QString out = QString::fromLatin1(v);
    PQfreemem(v);
    return out;
}

// The schema, its tables and functions. The functions run as their owner
// (SECURITY DEFINER) with a search path of their own, check that what they
// are given is an account of this cellar, and quote every name and value.
const char* const kScript = R"SQL(
CREATE SCHEMA IF NOT EXISTS vadu_roles;
CREATE TABLE IF NOT EXISTS vadu_roles.cellar (
    one boolean PRIMARY KEY DEFAULT true CHECK (one),
    prefix text NOT NULL,
    data_schema text NOT NULL,
    admins_role text NOT NULL,
    users_role text NOT NULL);
CREATE TABLE IF NOT EXISTS vadu_roles.account (
    id integer GENERATED ALWAYS AS IDENTITY PRIMARY KEY,
    role text NOT NULL UNIQUE,
    name text NOT NULL,
    is_group boolean NOT NULL,
    builtin boolean NOT NULL DEFAULT false,
    admin boolean NOT NULL DEFAULT false);
ALTER TABLE vadu_roles.account ADD COLUMN IF NOT EXISTS admin boolean NOT NULL DEFAULT false;
-- What an upgrade of the accounts took away, kept before it did.
CREATE TABLE IF NOT EXISTS vadu_roles.record (
    at timestamptz NOT NULL DEFAULT now(),
    what text NOT NULL);

-- The administrators of the cellar: the database's owner (a superuser too), and
-- the members of its administrators' group or of an account given the
-- administration. Asked of the login (session_user), whatever role it has set.
CREATE OR REPLACE FUNCTION vadu_roles.is_admin() RETURNS boolean
LANGUAGE sql STABLE SET search_path = vadu_roles, pg_temp AS $f$
    SELECT coalesce((SELECT r.rolsuper OR pg_has_role(session_user, d.datdba, 'MEMBER')
                       FROM pg_roles r, pg_database d
                      WHERE r.rolname = session_user AND d.datname = current_database()), false)
        OR EXISTS (SELECT 1 FROM account a JOIN pg_roles ar ON ar.rolname = a.role CROSS JOIN cellar c
                    WHERE (a.admin OR a.role = c.admins_role) AND pg_has_role(session_user, ar.oid, 'MEMBER'))
$f$;

-- Every function that changes an account asks it first: the right to run the
-- function is not enough.
CREATE OR REPLACE FUNCTION vadu_roles.require_admin() RETURNS void
LANGUAGE plpgsql STABLE SET search_path = vadu_roles, pg_temp AS $f$
BEGIN
    IF NOT is_admin() THEN
        RAISE EXCEPTION 'Only an administrator of this cellar changes its accounts.' USING ERRCODE = '42501';
    END IF;
END $f$;

CREATE OR REPLACE FUNCTION vadu_roles.known(p_role text, p_group boolean) RETURNS void
LANGUAGE plpgsql STABLE SECURITY DEFINER SET search_path = vadu_roles, pg_temp AS $f$
BEGIN
    IF NOT EXISTS (SELECT 1 FROM account a CROSS JOIN cellar c
                    WHERE a.role = p_role AND starts_with(a.role, c.prefix)
                      AND (p_group IS NULL OR a.is_group = p_group)) THEN
        RAISE EXCEPTION 'The role "%" is no % of this cellar.', p_role,
            CASE WHEN p_group THEN 'group' WHEN NOT p_group THEN 'user' ELSE 'account' END
            USING ERRCODE = '42501';
    END IF;
END $f$;

CREATE OR REPLACE FUNCTION vadu_roles.check_verifier(p_verifier text) RETURNS void
LANGUAGE plpgsql IMMUTABLE SET search_path = vadu_roles, pg_temp AS $f$
BEGIN
    PERFORM vadu_keeper.require_verifier(p_verifier);
END $f$;

CREATE OR REPLACE FUNCTION vadu_roles.create_account(p_role text, p_name text, p_group boolean, p_verifier text)
RETURNS void LANGUAGE plpgsql SECURITY DEFINER SET search_path = vadu_roles, pg_temp AS $f$
DECLARE
    c cellar;
BEGIN
    PERFORM require_admin();
    SELECT * INTO STRICT c FROM cellar;
    IF p_role IS NULL OR NOT starts_with(p_role, c.prefix) OR length(p_role) <= length(c.prefix)
       OR octet_length(p_role) > 63 THEN
        RAISE EXCEPTION 'The role "%" is not named as this cellar''s.', p_role USING ERRCODE = '42501';
    END IF;
    IF p_group IS NULL OR coalesce(rtrim(p_name, ' '), '') = '' THEN
        RAISE EXCEPTION 'A user or group needs a name.' USING ERRCODE = '22023';
    END IF;
    PERFORM check_verifier(p_verifier);
    INSERT INTO account(role, name, is_group) VALUES (p_role, p_name, p_group);
    PERFORM vadu_keeper.create_role(p_role, NOT p_group, p_verifier);
    IF NOT p_group THEN
        EXECUTE format('GRANT CONNECT ON DATABASE %I TO %I', current_database(), p_role);
        PERFORM vadu_keeper.set_member(p_role, c.users_role, true);
    END IF;
END $f$;

CREATE OR REPLACE FUNCTION vadu_roles.drop_account(p_role text) RETURNS void
LANGUAGE plpgsql SECURITY DEFINER SET search_path = vadu_roles, pg_temp AS $f$
DECLARE
    c cellar;
BEGIN
    PERFORM require_admin();
    SELECT * INTO STRICT c FROM cellar;
    PERFORM known(p_role, NULL);
    IF (SELECT builtin FROM account WHERE role = p_role) THEN
        RAISE EXCEPTION 'The account "%" cannot be deleted.', p_role USING ERRCODE = '42501';
    END IF;
    EXECUTE format('REVOKE ALL ON ALL TABLES IN SCHEMA %I FROM %I', c.data_schema, p_role);
    EXECUTE format('REVOKE ALL ON ALL FUNCTIONS IN SCHEMA vadu_roles FROM %I', p_role);
    EXECUTE format('REVOKE ALL ON DATABASE %I FROM %I', current_database(), p_role);
    PERFORM vadu_keeper.drop_role(p_role);
    DELETE FROM account WHERE role = p_role;
END $f$;

-- A membership already held, or one not held taken away, is no news to tell.
CREATE OR REPLACE FUNCTION vadu_roles.set_member(p_user text, p_group text, p_add boolean) RETURNS void
LANGUAGE plpgsql SECURITY DEFINER SET search_path = vadu_roles, pg_temp SET client_min_messages = error AS $f$
BEGIN
    PERFORM require_admin();
    PERFORM known(p_user, false);
    PERFORM known(p_group, true);
    PERFORM vadu_keeper.set_member(p_user, p_group, p_add);
END $f$;

-- False when the cellar has no such table (its own tables, such as the version's,
-- are none of the accounts'): nothing done.
CREATE OR REPLACE FUNCTION vadu_roles.set_rights(p_role text, p_table text, p_privileges text[]) RETURNS boolean
LANGUAGE plpgsql SECURITY DEFINER SET search_path = vadu_roles, pg_temp AS $f$
DECLARE
    c cellar;
    table_owner text;
BEGIN
    PERFORM require_admin();
    SELECT * INTO STRICT c FROM cellar;
    PERFORM known(p_role, NULL);
    IF p_privileges IS NULL
       OR NOT p_privileges <@ ARRAY['SELECT', 'INSERT', 'UPDATE', 'DELETE', 'TRUNCATE', 'REFERENCES'] THEN
        RAISE EXCEPTION 'Not rights on a table: %.', p_privileges USING ERRCODE = '22023';
    END IF;
    SELECT pg_get_userbyid(t.relowner) INTO table_owner FROM pg_class t JOIN pg_namespace n ON n.oid = t.relnamespace
     WHERE n.nspname = c.data_schema AND t.relname = p_table AND t.relkind IN ('r', 'p')
       AND t.relname NOT LIKE 'vadu\_%';
    IF table_owner IS NULL THEN
        RETURN false;
    END IF;
    IF table_owner <> current_user THEN
        RAISE EXCEPTION 'The table "%" is not the cellar owner''s.', p_table USING ERRCODE = '42501';
    END IF;
    EXECUTE format('REVOKE ALL ON TABLE %I.%I FROM %I', c.data_schema, p_table, p_role);
    IF cardinality(p_privileges) > 0 THEN
        EXECUTE format('GRANT %s ON TABLE %I.%I TO %I', array_to_string(p_privileges, ', '), c.data_schema,
                       p_table, p_role);
    END IF;
    RETURN true;
END $f$;

-- The administrators are the accounts that may run the functions of admin_functions().
CREATE OR REPLACE FUNCTION vadu_roles.set_admin(p_role text, p_admin boolean) RETURNS void
LANGUAGE plpgsql SECURITY DEFINER SET search_path = vadu_roles, pg_temp AS $f$
DECLARE
    c cellar;
    f regprocedure;
BEGIN
    PERFORM require_admin();
    SELECT * INTO STRICT c FROM cellar;
    PERFORM known(p_role, NULL);
    IF NOT p_admin AND p_role = c.admins_role THEN
        RAISE EXCEPTION 'The group of the administrators stays one.' USING ERRCODE = '42501';
    END IF;
    UPDATE account SET admin = p_admin WHERE role = p_role;
    FOREACH f IN ARRAY admin_functions() LOOP
        IF p_admin THEN
            EXECUTE format('GRANT EXECUTE ON FUNCTION %s TO %I', f, p_role);
        ELSE
            EXECUTE format('REVOKE EXECUTE ON FUNCTION %s FROM %I', f, p_role);
        END IF;
    END LOOP;
END $f$;

CREATE OR REPLACE FUNCTION vadu_roles.set_password(p_role text, p_verifier text) RETURNS void
LANGUAGE plpgsql SECURITY DEFINER SET search_path = vadu_roles, pg_temp AS $f$
BEGIN
    PERFORM require_admin();
    PERFORM known(p_role, false);
    PERFORM check_verifier(p_verifier);
    PERFORM vadu_keeper.set_password(p_role, p_verifier);
END $f$;

-- The functions the administrators may run.
CREATE OR REPLACE FUNCTION vadu_roles.admin_functions() RETURNS regprocedure[]
LANGUAGE sql STABLE SET search_path = vadu_roles, pg_temp AS $f$
    SELECT ARRAY['vadu_roles.create_account(text,text,boolean,text)', 'vadu_roles.drop_account(text)',
                 'vadu_roles.set_member(text,text,boolean)', 'vadu_roles.set_rights(text,text,text[])',
                 'vadu_roles.set_admin(text,boolean)', 'vadu_roles.set_password(text,text)']::regprocedure[]
$f$;

-- Runs as the caller: a user changes his own password, as the server lets any role do.
CREATE OR REPLACE FUNCTION vadu_roles.own_password(p_verifier text) RETURNS void
LANGUAGE plpgsql SECURITY INVOKER SET search_path = vadu_roles, pg_temp AS $f$
BEGIN
    PERFORM check_verifier(p_verifier);
    IF p_verifier IS NULL THEN
        EXECUTE format('ALTER ROLE %I PASSWORD NULL', current_user);
    ELSE
        EXECUTE format('ALTER ROLE %I PASSWORD %L', current_user, p_verifier);
    END IF;
END $f$;

REVOKE ALL ON ALL FUNCTIONS IN SCHEMA vadu_roles FROM PUBLIC;
GRANT EXECUTE ON FUNCTION vadu_roles.is_admin(), vadu_roles.check_verifier(text), vadu_roles.own_password(text)
    TO PUBLIC;
GRANT USAGE ON SCHEMA vadu_roles TO PUBLIC;
GRANT SELECT ON vadu_roles.cellar, vadu_roles.account, vadu_roles.record TO PUBLIC;
DO $d$ BEGIN
    EXECUTE format('REVOKE CONNECT ON DATABASE %I FROM PUBLIC', current_database());
END $d$;
)SQL";

// The owner of the database needs no right to create roles, which would reach
// every role of the server: taken from him, and said so first, once the
// server's keeper makes the accounts. An owner who keeps them himself keeps it.
void ownerMakesNoRoles(Connection& cnx)
{
    // Whoever holds the keeper's functions needs the right to create roles. Where that is the
    // owner, taking it from him would stop every later change of an account.
    if (KeeperOf(cnx) != KeeperKind::Server)
        return;
    // Gives a row only for an owner who has the right and is no superuser. Once the right is gone
    // the query finds nobody, so running this again adds no second record.
    const QVariant owner = cnx.Scalar(
        QStringLiteral("SELECT r.rolname FROM pg_database d JOIN pg_roles r ON r.oid = d.datdba "
                       "WHERE d.datname = current_database() AND r.rolcreaterole AND NOT r.rolsuper"));
    if (!owner.isValid())
        return;
    cnx.Execute(QStringLiteral("INSERT INTO vadu_roles.record(what) VALUES ($1)"),
                {QStringLiteral("The owner of the database, %1, could create and change every role of the "
                                "server: that right taken from him, as the server's keeper makes the "
                                "cellar's accounts.")
                     .arg(owner.toString())});
    // ALTER ROLE takes no bound parameters, so the server's format() builds the statement with the
    // name quoted, and the text it returns is run.
    cnx.ExecuteScript(
        cnx.Scalar(QStringLiteral("SELECT format('ALTER ROLE %I NOCREATEROLE', $1::text)"), {owner}).toString());
}

}  // namespace

// The start of the name of each of a cellar's roles. Database cave gives "cave."; a name that is
// empty, longer than 31 bytes or has a dot in it gives a dot, 16 hex digits and a dot, 18 bytes in
// all.
QString RolePrefix(const QString& database)
{
    const QByteArray bytes = database.toUtf8();
    // Names with a dot are excluded so that no prefix begins with another: taken as it is, "a.b"
    // would give "a.b.", and its roles would also match the "a." of database a. An empty name
    // would give ".", the start of every hashed prefix.
    if (!database.isEmpty() && !database.contains(u'.') && bytes.size() <= kPlainPrefixBytes)
        return database + u'.';
    return u'.' + digest(bytes, 16) + u'.';
}

// The role that stands for an account. It is computed from the folded name, so spellings that fold
// alike lead to the same role; nothing here asks whether that role exists.
QString RoleName(const QString& prefix, const QString& account)
{
    const QString name = FoldedAccountName(account);
    // The prefix takes its share of the 63 bytes: "cave." leaves 58. The longest plain prefix, 32
    // bytes with its dot, still leaves 31.
    const int room = kNameBytes - int(prefix.toUtf8().size());
    if (name.toUtf8().size() <= room)
        return prefix + name;
    // A name too long is cut and given a tail of 9 bytes, a tilde and 8 hex digits. The digest
    // covers the whole name, so two long names with the same start stay apart. With 58 bytes of
    // room, 49 are kept of the name, and 5 + 49 + 9 makes 63.
    const QString tail = u'~' + digest(name.toUtf8(), 8);
    return prefix + withinBytes(name, room - int(tail.size())) + tail;
}

// Lists the server's roles that start with the prefix, and among them those in use. A role in use
// is in both lists, so a caller about to remove roles looks at inUse first.
RolesOfPrefix ExistingRoles(Connection& cnx, const QString& prefix)
{
    RolesOfPrefix roles;
    // Tied to roles not named as the cellar's, however deep, where the
    // keeper's functions tell it; a database not yet prepared is refused
    // later, for want of them.
    const bool keeper =
        cnx.Scalar(QStringLiteral("SELECT to_regprocedure('vadu_keeper.tied_elsewhere(text)') IS NOT NULL")).toBool();
    // In use means the session's own role, a superuser, or a role that pg_shdepend ties to an
    // object or a grant in some database. The keeper's test is put into the text only where the
    // function exists, since a query naming a missing one fails as a whole. starts_with is used
    // because a prefix may contain _ or %, which LIKE would read as wildcards.
    const Result r = cnx.Execute(
        QStringLiteral("SELECT r.rolname, r.rolname = current_user OR r.rolsuper OR EXISTS (SELECT 1 FROM "
                       "pg_shdepend d WHERE d.refclassid = 'pg_authid'::regclass AND d.refobjid = r.oid) %1"
                       "FROM pg_roles r WHERE starts_with(r.rolname, $1) ORDER BY 1")
            .arg(keeper ? QStringLiteral("OR vadu_keeper.tied_elsewhere(r.rolname::text) ") : QString()),
        {prefix});
    for (const QVariantList& l : r.rows) {
        roles.all << l[0].toString();
        if (l[1].toBool())
            roles.inUse << l[0].toString();
    }
    return roles;
}

// Sets up the accounts of a cellar, or completes them when run again: the cellar row, the built-in
// groups and the first administrator are created only where they are missing. The order matters,
// since each step relies on what the one before it made.
void InstallRoles(Connection& cnx, const QString& firstAdmin, const QString& password)
{
    if (FoldedAccountName(firstAdmin).trimmed().isEmpty())
        raise(vb::ErrInvalidCall, QStringLiteral("A user or group needs a name."));
    // One transaction for everything: PostgreSQL creates and drops roles transactionally, so a
    // refusal at a late step also takes back the schema, the roles and the removals before it.
    RunInTransaction(cnx, [&] {
        // The owner has to run this, because the SECURITY DEFINER functions act as whoever creates
        // them, and set_rights refuses a table that is not that user's. current_schema() is kept
        // as the schema of the cellar's tables, so the search path in force here decides where
        // rights are later set.
        const Result who = cnx.Execute(
            QStringLiteral("SELECT pg_get_userbyid(d.datdba) = current_user, current_database(), current_schema() "
                           "FROM pg_database d WHERE d.datname = current_database()"));
        if (who.rows.empty() || !who.rows[0][0].toBool())
            raise(vb::ErrDbPermission,
                  QStringLiteral("The accounts of a cellar are made by the owner of its database."));
        // Before the script's functions are called: they create, join and drop roles through
        // vadu_keeper, and the removal of leftover roles below uses it directly.
        RequireKeeper(cnx);
        const QString prefix = RolePrefix(who.rows[0][1].toString());
        // Installed again, what is there already is kept without a word.
        cnx.ExecuteScript(QStringLiteral("SET LOCAL client_min_messages = warning"));
        // Can be run again on a living cellar: tables are created only if missing, and replacing a
        // function keeps the rights already granted on it, so administrators do not lose theirs.
        cnx.ExecuteScript(QString::fromUtf8(kScript));
        // No cellar row means a first installation. Only then are roles with the prefix leftovers
        // to be judged; afterwards they are the cellar's own accounts and must not be removed.
        if (!cnx.Scalar(QStringLiteral("SELECT count(*) FROM vadu_roles.cellar")).toLongLong()) {
            const RolesOfPrefix restants = ExistingRoles(cnx, prefix);
            // Checked before any role is removed; one role in use stops the whole installation.
            if (!restants.inUse.isEmpty())
                raise(vb::ErrDbPermission,
                      QStringLiteral("Roles named as this cellar's are in use elsewhere on the server: %1.")
                          .arg(restants.inUse.join(QStringLiteral(", "))));
            // Nothing tells them from a role somebody else made tied to
            // nothing: each is recorded as it goes.
            for (const QString& role : restants.all) {
                cnx.Execute(QStringLiteral("INSERT INTO vadu_roles.record(what) VALUES ($1)"),
                            {QStringLiteral("The role %1, named as this cellar's and tied to nothing, taken for "
                                            "one an earlier database of this name left: removed.")
                                 .arg(role)});
                cnx.Execute(QStringLiteral("SELECT vadu_keeper.drop_role($1)"), {role});
            }
            // Has to be there before Roles is constructed, which raises without it, and before
            // create_account, which reads it as exactly one row. Names are later built from the
            // prefix stored here, not from the database's current name.
            cnx.Execute(
                QStringLiteral("INSERT INTO vadu_roles.cellar(prefix, data_schema, admins_role, users_role) "
                               "VALUES ($1, $2, $3, $4)"),
                {prefix, who.rows[0][2].toString(), RoleName(prefix, QString::fromLatin1(kAdminsGroup)),
                 RoleName(prefix, QString::fromLatin1(kUsersGroup))});
        }
        Roles roles(cnx);
        // The groups come before the first user, because create_account joins each new user to the
        // users' group.
        for (const char* group : {kAdminsGroup, kUsersGroup}) {
            const QString name = QString::fromLatin1(group);
            if (!roles.GroupExists(name)) {
                roles.CreateGroup(name);
                // create_account leaves builtin false. The flag set here makes drop_account refuse
                // the group on the server as well.
                cnx.Execute(QStringLiteral("UPDATE vadu_roles.account SET builtin = true WHERE role = $1"),
                            {roles.RoleOf(name)});
            }
        }
        // Run at each installation, not just the first: it sets the flag and grants the
        // administrators' functions to the group, and repeating it changes nothing.
        cnx.Execute(QStringLiteral("SELECT vadu_roles.set_admin($1, true)"),
                    {roles.RoleOf(QString::fromLatin1(kAdminsGroup))});
        // A user already there is left alone: the password given is not applied to him, nor is he
        // put into the administrators' group.
        if (!roles.UserExists(firstAdmin)) {
            roles.CreateUser(firstAdmin, password);
            roles.AddMember(firstAdmin, QString::fromLatin1(kAdminsGroup));
        }
        // Every user of the cellar reads which version its tables are at.
        cnx.ExecuteScript(
            QStringLiteral("DO $d$ BEGIN IF to_regclass(format('%I.%I', current_schema(), '%1')) "
                           "IS NOT NULL THEN EXECUTE format('GRANT SELECT ON %I.%I TO PUBLIC', "
                           "current_schema(), '%1'); END IF; END $d$")
                .arg(QLatin1String(kVersionTable)));
        roles.GrantAdminsFullRights(Tables(cnx));
        // Comes last, after the accounts are made, and in the same transaction: if anything before
        // fails, the owner keeps his right.
        ownerMakesNoRoles(cnx);
    });
}

// Brings the schema of an existing cellar up to the current script and, once, moves the
// administration from function rights to the admin column. A database without accounts is left
// untouched.
void UpgradeRoles(Connection& cnx)
{
    if (!cnx.Scalar(QStringLiteral("SELECT to_regclass('vadu_roles.cellar') IS NOT NULL")).toBool())
        return;
    RunInTransaction(cnx, [&] {
        // Asked before the script runs, because the script adds the column itself; asked
        // afterwards, the answer would be yes for every cellar and no account would be carried
        // over.
        const bool flagged =
            cnx.Scalar(QStringLiteral(
                           "SELECT EXISTS (SELECT 1 FROM pg_attribute WHERE attrelid = "
                           "'vadu_roles.account'::regclass AND attname = 'admin' AND NOT attisdropped)"))
                .toBool();
        cnx.ExecuteScript(QStringLiteral("SET LOCAL client_min_messages = warning"));
        cnx.ExecuteScript(QString::fromUtf8(kScript));
        // The column was there already, so the accounts hold their flags and the refreshed script
        // is all that was needed.
        if (flagged)
            return;
        // Accounts made before: the administration was the right to run the
        // functions. The group every account belongs to got it only from a
        // level applied unchanged: taken back, and said so first.
        const QString held =
            QStringLiteral(
                "EXISTS (SELECT 1 FROM pg_roles r, pg_proc p CROSS JOIN LATERAL aclexplode(p.proacl) x "
                "WHERE r.rolname = a.role AND p.oid = '%1'::regprocedure AND x.grantee = r.oid "
                "AND x.privilege_type = 'EXECUTE')")
                .arg(kAdminMark);
        // Marks the administrators' group, and any other account that was granted the right to run
        // create_account. The users' group is left out even if it held that right, or every user
        // would become an administrator.
        cnx.ExecuteScript(
            QStringLiteral("UPDATE vadu_roles.account a SET admin = true FROM vadu_roles.cellar c "
                           "WHERE a.role = c.admins_role OR (a.role <> c.users_role AND %1)")
                .arg(held));
        // Gives one row at most, as there is one cellar row and a role is unique among the
        // accounts; no row when the users' group never had the right.
        const Result users = cnx.Execute(
            QStringLiteral("SELECT a.role, a.name FROM vadu_roles.account a JOIN vadu_roles.cellar c "
                           "ON a.role = c.users_role WHERE %1")
                .arg(held));
        for (const QVariantList& row : users.rows) {
            cnx.Execute(QStringLiteral("INSERT INTO vadu_roles.record(what) VALUES ($1)"),
                        {QStringLiteral("The group \"%1\", which every account belongs to, held the "
                                        "administration of the cellar: taken back.")
                             .arg(row.value(1).toString())});
            // The flag of this group was not set above, so what counts here is the other half of
            // set_admin: it revokes the right to run each of the administrators' functions.
            cnx.Execute(QStringLiteral("SELECT vadu_roles.set_admin($1, false)"), {row.value(0)});
        }
    });
}

// Refreshes the script of a cellar that has accounts and puts the keeper's limit on their
// connections. The script adds the admin column here too, after which UpgradeRoles takes the
// accounts as carried over; a cellar still without that column must therefore go through
// UpgradeRoles first.
void KeepAccounts(Connection& cnx)
{
    RunInTransaction(cnx, [&] {
        // Done before the question about accounts, so a database without any gets it as well.
        InstallSaveTokens(cnx);
        if (!cnx.Scalar(QStringLiteral("SELECT to_regclass('vadu_roles.cellar') IS NOT NULL")).toBool())
            return;
        // Refuses before anything of the accounts is touched: limit_role and connection_limit,
        // used below, belong to the keeper.
        RequireKeeper(cnx);
        cnx.ExecuteScript(QStringLiteral("SET LOCAL client_min_messages = warning"));
        cnx.ExecuteScript(QString::fromUtf8(kScript));
        QStringList limited;
        // The join leaves out an account whose role is no longer on the server, as there is
        // nothing to limit.
        const Result accounts = cnx.Execute(
            QStringLiteral("SELECT a.role, a.name FROM vadu_roles.account a JOIN pg_roles r ON r.rolname = a.role "
                           "ORDER BY a.id"));
        for (const QVariantList& a : accounts.rows) {
            // The answer is read as the limit the role had before, or null when nothing changed.
            // Only changed roles are listed, a negative limit worded as "no limit", and with an
            // empty list no record is written, so repeated runs do not pile up entries.
            const QVariant was = cnx.Scalar(QStringLiteral("SELECT vadu_keeper.limit_role($1)"), {a.value(0)});
            if (!was.isNull())
                limited << QStringLiteral("\"%1\" (%2)").arg(
                    a.value(1).toString(), was.toInt() < 0 ? QStringLiteral("no limit") : was.toString());
        }
        if (!limited.isEmpty())
            cnx.Execute(QStringLiteral("INSERT INTO vadu_roles.record(what) VALUES ($1)"),
                        {QStringLiteral("The connections each user may hold at once limited to %1, and a group's "
                                        "to none, for: %2.")
                             .arg(cnx.Scalar(QStringLiteral("SELECT vadu_keeper.connection_limit()")).toInt())
                             .arg(limited.join(QStringLiteral(", ")))});
        ownerMakesNoRoles(cnx);
    });
}

Rights SessionRights::On(const QString& table) const
{
    // The map is keyed by the server's own table names, hence the conversion. A table that is not
    // in it, such as one that does not exist, gives no rights.
    return tables.value(ServerName(table), adRightNone);
}

// Reads at one go what the logged-in user may do: whether he is the owner, whether there are
// accounts, whether he administers them, and his level on each table. Without accounts the tables
// of the current schema are looked at instead.
SessionRights RightsOfSession(Connection& cnx)
{
    SessionRights s;
    // Owner here means a superuser or a role that has the owner's privileges without SET ROLE
    // (USAGE), a member by inheritance included. to_regclass gives null for a missing table where
    // a direct reference would fail.
    const Result who = cnx.Execute(
        QStringLiteral("SELECT to_regclass('vadu_roles.cellar') IS NOT NULL, "
                       "r.rolsuper OR pg_has_role(current_user, d.datdba, 'USAGE'), current_schema() "
                       "FROM pg_roles r, pg_database d "
                       "WHERE r.rolname = current_user AND d.datname = current_database()"));
    if (who.rows.empty())
        return s;
    s.owner = who.rows[0][1].toBool();
    QString schema = who.rows[0][2].toString();
    if (who.rows[0][0].toBool()) {
        // A separate query, because naming vadu_roles.cellar in the first would fail on a database
        // without it. The script grants PUBLIC the reading of this table and the running of
        // is_admin, so any login can ask. A table without its row counts as no accounts.
        const Result cellar =
            cnx.Execute(QStringLiteral("SELECT data_schema, vadu_roles.is_admin() FROM vadu_roles.cellar"));
        s.accounts = !cellar.rows.empty();
        if (s.accounts) {
            schema = cellar.rows[0][0].toString();
            s.admin = cellar.rows[0][1].toBool();
        }
    }
    // has_table_privilege without a role asks for the current user and counts what he has through
    // groups, PUBLIC or ownership. concat_ws skips the nulls of privileges not held. Tables named
    // vadu_ are left out, as set_rights leaves them out; the underscore is escaped because LIKE
    // would take it for any character.
    const Result tables = cnx.Execute(
        QStringLiteral("SELECT c.relname, concat_ws(',', "
                       "CASE WHEN has_table_privilege(c.oid, 'SELECT') THEN 'SELECT' END, "
                       "CASE WHEN has_table_privilege(c.oid, 'INSERT') THEN 'INSERT' END, "
                       "CASE WHEN has_table_privilege(c.oid, 'UPDATE') THEN 'UPDATE' END, "
                       "CASE WHEN has_table_privilege(c.oid, 'DELETE') THEN 'DELETE' END, "
                       "CASE WHEN has_table_privilege(c.oid, 'TRUNCATE') THEN 'TRUNCATE' END, "
                       "CASE WHEN has_table_privilege(c.oid, 'REFERENCES') THEN 'REFERENCES' END) "
                       "FROM pg_class c JOIN pg_namespace n ON n.oid = c.relnamespace "
                       "WHERE n.nspname = $1 AND c.relkind IN ('r', 'p') AND c.relname NOT LIKE 'vadu\\_%'"),
        {schema});
    // The administration applies to the account, so it colours the level of every table: an
    // administrator with SELECT alone shows as kAdminLevel.
    for (const QVariantList& row : tables.rows)
        s.tables.insert(row.value(0).toString(), rightsOf(row.value(1).toString(), s.admin));
    return s;
}

// Keeps a reference to the connection, not a copy, so cnx has to outlive this object.
Roles::Roles(Connection& cnx) : Roles([&cnx]() -> Connection& { return cnx; }) {}

// Takes a function instead of a connection, so that the caller decides at each call which
// connection is used. Construction already asks the server, and raises when there are no accounts.
Roles::Roles(std::function<Connection&()> cnx) : m_cnx(std::move(cnx))
{
    // this-> is needed: the parameter of the same name hides the member function and has just been
    // moved from.
    const Result r = this->cnx().Execute(
        QStringLiteral("SELECT prefix, data_schema, admins_role, users_role FROM vadu_roles.cellar"));
    if (r.rows.empty())
        raise(vb::ErrDbUnspecified, QStringLiteral("The cellar on the server holds no accounts."));
    // Read once and kept: a change to the cellar row is seen only by a Roles constructed
    // afterwards.
    m_prefix = r.rows[0][0].toString();
    m_schema = r.rows[0][1].toString();
    m_admins = r.rows[0][2].toString();
    m_users = r.rows[0][3].toString();
}

Roles::~Roles() = default;

// Only computes the name; require() is the variant that also checks the account exists.
QString Roles::RoleOf(const QString& account) const
{
    return RoleName(m_prefix, account);
}

QString Roles::Where() const
{
    // No connection open: nowhere.
    pg_conn* c = nullptr;
    // Obtaining the connection may raise; that is turned into an empty answer, so the question can
    // be asked without a connection.
    try {
        c = cnx().Handle();
    } catch (const vb::Error&) {
    }
    if (!c)
        return {};
    return QStringLiteral("postgresql://%1:%2/%3")
        .arg(QString::fromUtf8(PQhost(c)), QString::fromUtf8(PQport(c)), QString::fromUtf8(PQdb(c)));
}

bool Roles::exists(const QString& name, Kind kind) const
{
    // For Any the parameter is null, and the query's IS NULL test then lets users and groups
    // through alike.
    const QVariant g = kind == Kind::Any ? QVariant() : flag(kind == Kind::Group);
    // An account exists when both its catalogue row and its role are there; a row whose role was
    // dropped directly on the server counts as absent. The comparison is by role, so a name is
    // found in any spelling that folds to it.
    return cnx()
        .Scalar(
            QStringLiteral("SELECT EXISTS (SELECT 1 FROM vadu_roles.account a JOIN pg_roles r ON r.rolname = "
                           "a.role WHERE a.role = $1 AND ($2::boolean IS NULL OR a.is_group = $2::boolean))"),
            {RoleOf(name), g})
        .toBool();
}

// Returns the role of an existing account of that kind, or raises; a group's name asked for as a
// user is unknown. Callers can pass the result straight to a statement.
QString Roles::require(const QString& name, Kind kind) const
{
    if (exists(name, kind))
        return RoleOf(name);
    const QString what = kind == Kind::User    ? QStringLiteral("user")
                         : kind == Kind::Group ? QStringLiteral("group")
                                               : QStringLiteral("user or group");
    raise(vb::ErrDbUnspecified, QStringLiteral("Unknown %1: \"%2\".").arg(what, name));
}

QStringList Roles::names(const QString& sql, const QString& role) const
{
    QStringList out;
    // A null role means the query has no $1. A parameter is bound only when one is given, since
    // the server refuses a count that does not match the statement.
    for (const QVariantList& row :
         cnx().Execute(sql, role.isNull() ? QVariantList() : QVariantList{role}).rows)
        out << row.value(0).toString();
    return out;
}

// Tests a password by logging in with it on a second connection, because the server alone can
// judge it. Returns quietly on success and raises otherwise; the session's own connection is only
// read for its settings.
void Roles::Authenticate(const QString& user, const QString& password) const
{
    // The same words for an unknown user and a wrong password, so the answer does not tell which
    // names exist.
    const auto refuse = [] {
        raise(vb::ErrDbAuthentication, QStringLiteral("Not a valid account name or password."));
    };
    if (!exists(user, Kind::User))
        refuse();
    // The same server and database, as that user with that password.
    PQconninfoOption* options = PQconninfo(cnx().Handle());
    if (!options)
        refuse();
    // These two own the bytes that the values vector points to, and so must live until
    // ConnectWithin is done.
    const QByteArray role = RoleOf(user).toUtf8();
    const QByteArray secret = password.toUtf8();
    std::vector<const char*> keys;
    std::vector<const char*> values;
    // Takes over the settings of the current connection that have a value, such as host, port and
    // sslmode, but not the identity. The user and password files are left out here because
    // replacements are appended below.
    for (PQconninfoOption* o = options; o->keyword; ++o) {
        const QByteArray key(o->keyword);
        if (key == "user" || key == "password" || key == "passfile" || !o->val)
            continue;
        keys.push_back(o->keyword);
        values.push_back(o->val);
    }
    keys.push_back("user");
    values.push_back(role.constData());
    keys.push_back("password");
    values.push_back(secret.constData());
    // No password file stands in for the one given (an empty one included).
    keys.push_back("passfile");
    values.push_back("/nonexistent/vadu/pgpass");
    bool late = false;
    PGconn* trial = ConnectWithin(keys, values, kConnectMs, &late);
    // Not earlier: the keys and values copied from the list are pointers into it.
    PQconninfoFree(options);
    const bool ok = trial && !late && PQstatus(trial) == CONNECTION_OK;
    if (trial)
        PQfinish(trial);
    // A timeout says nothing about the password, so it is raised as a lost connection before the
    // general refusal is reached.
    if (late)
        throw Error(ErrorKind::ConnectionLost, QStringLiteral("08001"),
                    QStringLiteral("The server did not answer within %1 s.").arg(kConnectMs / 1000));
    if (!ok)
        refuse();
}

QStringList Roles::Users() const
{
    // Ordered by id, which the server hands out at creation, so accounts come in the order they
    // were made. Accounts whose role is gone are left out, as in exists().
    return names(
        QStringLiteral("SELECT a.name FROM vadu_roles.account a JOIN pg_roles r ON r.rolname = a.role "
                       "WHERE NOT a.is_group ORDER BY a.id"));
}

QStringList Roles::Groups() const
{
    return names(
        QStringLiteral("SELECT a.name FROM vadu_roles.account a JOIN pg_roles r ON r.rolname = a.role "
                       "WHERE a.is_group ORDER BY a.id"));
}

bool Roles::UserExists(const QString& name) const
{
    return exists(name, Kind::User);
}

bool Roles::GroupExists(const QString& name) const
{
    return exists(name, Kind::Group);
}

// Creates the role and its catalogue row in one server call, which also lets the user connect and
// joins him to the users' group. Only the verifier of the password is sent.
void Roles::CreateUser(const QString& name, const QString& password)
{
    if (FoldedAccountName(name).trimmed().isEmpty())
        raise(vb::ErrInvalidCall, QStringLiteral("A user or group needs a name."));
    // Any kind, because users and groups share one set of role names: a user cannot take the
    // folded name of a group.
    if (exists(name, Kind::Any))
        raise(vb::ErrDbIntegrity,
              QStringLiteral("The name \"%1\" is already used by a user or group.").arg(name));
    const QString role = RoleOf(name);
    // Caught by reference and rethrown with a bare throw, so the fault and values set below travel
    // with the same error.
    try {
        cnx().Execute(QStringLiteral("SELECT vadu_roles.create_account($1, $2, false, $3)"),
                      {role, name, verifierOf(cnx(), role, password)});
    } catch (Error& e) {
        // The number allowed, read after the refusal unless it failed the caller's transaction.
        if (e.sqlState != QLatin1String(kAccountsAllowedState))
            throw;
        e.fault = int(Fault::AccountsFull);
        // Inside a caller's transaction the refusal has aborted it, and the server would reject
        // further queries; the values then stay empty. Otherwise they hold the number allowed,
        // followed by the owner's name where he keeps the accounts himself.
        if (!cnx().InTransaction()) {
            e.values = {QString::number(AccountsAllowed(cnx()))};
            if (KeeperOf(cnx()) == KeeperKind::Owner)
                e.values << cnx()
                                .Scalar(QStringLiteral("SELECT pg_get_userbyid(datdba) FROM pg_database "
                                                       "WHERE datname = current_database()"))
                                .toString();
        }
        throw;
    }
}

void Roles::CreateGroup(const QString& name)
{
    if (FoldedAccountName(name).trimmed().isEmpty())
        raise(vb::ErrInvalidCall, QStringLiteral("A user or group needs a name."));
    if (exists(name, Kind::Any))
        raise(vb::ErrDbIntegrity,
              QStringLiteral("The name \"%1\" is already used by a user or group.").arg(name));
    // A group has no password, hence NULL. For a group create_account neither grants the right to
    // connect nor adds a membership of the users' group.
    cnx().Execute(QStringLiteral("SELECT vadu_roles.create_account($1, $2, true, NULL)"),
                  {RoleOf(name), name});
}

void Roles::DeleteUser(const QString& name)
{
    // The account is looked up as a user first, so a group's name or an unknown one is reported as
    // such and not deleted.
    const QString role = require(name, Kind::User);
    // Refused here by name; drop_account refuses again by the builtin flag, whatever program calls
    // it.
    if (IsBuiltInAccount(name))
        raise(vb::ErrDbPermission, QStringLiteral("The user \"%1\" cannot be deleted.").arg(name));
    cnx().Execute(QStringLiteral("SELECT vadu_roles.drop_account($1)"), {role});
}

void Roles::DeleteGroup(const QString& name)
{
    const QString role = require(name, Kind::Group);
    if (IsBuiltInAccount(name))
        raise(vb::ErrDbPermission, QStringLiteral("The group \"%1\" cannot be deleted.").arg(name));
    cnx().Execute(QStringLiteral("SELECT vadu_roles.drop_account($1)"), {role});
}

void Roles::AddMember(const QString& user, const QString& group)
{
    // Both names are resolved before the call, so an unknown user or group raises on this side. On
    // the server set_member checks again that the first is a user and the second a group of this
    // cellar.
    cnx().Execute(QStringLiteral("SELECT vadu_roles.set_member($1, $2, true)"),
                  {require(user, Kind::User), require(group, Kind::Group)});
}

void Roles::RemoveMember(const QString& user, const QString& group)
{
    cnx().Execute(QStringLiteral("SELECT vadu_roles.set_member($1, $2, false)"),
                  {require(user, Kind::User), require(group, Kind::Group)});
}

QStringList Roles::GroupsOf(const QString& user) const
{
    // Direct memberships only, from pg_auth_members. The join with the accounts leaves out any
    // group of the server that is not the cellar's.
    return names(
        QStringLiteral("SELECT g.name FROM vadu_roles.account g JOIN pg_roles gr ON gr.rolname = g.role "
                       "JOIN pg_auth_members m ON m.roleid = gr.oid JOIN pg_roles ur ON ur.oid = m.member "
                       "WHERE ur.rolname = $1 AND g.is_group ORDER BY g.id"),
        require(user, Kind::User));
}

QStringList Roles::UsersOf(const QString& group) const
{
    // The mirror of GroupsOf: it fixes the group and lists its direct members that are users,
    // leaving out member roles that are groups.
    return names(
        QStringLiteral("SELECT u.name FROM vadu_roles.account u JOIN pg_roles ur ON ur.rolname = u.role "
                       "JOIN pg_auth_members m ON m.member = ur.oid JOIN pg_roles gr ON gr.oid = m.roleid "
                       "WHERE gr.rolname = $1 AND NOT u.is_group ORDER BY u.id"),
        require(group, Kind::Group));
}

void Roles::ChangePassword(const QString& user, const QString& oldPassword, const QString& newPassword)
{
    // The old password is demanded whoever asks, administrators included. It also raises for an
    // unknown user, which is why RoleOf below needs no further check.
    Authenticate(user, oldPassword);
    const QString role = RoleOf(user);
    const QVariant verifier = verifierOf(cnx(), role, newPassword);
    // Someone changing his own password goes through own_password, which runs as the caller and
    // asks for no administration. For anybody else set_password is used, and that one refuses
    // callers who are not administrators. An empty new password sends NULL and so removes the
    // password.
    if (cnx().Scalar(QStringLiteral("SELECT current_user = $1"), {role}).toBool())
        cnx().Execute(QStringLiteral("SELECT vadu_roles.own_password($1)"), {verifier});
    else
        cnx().Execute(QStringLiteral("SELECT vadu_roles.set_password($1, $2)"), {role, verifier});
}

// The rights given to this account itself, as a permissions window edits them: grants reaching it
// through a group are not shown. EffectiveRights answers what a user can really do.
Rights Roles::GetPermissions(const QString& account, const QString& object, ObjectType) const
{
    // aclexplode splits the table's access list into one row per privilege, and those naming this
    // role are joined with commas. A table that is missing or has no list gives null, read as no
    // privileges; an administrator then still shows as kAdminLevel.
    const Result r = cnx().Execute(
        QStringLiteral(
            "SELECT (SELECT string_agg(a.privilege_type, ',') FROM pg_class c "
            "JOIN pg_namespace n ON n.oid = c.relnamespace CROSS JOIN LATERAL aclexplode(c.relacl) a "
            "WHERE n.nspname = $2 AND c.relname = $3 AND a.grantee = r.oid), "
            "EXISTS (SELECT 1 FROM vadu_roles.account a WHERE a.role = r.rolname AND (a.admin OR a.role = "
            "$4)) "
            "FROM pg_roles r WHERE r.rolname = $1"),
        {require(account, Kind::Any), m_schema, ServerName(object), m_admins});
    if (r.rows.empty())
        return adRightNone;
    return rightsOf(r.rows[0][0].toString(), r.rows[0][1].toBool());
}

// Replaces an account's privileges on one table and settles its administration with them, both in
// one transaction. heldAdmin is what the account has now; takeAll says that every right was taken
// away.
void Roles::setRights(const QString& role, const QString& table, Rights now, bool heldAdmin, bool takeAll)
{
    RunInTransaction(cnx(), [&] {
        // set_rights revokes everything and then grants the list, so what is passed is the full
        // new state and not a difference. False means the cellar has no such table, and then the
        // administration is left as it was too.
        if (!cnx()
                 .Scalar(QStringLiteral("SELECT vadu_roles.set_rights($1, $2, $3::text[])"),
                         {role, table, textArray(privilegesOf(now))})
                 .toBool())
            return;
        // The administration is the account's, whatever the table: given by
        // the administration level, taken with every right.
        bool admin = heldAdmin;
        // A level between the two leaves the administration alone: an administrator set to the
        // write level keeps it, and reads back as write and administration together. The
        // administrators' group cannot lose it; set_admin would refuse that as well.
        if (isAdminLevel(now))
            admin = true;
        else if (takeAll && role != m_admins)
            admin = false;
        if (admin != heldAdmin)
            cnx().Execute(QStringLiteral("SELECT vadu_roles.set_admin($1, $2)"), {role, flag(admin)});
    });
}

void Roles::SetPermissions(const QString& account, const QString& object, ObjectType type,
                           AccessAction action, Rights rights)
{
    // Also raises for an unknown account, so RoleOf is enough for the rest of the method.
    const Rights held = GetPermissions(account, object, type);
    const Rights now = ApplyAccessAction(held, action, rights);
    // Asked of the catalogue, as the held rights cannot tell: the write level contains the
    // permission bits as well, and full rights read the same with or without the administration.
    const bool heldAdmin =
        cnx()
            .Scalar(QStringLiteral("SELECT EXISTS (SELECT 1 FROM vadu_roles.account WHERE role = $1 "
                                   "AND (admin OR role = $2))"),
                    {RoleOf(account), m_admins})
            .toBool();
    setRights(RoleOf(account), ServerName(object), now, heldAdmin, now == adRightNone);
}

// Gives the administrators' group full rights on those of the named tables where it has none yet.
// Names that are not tables of the cellar's schema match nothing and are passed over.
void Roles::GrantAdminsFullRights(const QStringList& objects)
{
    QStringList tables;
    for (const QString& o : objects)
        tables << ServerName(o);
    // Read first: a cellar whose administrators hold them all is not written.
    const Result missing = cnx().Execute(
        QStringLiteral(
            "SELECT c.relname FROM pg_class c JOIN pg_namespace n ON n.oid = c.relnamespace "
            "WHERE n.nspname = $1 AND c.relkind IN ('r', 'p') AND c.relname = ANY($2::text[]) "
            "AND NOT EXISTS (SELECT 1 FROM aclexplode(c.relacl) a JOIN pg_roles r ON r.oid = a.grantee "
            "WHERE r.rolname = $3) ORDER BY c.relname"),
        {m_schema, textArray(tables), m_admins});
    // Returning here lets a login that is no administrator pass when nothing is missing;
    // set_rights would refuse it.
    if (missing.rows.empty())
        return;
    // All the tables or none. set_rights is called directly because the group's administration is
    // not in question here.
    RunInTransaction(cnx(), [&] {
        for (const QVariantList& row : missing.rows)
            cnx().Execute(QStringLiteral("SELECT vadu_roles.set_rights($1, $2, $3::text[])"),
                          {m_admins, row.value(0).toString(), textArray(kFullPrivileges)});
    });
}

// What a user can do on a table in the end, grants through groups and PUBLIC included. A user
// without a grant of his own, in a group that has SELECT, gets the read level here, while
// GetPermissions gives none.
Rights Roles::EffectiveRights(const QString& user, const QString& object, ObjectType) const
{
    const QString role = require(user, Kind::User);
    // The administration is searched the same way, through any membership, direct or nested, in an
    // account that holds it.
    const Result r = cnx().Execute(
        QStringLiteral(
            "SELECT concat_ws(',', CASE WHEN has_table_privilege($1, c.oid, 'SELECT') THEN 'SELECT' END, "
            "CASE WHEN has_table_privilege($1, c.oid, 'INSERT') THEN 'INSERT' END, "
            "CASE WHEN has_table_privilege($1, c.oid, 'UPDATE') THEN 'UPDATE' END, "
            "CASE WHEN has_table_privilege($1, c.oid, 'DELETE') THEN 'DELETE' END, "
            "CASE WHEN has_table_privilege($1, c.oid, 'TRUNCATE') THEN 'TRUNCATE' END, "
            "CASE WHEN has_table_privilege($1, c.oid, 'REFERENCES') THEN 'REFERENCES' END), "
            "EXISTS (SELECT 1 FROM vadu_roles.account a JOIN pg_roles ar ON ar.rolname = a.role "
            "WHERE (a.admin OR a.role = $4) AND pg_has_role($1, ar.oid, 'MEMBER')) "
            "FROM pg_class c JOIN pg_namespace n ON n.oid = c.relnamespace "
            "WHERE n.nspname = $2 AND c.relname = $3 AND c.relkind IN ('r', 'p')"),
        {role, m_schema, ServerName(object), m_admins});
    // No row means there is no such table in the cellar's schema; views are not counted as tables
    // here.
    if (r.rows.empty())
        return adRightNone;
    return rightsOf(r.rows[0][0].toString(), r.rows[0][1].toBool());
}

}  // namespace adodb::pg
