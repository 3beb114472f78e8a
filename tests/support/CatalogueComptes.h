#pragma once
// What the server holds of a cellar's accounts, read as its superuser: its
// roles with their logins, passwords, powers and (with limits) connection
// limits, the memberships among them, the rights on the database, on its
// tables and on the accounts' functions, and the accounts' table. Two
// readings are equal when nothing of it changed.
#include "platform/adodb/pg/Connection.h"

namespace testsupport {

inline QString AccountsCatalog(adodb::pg::Connection& su, const QString& prefix, bool limits = true)
{
    return su
        .Scalar(QStringLiteral(
                    "SELECT concat_ws(E'\\n', "
                    "(SELECT string_agg(format('%s %s %s %s %s', rolname, rolcanlogin, "
                    "  md5(coalesce(rolpassword, '')), rolsuper OR rolcreaterole OR rolcreatedb OR rolreplication "
                    "  OR rolbypassrls, CASE WHEN $2 THEN rolconnlimit END), ',' ORDER BY rolname) "
                    " FROM pg_authid WHERE starts_with(rolname, $1)), "
                    "(SELECT string_agg(format('%s<%s', pg_get_userbyid(roleid), pg_get_userbyid(member)), "
                    "  ',' ORDER BY pg_get_userbyid(roleid), pg_get_userbyid(member)) FROM pg_auth_members "
                    " WHERE starts_with(pg_get_userbyid(member), $1) OR starts_with(pg_get_userbyid(roleid), $1)), "
                    "(SELECT datacl::text FROM pg_database WHERE datname = current_database()), "
                    "(SELECT string_agg(c.relname || coalesce(c.relacl::text, ''), ',' ORDER BY c.relname) "
                    " FROM pg_class c JOIN pg_namespace n ON n.oid = c.relnamespace "
                    " WHERE n.nspname IN (current_schema(), 'vadu_roles') AND c.relkind = 'r'), "
                    "(SELECT string_agg(p.oid::regprocedure::text || coalesce(p.proacl::text, ''), ',' "
                    "  ORDER BY p.oid::regprocedure::text) FROM pg_proc p JOIN pg_namespace n ON n.oid = p.pronamespace "
                    " WHERE n.nspname = 'vadu_roles'), "
                    "(SELECT string_agg(format('%s %s %s %s', role, name, is_group, admin), ',' ORDER BY id) "
                    " FROM vadu_roles.account))"),
                {prefix, limits ? QStringLiteral("true") : QStringLiteral("false")})
        .toString();
}

}  // namespace testsupport
