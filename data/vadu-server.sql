-- Prepares a database of a PostgreSQL server for a Vadu cellar with accounts.
-- The server's administrator runs it once in each cellar's database, after
-- making the database and before the cellar is copied there:
--
--   sudo -u postgres psql -v accounts=10 -d cave -f /usr/share/vadu/vadu-server.sql
--
-- It makes (once per server) the role vadu_keeper, which nobody logs in as
-- and nobody is a member of, the only role of the cellars that may create
-- roles; and, in the database, the functions through which the cellar makes
-- and changes its accounts. Each of them acts only on the roles named as this
-- database's cellar's (its name and a dot), and only the database's owner may
-- run them: so no login of one household, its owner included, can create a
-- role, take another role's rights or change its password. Each account that
-- logs in holds at most 4 connections at once, a group none, and the cellar
-- has at most as many accounts that log in as accounts=N says (10 when it was
-- never given): so the cellar's logins hold at most 4 x (N + 1) of the
-- server's connections, its owner's included. Run again, it renews the
-- functions and changes nothing else: the number set before stays unless
-- accounts=N is given again, and no account is taken away.
--
-- On a server that gives the household no superuser (a hosted one), the
-- owner of the database runs it himself, when he may create roles:
--
--   psql -v accounts=10 -d 'postgresql://lea@HOST/cave' -f /usr/share/vadu/vadu-server.sql
--
-- The same functions are then his, and run on his own right to create roles,
-- which he keeps: the cellar's administrators are held to the same checks,
-- but the owner himself may change the number of accounts. On PostgreSQL 15
-- his right reaches every role of the server but its superusers, and every
-- other role's that holds it reaches his: so he may do it only on a server
-- that holds nothing else, and the script refuses, naming what it found,
-- where a superuser prepared cellars (the role vadu_keeper), where any other
-- database is (his own other cellars' too), whoever owns it, or any other
-- role but the superusers and the built-in ones, whether it logs in or not.
-- His functions look again each time they change a role, and refuse as the
-- script does once somebody else has come. Run later by a superuser, it puts
-- the role vadu_keeper in his place, every account kept.
--
-- The database is closed at once to every login but its owner, the
-- superusers and the cellar's accounts; the sessions of others still
-- connected are ended where who runs it may (a superuser), named otherwise.

-- Stopped at the first error.
\set ON_ERROR_STOP on
-- First, on its own, so that a refusal further down leaves it done: the
-- settings the database's owner gives every session that opens it (ALTER
-- DATABASE ... SET), a superuser's too, that choose who runs, which code is
-- found, what is said or whether the session goes on, taken back.
BEGIN;
SET LOCAL SESSION AUTHORIZATION DEFAULT;
SET LOCAL ROLE NONE;
SET LOCAL standard_conforming_strings = on;
SET LOCAL search_path = pg_catalog, pg_temp;
SET LOCAL client_min_messages = notice;
SET LOCAL transaction_read_only = off;
SET LOCAL exit_on_error = off;
SET LOCAL statement_timeout = 0;
SET LOCAL idle_in_transaction_session_timeout = 0;
SET LOCAL lock_timeout = '5s';
-- Who keeps this session waiting for a table (and what depends on it) or
-- for the database's own row: named once the bounded wait is over.
CREATE OR REPLACE FUNCTION pg_temp.vadu_holders(p_table regclass) RETURNS text
LANGUAGE sql STABLE SET search_path = pg_catalog, pg_temp AS $f$
    SELECT coalesce(string_agg(DISTINCT quote_ident(a.usename::text), ', '), 'one that has ended since')
      FROM pg_stat_activity a
     WHERE a.pid <> pg_backend_pid()
       AND (a.pid IN (SELECT l.pid FROM pg_locks l
                       WHERE l.granted AND l.database = (SELECT oid FROM pg_database WHERE datname = current_database())
                         AND (l.relation = p_table
                              OR l.relation IN (SELECT r.ev_class FROM pg_depend d JOIN pg_rewrite r ON r.oid = d.objid
                                                 WHERE d.classid = 'pg_rewrite'::regclass AND d.refobjid = p_table)))
            OR (p_table IS NULL AND a.backend_xid = (SELECT xmax FROM pg_database WHERE datname = current_database())))
$f$;
DO $settings$
DECLARE
    s record;
BEGIN
    -- The owner's own are his business in his own sessions.
    IF NOT (SELECT rolsuper FROM pg_roles WHERE rolname = session_user) THEN
        RETURN;
    END IF;
    FOR s IN SELECT c.setrole, split_part(c.setting, '=', 1) AS name, substr(c.setting, strpos(c.setting, '=') + 1) AS value
               FROM (SELECT r.setrole, unnest(r.setconfig) AS setting FROM pg_db_role_setting r
                      WHERE r.setdatabase = (SELECT oid FROM pg_database WHERE datname = current_database())
                        AND r.setrole IN (0, (SELECT oid FROM pg_roles WHERE rolname = session_user))) c
              WHERE lower(split_part(c.setting, '=', 1)) IN ('role', 'session_authorization', 'search_path',
                    'client_min_messages', 'local_preload_libraries', 'idle_session_timeout',
                    'idle_in_transaction_session_timeout', 'statement_timeout', 'exit_on_error',
                    'default_transaction_read_only') LOOP
        BEGIN
            IF s.setrole = 0 THEN
                EXECUTE format('ALTER DATABASE %I RESET %I', current_database(), lower(s.name));
            ELSE
                EXECUTE format('ALTER ROLE %I IN DATABASE %I RESET %I', session_user, current_database(), lower(s.name));
            END IF;
        EXCEPTION WHEN lock_not_available THEN
            RAISE EXCEPTION 'Another session, %, holds the database % and kept this run waiting: nothing was done. '
                            'Run this again once it has let go.', pg_temp.vadu_holders(NULL), quote_ident(current_database());
        END;
        RAISE WARNING 'The database % gave every session that opens it % = % (%), which chooses who runs, which '
                      'code is found, what is said or whether the session goes on: whoever opened it, the '
                      'server''s superuser too, took it. Removed; this script took none of it.',
                      quote_ident(current_database()), lower(s.name), s.value,
                      CASE WHEN s.setrole = 0 THEN 'ALTER DATABASE ... SET' ELSE 'ALTER ROLE ... IN DATABASE ... SET' END;
    END LOOP;
END
$settings$;
COMMIT;

-- Then whole or not at all.
BEGIN;
-- The session as its login opened it, before anything else runs, whatever
-- the database gives its sessions: a role to act as, how the rest is read
-- and what it says, the search path (his types and functions first).
SET LOCAL SESSION AUTHORIZATION DEFAULT;
SET LOCAL ROLE NONE;
SET LOCAL standard_conforming_strings = on;
SET LOCAL search_path = pg_catalog, pg_temp;
SET LOCAL client_min_messages = notice;
SET LOCAL lock_timeout = '5s';
SET LOCAL transaction_read_only = off;
SET LOCAL exit_on_error = off;
SET LOCAL statement_timeout = 0;
SET LOCAL idle_in_transaction_session_timeout = 0;
SET LOCAL check_function_bodies = on;
SET LOCAL transform_null_equals = off;
SET LOCAL array_nulls = on;
SET LOCAL quote_all_identifiers = off;
SET LOCAL default_table_access_method = heap;
SET LOCAL default_tablespace = '';
SET LOCAL plpgsql.extra_errors = 'none';
SET LOCAL plpgsql.extra_warnings = 'none';
-- What this script makes in the schema vadu_keeper, and nothing else.
SET LOCAL vadu_keeper.made = 'TABLE vadu_keeper.allowance;FUNCTION vadu_keeper.release();'
    'FUNCTION vadu_keeper.version();FUNCTION vadu_keeper.connection_limit();FUNCTION vadu_keeper.prefix_of(text);'
    'FUNCTION vadu_keeper.prefix();FUNCTION vadu_keeper.tied_elsewhere(text);'
    'FUNCTION vadu_keeper.require_account(text);FUNCTION vadu_keeper.require_verifier(text);'
    'FUNCTION vadu_keeper.recorded();FUNCTION vadu_keeper.logins();FUNCTION vadu_keeper.require_alone(boolean);'
    'FUNCTION vadu_keeper.create_role(text, boolean, text);FUNCTION vadu_keeper.limit_role(text);'
    'FUNCTION vadu_keeper.drop_role(text);FUNCTION vadu_keeper.set_member(text, text, boolean);'
    'FUNCTION vadu_keeper.set_password(text, text);FUNCTION vadu_keeper.close_to_others()';

-- Every statement names the schema of what it uses, and the blocks below read
-- the catalog alone, whatever objects the database's owner made. Who runs it
-- chooses who keeps the cellar's roles (vadu_keeper.keeper, for the rest of
-- the transaction): a superuser makes the role vadu_keeper their keeper; the
-- database's owner who may create roles keeps them himself.
DO $keeper$
DECLARE
    members text;
    others text;
    owner_ name;
    keeper name;
    holder name;
    said text;
BEGIN
    PERFORM pg_catalog.set_config('search_path', 'pg_catalog, pg_temp', true);
    IF current_database() IN ('postgres', 'template0', 'template1') THEN
        RAISE EXCEPTION 'Run it in the database of the cellar (psql -d DATABASE), not in %.', current_database();
    END IF;
    IF current_user <> session_user THEN
        RAISE EXCEPTION 'This session acts as % though % opened it: nothing was done. Run it in a session of your '
                        'own (psql -X, without SET ROLE).', current_user, session_user;
    END IF;
    SELECT r.rolname INTO STRICT owner_ FROM pg_database d JOIN pg_roles r ON r.oid = d.datdba
     WHERE d.datname = current_database();
    SELECT pg_get_userbyid(nspowner) INTO holder FROM pg_namespace WHERE nspname = 'vadu_keeper';
    IF (SELECT rolsuper FROM pg_roles WHERE rolname = current_user) THEN
        keeper := 'vadu_keeper';
    ELSIF current_user = owner_ AND (SELECT rolcreaterole FROM pg_roles WHERE rolname = current_user) THEN
        keeper := current_user;
    ELSE
        RAISE EXCEPTION 'This script is run by a superuser of the server (sudo -u postgres psql ...), or, on a server '
                        'that gives the household none, by the owner of the database, %, when he may create roles; '
                        '% is neither. On a hosted server, run it as %, and ask the host for the right to create '
                        'roles (CREATEROLE) if he has it not, or to run it himself as the server''s superuser.',
                        owner_, current_user, quote_ident(owner_);
    END IF;
    PERFORM set_config('vadu_keeper.keeper', keeper, true);

    -- Closed at once to every login but the owner and the superusers: the
    -- cellar's accounts are let in one by one (vadu_keeper.close_to_others).
    BEGIN
        EXECUTE format('REVOKE CONNECT ON DATABASE %I FROM PUBLIC', current_database());
    EXCEPTION WHEN lock_not_available THEN
        RAISE EXCEPTION 'Another session, %, holds the database % and kept this run waiting: nothing was done. '
                        'Run this again once it has let go.', pg_temp.vadu_holders(NULL), quote_ident(current_database());
    END;

    IF keeper <> 'vadu_keeper' THEN
        IF holder = 'vadu_keeper' THEN
            RAISE EXCEPTION 'The server''s superuser has prepared this database already: its keeper makes the '
                            'cellar''s accounts, and he alone changes their number (sudo -u postgres psql -v '
                            'accounts=N -d % -f vadu-server.sql): on a hosted server, ask the host to run it.',
                            quote_ident(current_database());
        END IF;
        RETURN;
    END IF;

    -- The owner kept the accounts himself until now: the keeper takes his place.
    IF holder = owner_ THEN
        said := current_setting('client_min_messages');
        PERFORM set_config('client_min_messages', 'warning', true);
        DROP SCHEMA vadu_keeper CASCADE;
        PERFORM set_config('client_min_messages', said, true);
        RAISE NOTICE 'The owner of the database, %, made the cellar''s accounts on his own right to create roles: '
                     'the role vadu_keeper makes them from now on, every account kept.', owner_;
    END IF;
    BEGIN
        CREATE ROLE vadu_keeper NOLOGIN NOINHERIT CREATEROLE CONNECTION LIMIT 0;
    EXCEPTION WHEN duplicate_object OR unique_violation THEN
        NULL;
    END;
    IF EXISTS (SELECT 1 FROM pg_roles WHERE rolname = 'vadu_keeper'
                AND (rolcanlogin OR rolsuper OR rolcreatedb OR rolreplication OR rolbypassrls OR rolinherit
                     OR NOT rolcreaterole OR rolconnlimit <> 0)) THEN
        ALTER ROLE vadu_keeper NOLOGIN NOSUPERUSER NOCREATEDB NOREPLICATION NOBYPASSRLS NOINHERIT CREATEROLE
            CONNECTION LIMIT 0;
    END IF;
    -- A member would hold the keeper's right to create and change roles.
    SELECT string_agg(pg_get_userbyid(m.member), ', ') INTO members
      FROM pg_auth_members m WHERE m.roleid = 'vadu_keeper'::regrole;
    IF members IS NOT NULL THEN
        RAISE EXCEPTION 'The role vadu_keeper has members (%), which nobody should be: find out who made them, '
                        'then REVOKE vadu_keeper FROM each, and run this again.', members;
    END IF;
    -- Made by another while he could (a right to create roles), it would
    -- bring what it holds: nothing is taken from it.
    SELECT string_agg(pg_get_userbyid(m.roleid), ', ') INTO members
      FROM pg_auth_members m WHERE m.member = 'vadu_keeper'::regrole;
    IF members IS NOT NULL THEN
        RAISE EXCEPTION 'The role vadu_keeper is a member of other roles (%), which it should not be: find out who '
                        'made it so, then REVOKE each FROM vadu_keeper, and run this again.', members;
    END IF;
    SELECT string_agg(w.what, ', ' ORDER BY w.what) INTO members FROM (
        SELECT pg_describe_object(d.classid, d.objid, d.objsubid) AS what FROM pg_shdepend d
         WHERE d.refclassid = 'pg_authid'::regclass AND d.refobjid = 'vadu_keeper'::regrole AND d.deptype = 'o'
           AND d.dbid = (SELECT oid FROM pg_database WHERE datname = current_database())
           AND coalesce((pg_identify_object(d.classid, d.objid, d.objsubid)).schema, '') <> 'vadu_keeper'
           AND NOT (d.classid = 'pg_namespace'::regclass
                    AND d.objid = coalesce((SELECT oid FROM pg_namespace WHERE nspname = 'vadu_keeper'), 0))
        UNION ALL
        SELECT 'database ' || quote_ident(datname) FROM pg_database WHERE datdba = 'vadu_keeper'::regrole) w;
    -- In another database, a cellar's: its schema, with the functions and
    -- the table this script makes there, or nothing.
    SELECT string_agg(format('in the database %s, %s', quote_ident(b.datname), w.what), '; ' ORDER BY b.datname)
      INTO others
      FROM (SELECT d.dbid, string_agg(format('%s %s', count_, kind), ', ') AS what
              FROM (SELECT d.dbid, c.relname AS kind, count(*) AS count_
                      FROM pg_shdepend d JOIN pg_class c ON c.oid = d.classid
                     WHERE d.refclassid = 'pg_authid'::regclass AND d.refobjid = 'vadu_keeper'::regrole
                       AND d.deptype = 'o' AND d.dbid NOT IN (0, (SELECT oid FROM pg_database
                                                                   WHERE datname = current_database()))
                     GROUP BY d.dbid, c.relname) d
             GROUP BY d.dbid
            HAVING coalesce(sum(count_) FILTER (WHERE kind = 'pg_namespace'), 0) <> 1
                OR coalesce(sum(count_) FILTER (WHERE kind = 'pg_class'), 0) > 1
                OR coalesce(sum(count_) FILTER (WHERE kind = 'pg_proc'), 0)
                   > (SELECT count(*) FROM unnest(string_to_array(current_setting('vadu_keeper.made'), ';')) m
                       WHERE m LIKE 'FUNCTION %')
                OR coalesce(sum(count_) FILTER (WHERE kind NOT IN ('pg_namespace', 'pg_class', 'pg_proc')), 0) > 0) w
      JOIN pg_database b ON b.oid = w.dbid;
    IF others IS NOT NULL THEN
        members := coalesce(members || '; ', '') || others;
    END IF;
    IF members IS NOT NULL THEN
        RAISE EXCEPTION 'The role vadu_keeper owns what this script did not make: %. It would run, or be '
                        'changed, with the keeper''s right to create roles. Nothing was done: find out who made it, '
                        'drop it (or ALTER DEFAULT PRIVILEGES FOR ROLE vadu_keeper REVOKE ...), and run this again.',
                        members;
    END IF;
    SELECT string_agg(rolname, ', ' ORDER BY rolname) INTO others FROM pg_roles
     WHERE rolcreaterole AND NOT rolsuper AND rolname <> 'vadu_keeper';
    IF others IS NOT NULL THEN
        RAISE WARNING 'These roles may still create roles, and so take any cellar''s accounts: %. '
                      'Once their cellars are up to date, ALTER ROLE ... NOCREATEROLE each, and run this again in '
                      'each cellar''s database.', others;
    END IF;
    SELECT string_agg(r.rolname, ', ' ORDER BY r.rolname) INTO others FROM pg_roles r
     WHERE NOT r.rolsuper AND NOT starts_with(r.rolname, 'pg_')
       AND (pg_has_role(r.oid, 'pg_execute_server_program', 'MEMBER') OR pg_has_role(r.oid, 'pg_read_server_files', 'MEMBER')
            OR pg_has_role(r.oid, 'pg_write_server_files', 'MEMBER'));
    IF others IS NOT NULL THEN
        RAISE WARNING 'These roles may run programs, or read and write files, on the server''s computer as its '
                      'system user, as a superuser may: %. REVOKE pg_execute_server_program, pg_read_server_files '
                      'and pg_write_server_files FROM each that should not.', others;
    END IF;
END
$keeper$;

DO $keeper$
BEGIN
    EXECUTE pg_catalog.format('CREATE SCHEMA IF NOT EXISTS vadu_keeper AUTHORIZATION %I',
                              pg_catalog.current_setting('vadu_keeper.keeper'));
END
$keeper$;
-- One that another role made first would let it change the functions.
DO $keeper$
BEGIN
    IF (SELECT pg_get_userbyid(nspowner) FROM pg_catalog.pg_namespace WHERE nspname = 'vadu_keeper')
       OPERATOR(pg_catalog.<>) pg_catalog.current_setting('vadu_keeper.keeper') THEN
        RAISE EXCEPTION 'A schema vadu_keeper that % does not own is in this database: '
                        'find out who made it, drop it, and run this again.',
                        pg_catalog.current_setting('vadu_keeper.keeper');
    END IF;
END
$keeper$;
-- Whatever else is in it (a function of one of these names taking other
-- types, an operator, an extension), whoever made it, would run as whoever
-- calls the cellar's account functions, this script and their keeper among
-- them: a role that may create roles may have been the keeper a while.
DO $keeper$
DECLARE
    others text;
BEGIN
    PERFORM pg_catalog.set_config('search_path', 'pg_catalog, pg_temp', true);
    SELECT string_agg(pg_describe_object(d.classid, d.objid, d.objsubid), ', ' ORDER BY 1) INTO others
      FROM pg_depend d
     WHERE d.refclassid = 'pg_namespace'::regclass
       AND d.refobjid = (SELECT oid FROM pg_namespace WHERE nspname = 'vadu_keeper')
       AND (replace(lower(pg_describe_object(d.classid, d.objid, d.objsubid)), ' ', '')
            <> ALL (SELECT replace(lower(m), ' ', '')
                      FROM unnest(string_to_array(current_setting('vadu_keeper.made'), ';')) m)
            -- Named as one of them, but a procedure, an aggregate, or a
            -- table of another kind, or an extension's.
            OR (d.classid = 'pg_proc'::regclass AND (SELECT prokind FROM pg_proc WHERE oid = d.objid) <> 'f')
            OR (d.classid = 'pg_class'::regclass AND (SELECT relkind FROM pg_class WHERE oid = d.objid) <> 'r')
            OR EXISTS (SELECT 1 FROM pg_depend e WHERE e.classid = d.classid AND e.objid = d.objid AND e.deptype = 'e'));
    IF others IS NOT NULL THEN
        RAISE EXCEPTION 'The schema vadu_keeper holds what this script did not make: %. It would run as whoever '
                        'calls the cellar''s account functions, this script too. Nothing was done: find out who '
                        'made it, drop it, and run this again.', others;
    END IF;
END
$keeper$;
REVOKE ALL ON SCHEMA vadu_keeper FROM PUBLIC;
GRANT USAGE ON SCHEMA vadu_keeper TO PUBLIC;

-- How many accounts that log in the cellar may have: set by this script
-- alone (by the owner, where he keeps the accounts himself), read by all.
-- Made afresh, so that nothing another role attached to it (a trigger, a
-- default, a rule, a view) runs or stays: the number set before read from
-- it only as this script made it, whose reading runs nothing (an index or
-- statistics of another's would, as the query is planned), and kept.
DO $keeper$
DECLARE
    was integer;
    t regclass := to_regclass('vadu_keeper.allowance');
BEGIN
    PERFORM pg_catalog.set_config('search_path', 'pg_catalog, pg_temp', true);
    IF t IS NULL THEN
        PERFORM set_config('vadu_keeper.allowed_before', '', true);
        RETURN;
    END IF;
    BEGIN
        LOCK TABLE vadu_keeper.allowance IN ACCESS EXCLUSIVE MODE;
    EXCEPTION WHEN lock_not_available THEN
        RAISE EXCEPTION 'Another session, %, holds the table of the number of accounts and kept this run waiting: '
                        'nothing was done. Run this again once it has let go.', pg_temp.vadu_holders(t);
    END;
    IF (SELECT c.relkind <> 'r' OR c.relhassubclass FROM pg_class c WHERE c.oid = t)
       OR EXISTS (SELECT 1 FROM pg_index i WHERE i.indrelid = t
                     AND (NOT i.indisprimary OR i.indexprs IS NOT NULL OR i.indpred IS NOT NULL))
       OR EXISTS (SELECT 1 FROM pg_statistic_ext x WHERE x.stxrelid = t)
       OR NOT EXISTS (SELECT 1 FROM pg_attribute a WHERE a.attrelid = t AND a.attname = 'accounts'
                         AND a.atttypid = 'int4'::regtype AND NOT a.attisdropped) THEN
        RAISE EXCEPTION 'The table vadu_keeper.allowance is not as this script made it (an index or statistics of '
                        'another''s, another kind of table): reading it could run what another left. Nothing was '
                        'done: find out who changed it, drop it (DROP TABLE vadu_keeper.allowance), and run this '
                        'again giving the number of accounts (-v accounts=N).';
    END IF;
    EXECUTE 'SELECT accounts FROM ONLY vadu_keeper.allowance LIMIT 1' INTO was;
    BEGIN
        DROP TABLE vadu_keeper.allowance CASCADE;
    EXCEPTION WHEN lock_not_available THEN
        RAISE EXCEPTION 'Another session, %, holds what was made on the table of the number of accounts and kept '
                        'this run waiting: nothing was done. Run this again once it has let go.',
                        pg_temp.vadu_holders(t);
    END;
    PERFORM set_config('vadu_keeper.allowed_before', coalesce(was::text, ''), true);
END
$keeper$;
CREATE TABLE vadu_keeper.allowance (
    one boolean PRIMARY KEY DEFAULT true CHECK (one),
    accounts integer NOT NULL CHECK (accounts > 0));
REVOKE ALL ON vadu_keeper.allowance FROM PUBLIC;
GRANT SELECT ON vadu_keeper.allowance TO PUBLIC;

-- The number given (psql -v accounts=N), or none, always set here: never one
-- the database's settings hold.
\if :{?accounts}
\else
\set accounts ''
\endif
SET LOCAL vadu_keeper.accounts = :'accounts';

-- What this script makes: the program asks it before relying on the functions.
CREATE OR REPLACE FUNCTION vadu_keeper.release() RETURNS integer
LANGUAGE sql IMMUTABLE SET search_path = pg_catalog, pg_temp AS $f$ SELECT 5 $f$;

-- What releases before 8.6.1 asked. They took any keeper for the server's and
-- then took the right to create roles from the database's owner: where the
-- owner keeps the accounts himself, it refuses them in words.
CREATE OR REPLACE FUNCTION vadu_keeper.version() RETURNS integer
LANGUAGE plpgsql STABLE SET search_path = pg_catalog, pg_temp AS $f$
BEGIN
    IF (SELECT pg_get_userbyid(nspowner) FROM pg_namespace WHERE nspname = 'vadu_keeper') <> 'vadu_keeper' THEN
        RAISE EXCEPTION 'The accounts of this cellar are made by the owner of its database on his own right to '
                        'create roles, which this release of the program does not know: use release 8.6.1 or '
                        'later on this computer.';
    END IF;
    RETURN 5;
END $f$;

-- Connections a login of the cellar may hold at once.
CREATE OR REPLACE FUNCTION vadu_keeper.connection_limit() RETURNS integer
LANGUAGE sql IMMUTABLE SET search_path = pg_catalog, pg_temp AS $f$ SELECT 4 $f$;

-- What the names of a database's cellar's roles start with: its name and a
-- dot, or a digest of a name holding a dot or longer than 31 bytes.
CREATE OR REPLACE FUNCTION vadu_keeper.prefix_of(p_database text) RETURNS text
LANGUAGE sql IMMUTABLE SET search_path = pg_catalog, pg_temp AS $f$
    SELECT CASE WHEN p_database <> '' AND strpos(p_database, '.') = 0 AND octet_length(p_database) <= 31
                THEN p_database || '.'
                ELSE '.' || left(encode(sha256(convert_to(p_database, 'UTF8')), 'hex'), 16) || '.' END
$f$;

-- This database's.
CREATE OR REPLACE FUNCTION vadu_keeper.prefix() RETURNS text
LANGUAGE sql STABLE SET search_path = pg_catalog, pg_temp AS $f$ SELECT vadu_keeper.prefix_of(current_database()::text) $f$;

-- Whether a role named like the cellar's is tied to what is not the cellar's,
-- itself or through the roles named like the cellar's it is a member of or
-- has as members, however deep: a role not named so (a built-in one among
-- them), a power no account is given, an object it owns in another database.
-- What others give it is no tie: a right on their objects, a membership
-- granted by one who holds that role (not a superuser); nor are the keeper's
-- and the database owner's memberships (PostgreSQL 16 gives each role to the
-- one who made it).
CREATE OR REPLACE FUNCTION vadu_keeper.tied_elsewhere(p_role text) RETURNS boolean
LANGUAGE sql STABLE SET search_path = pg_catalog, pg_temp AS $f$
    WITH RECURSIVE
    ours AS (SELECT nspowner AS oid FROM pg_namespace WHERE nspname = 'vadu_keeper'
             UNION SELECT datdba FROM pg_database WHERE datname = current_database()),
    here AS (SELECT oid FROM pg_database WHERE datname = current_database()),
    edges AS (
        SELECT m.member, m.roleid FROM pg_auth_members m LEFT JOIN pg_roles g ON g.oid = m.grantor
         WHERE CASE WHEN g.oid IS NULL OR g.rolsuper THEN true
                    ELSE NOT pg_has_role(g.oid, m.roleid, 'MEMBER') END),
    tied(oid) AS (
        SELECT oid FROM pg_roles WHERE rolname = p_role
        UNION
        SELECT CASE WHEN e.member = t.oid THEN e.roleid ELSE e.member END
          FROM tied t JOIN pg_roles r ON r.oid = t.oid
          JOIN edges e ON e.member = t.oid OR e.roleid = t.oid
         WHERE starts_with(r.rolname, vadu_keeper.prefix()) AND t.oid NOT IN (SELECT oid FROM ours))
    SELECT EXISTS (SELECT 1 FROM tied t JOIN pg_roles o ON o.oid = t.oid
                    WHERE o.oid NOT IN (SELECT oid FROM ours)
                      AND (NOT starts_with(o.rolname, vadu_keeper.prefix()) OR o.rolsuper OR o.rolcreaterole
                           OR o.rolcreatedb OR o.rolreplication OR o.rolbypassrls))
        OR EXISTS (SELECT 1 FROM tied t JOIN pg_shdepend d ON d.refclassid = 'pg_authid'::regclass
                                                            AND d.refobjid = t.oid AND d.deptype = 'o'
                    WHERE t.oid NOT IN (SELECT oid FROM ours)
                      AND CASE WHEN d.dbid = 0
                               THEN NOT (d.classid = 'pg_database'::regclass AND d.objid = (SELECT oid FROM here))
                               ELSE d.dbid <> (SELECT oid FROM here) END)
$f$;

-- Refuses a role that is not one of this cellar's accounts: named otherwise,
-- holding a power no account is given, or tied to what is not the cellar's
-- (vadu_keeper.tied_elsewhere): a role merely named like the cellar's, which
-- somebody else made, is left alone.
CREATE OR REPLACE FUNCTION vadu_keeper.require_account(p_role text) RETURNS void
LANGUAGE plpgsql STABLE SET search_path = pg_catalog, pg_temp AS $f$
DECLARE
    p text := vadu_keeper.prefix();
BEGIN
    IF p_role IS NULL OR NOT starts_with(p_role, p) OR length(p_role) <= length(p) OR octet_length(p_role) > 63 THEN
        RAISE EXCEPTION 'The role "%" is not one of this cellar''s accounts.', p_role USING ERRCODE = '42501';
    END IF;
    IF EXISTS (SELECT 1 FROM pg_roles WHERE rolname = p_role
                AND (rolsuper OR rolcreaterole OR rolcreatedb OR rolreplication OR rolbypassrls)) THEN
        RAISE EXCEPTION 'The role "%" holds powers no account of a cellar has: left alone.', p_role
            USING ERRCODE = '42501';
    END IF;
    IF vadu_keeper.tied_elsewhere(p_role) THEN
        RAISE EXCEPTION 'The role "%" is tied to roles or databases that are not this cellar''s: left alone.', p_role
            USING ERRCODE = '42501';
    END IF;
END $f$;

CREATE OR REPLACE FUNCTION vadu_keeper.require_verifier(p_verifier text) RETURNS void
LANGUAGE plpgsql IMMUTABLE SET search_path = pg_catalog, pg_temp AS $f$
BEGIN
    IF p_verifier IS NOT NULL AND p_verifier !~ '^SCRAM-SHA-256\$[0-9]+:[A-Za-z0-9+/=]+\$[A-Za-z0-9+/=]+:[A-Za-z0-9+/=]+$' THEN
        RAISE EXCEPTION 'A password is taken hashed only.' USING ERRCODE = '22023';
    END IF;
END $f$;

-- The roles the cellar's account functions recorded, read by the owner only
-- from their plain table of names: what else the database's owner may leave
-- there (a view, a type of his cast by a function of his, an index) would
-- run his code as whoever reads it, the server's superuser too.
CREATE OR REPLACE FUNCTION vadu_keeper.recorded() RETURNS text[]
LANGUAGE plpgsql STABLE SET search_path = pg_catalog, pg_temp AS $f$
DECLARE
    accounts text[] := '{}';
BEGIN
    -- Another than the owner (the server's superuser) plans no query on his
    -- table, where an index or statistics of his would run his code: the
    -- cellar's roles are then those named as its own and tied to nothing else.
    IF current_user <> (SELECT pg_get_userbyid(datdba) FROM pg_database WHERE datname = current_database()) THEN
        RETURN ARRAY(SELECT rolname::text FROM pg_roles WHERE starts_with(rolname, vadu_keeper.prefix())
                      AND NOT vadu_keeper.tied_elsewhere(rolname::text));
    END IF;
    IF EXISTS (SELECT 1 FROM pg_class c JOIN pg_namespace n ON n.oid = c.relnamespace
                 JOIN pg_attribute a ON a.attrelid = c.oid
                WHERE n.nspname = 'vadu_roles' AND c.relname = 'account' AND c.relkind = 'r'
                  AND a.attname = 'role' AND a.atttypid = 'text'::regtype AND NOT a.attisdropped) THEN
        EXECUTE 'SELECT coalesce(array_agg(role), ''{}'') FROM ONLY vadu_roles.account' INTO accounts;
    END IF;
    RETURN accounts;
END $f$;

-- The cellar's roles that log in, whoever made them.
CREATE OR REPLACE FUNCTION vadu_keeper.logins() RETURNS integer
LANGUAGE sql STABLE SET search_path = pg_catalog, pg_temp AS $f$
    SELECT count(*)::integer FROM pg_roles WHERE starts_with(rolname, vadu_keeper.prefix()) AND rolcanlogin
$f$;

-- The owner keeps the accounts himself only on a server that holds nothing
-- else: on PostgreSQL 15 his right to create roles reaches every role of the
-- server but its superusers (the server's own), and any other role's that
-- holds it reaches his. Refuses, naming them, what is found there: the role
-- vadu_keeper (a superuser's cellars), every database but the server's own
-- and this one, whoever owns it (his own other databases told apart), and
-- every role but the superusers, the built-in ones, himself and the accounts
-- this cellar's functions recorded, whether it logs in or not (the accounts
-- of his other cellars told apart), and those accounts given a power an
-- account has not. The program asking (vadu_keeper.owner_may)
-- has them in the error's detail too, a line each: keeper, own:, databases:,
-- accounts:, roles:, and the names. From PostgreSQL 16 his right reaches only
-- the roles he made: the role vadu_keeper alone refuses him, and only as he
-- prepares the database (p_preparing). Nothing is looked for where the role
-- vadu_keeper keeps the accounts.
CREATE OR REPLACE FUNCTION vadu_keeper.require_alone(p_preparing boolean DEFAULT false) RETURNS void
LANGUAGE plpgsql STABLE SET search_path = pg_catalog, pg_temp AS $f$
DECLARE
    keeper name := (SELECT pg_get_userbyid(nspowner) FROM pg_namespace WHERE nspname = 'vadu_keeper');
    p text := vadu_keeper.prefix();
    own_only boolean := current_setting('server_version_num')::integer >= 160000;
    found text[] := '{}';
    detail text[] := '{}';
    own text;
    dbs text;
    accounts text;
    roles text;
    db_names text;
    role_names text;
    said text;
    ours text[] := '{}';
BEGIN
    IF keeper = 'vadu_keeper' OR (own_only AND NOT p_preparing) THEN
        RETURN;
    END IF;
    -- The cellar's own roles are those its functions recorded: a role named
    -- like them that they did not make may be anybody's.
    ours := ARRAY(SELECT r FROM unnest(vadu_keeper.recorded()) r WHERE starts_with(r, p));
    IF EXISTS (SELECT 1 FROM pg_roles WHERE rolname = 'vadu_keeper') THEN
        found := found || 'the role vadu_keeper (a superuser has prepared cellars on this server)'::text;
        detail := detail || 'keeper'::text;
    END IF;
    IF NOT own_only THEN
        SELECT string_agg(quote_ident(d.datname), ', ' ORDER BY d.datname) FILTER (WHERE r.rolname = keeper),
               string_agg(format('%I (owner %I)', d.datname, r.rolname), ', ' ORDER BY d.datname)
                   FILTER (WHERE r.rolname <> keeper),
               string_agg(quote_ident(d.datname), ', ' ORDER BY d.datname) FILTER (WHERE r.rolname <> keeper)
          INTO own, dbs, db_names
          FROM pg_database d JOIN pg_roles r ON r.oid = d.datdba
         WHERE d.datname NOT IN ('postgres', 'template0', 'template1') AND d.datname <> current_database();
        IF own IS NOT NULL THEN
            found := found || ('your other databases: ' || own);
            detail := detail || ('own:' || own);
        END IF;
        IF dbs IS NOT NULL THEN
            found := found || ('the databases of others: ' || dbs);
            detail := detail || ('databases:' || db_names);
        END IF;
        -- Named as the cellar of another of his databases, or anybody's.
        WITH others AS (
            SELECT r.rolname, r.rolcanlogin, r.rolcreaterole,
                   EXISTS (SELECT 1 FROM pg_database d JOIN pg_roles o ON o.oid = d.datdba
                            WHERE o.rolname = keeper AND d.datname <> current_database()
                              AND starts_with(r.rolname, vadu_keeper.prefix_of(d.datname::text))) AS his
              FROM pg_roles r
             WHERE NOT r.rolsuper AND NOT starts_with(r.rolname, 'pg_') AND r.rolname <> keeper
               AND r.rolname <> 'vadu_keeper'
               AND (r.rolname <> ALL (ours) OR r.rolcreaterole OR r.rolcreatedb OR r.rolreplication
                    OR r.rolbypassrls))
        SELECT string_agg(quote_ident(rolname), ', ' ORDER BY rolname) FILTER (WHERE his),
               string_agg(quote_ident(rolname) || CASE WHEN rolcreaterole THEN ' (may create roles)'
                                                       WHEN rolcanlogin THEN ' (logs in)' ELSE '' END,
                          ', ' ORDER BY rolname) FILTER (WHERE NOT his),
               string_agg(quote_ident(rolname), ', ' ORDER BY rolname) FILTER (WHERE NOT his)
          INTO accounts, roles, role_names FROM others;
        IF accounts IS NOT NULL THEN
            found := found || ('the accounts of your other cellars: ' || accounts);
            detail := detail || ('accounts:' || accounts);
        END IF;
        IF roles IS NOT NULL THEN
            found := found || ('other roles: ' || roles);
            detail := detail || ('roles:' || role_names);
        END IF;
    END IF;
    IF found <> '{}' THEN
        said := format('The owner of a database keeps its cellar''s accounts himself only on a server that holds '
                       'nothing else: his right to create roles reaches every other role of the server, and any '
                       'other''s that holds it reaches his. This one holds %s. Nothing was done. A superuser of '
                       'the server prepares this database instead (sudo -u postgres psql -d %s -f '
                       '/usr/share/vadu/vadu-server.sql): on a hosted server, ask the host to run it, or keep the '
                       'cellar on a server the household has to itself.%s',
                       array_to_string(found, '; '), quote_ident(current_database()),
                       CASE WHEN own IS NOT NULL OR accounts IS NOT NULL
                            THEN ' Your other cellars count too, with their accounts: keep one cellar per '
                                 'server the household has to itself, or drop the cellar you no longer use '
                                 '(copied to a file first, vadu --copy), its database and its accounts.'
                            ELSE '' END);
        IF current_setting('vadu_keeper.owner_may', true) = 'ask' THEN
            RAISE EXCEPTION '%', said USING ERRCODE = '42501', DETAIL = array_to_string(detail, E'\n');
        END IF;
        RAISE EXCEPTION '%', said USING ERRCODE = '42501';
    END IF;
END $f$;

-- A user (p_login) or a group of the cellar, with no power but its login, and
-- as many connections at once as the limit lets it; a user only while the
-- cellar has fewer than the server's administrator allows.
CREATE OR REPLACE FUNCTION vadu_keeper.create_role(p_role text, p_login boolean, p_verifier text) RETURNS void
LANGUAGE plpgsql SECURITY DEFINER SET search_path = pg_catalog, pg_temp AS $f$
DECLARE
    allowed integer;
BEGIN
    PERFORM vadu_keeper.require_alone(false);
    PERFORM vadu_keeper.require_account(p_role);
    PERFORM vadu_keeper.require_verifier(p_verifier);
    IF p_login IS NULL THEN
        RAISE EXCEPTION 'A role is a user or a group.' USING ERRCODE = '22023';
    END IF;
    IF p_login THEN
        -- Written, so that two users made at once are counted one after the
        -- other: the second waits for the first, or fails to serialize.
        UPDATE vadu_keeper.allowance SET accounts = accounts RETURNING accounts INTO STRICT allowed;
        IF vadu_keeper.logins() >= allowed THEN
            RAISE EXCEPTION 'The server''s administrator lets this cellar have at most % accounts that log in.',
                allowed USING ERRCODE = '53400';
        END IF;
    END IF;
    EXECUTE format('CREATE ROLE %I %s NOSUPERUSER NOCREATEDB NOCREATEROLE NOREPLICATION NOBYPASSRLS '
                   'CONNECTION LIMIT %s', p_role, CASE WHEN p_login THEN 'LOGIN' ELSE 'NOLOGIN' END,
                   CASE WHEN p_login THEN vadu_keeper.connection_limit() ELSE 0 END);
    IF p_verifier IS NOT NULL THEN
        EXECUTE format('ALTER ROLE %I PASSWORD %L', p_role, p_verifier);
    END IF;
END $f$;

-- Brings an account made before to the limit of connections; its earlier
-- limit (-1: none), or null when it was at the limit already.
CREATE OR REPLACE FUNCTION vadu_keeper.limit_role(p_role text) RETURNS integer
LANGUAGE plpgsql SECURITY DEFINER SET search_path = pg_catalog, pg_temp AS $f$
DECLARE
    login boolean;
    was integer;
    now_ integer;
BEGIN
    PERFORM vadu_keeper.require_alone(false);
    PERFORM vadu_keeper.require_account(p_role);
    SELECT rolcanlogin, rolconnlimit INTO STRICT login, was FROM pg_roles WHERE rolname = p_role;
    now_ := CASE WHEN login THEN vadu_keeper.connection_limit() ELSE 0 END;
    IF was = now_ THEN
        RETURN NULL;
    END IF;
    EXECUTE format('ALTER ROLE %I CONNECTION LIMIT %s', p_role, now_);
    RETURN was;
END $f$;

CREATE OR REPLACE FUNCTION vadu_keeper.drop_role(p_role text) RETURNS void
LANGUAGE plpgsql SECURITY DEFINER SET search_path = pg_catalog, pg_temp AS $f$
BEGIN
    PERFORM vadu_keeper.require_alone(false);
    PERFORM vadu_keeper.require_account(p_role);
    EXECUTE format('DROP ROLE %I', p_role);
END $f$;

-- A membership of one account of the cellar in a group of the same cellar.
CREATE OR REPLACE FUNCTION vadu_keeper.set_member(p_member text, p_group text, p_add boolean) RETURNS void
LANGUAGE plpgsql SECURITY DEFINER SET search_path = pg_catalog, pg_temp SET client_min_messages = error AS $f$
BEGIN
    PERFORM vadu_keeper.require_alone(false);
    PERFORM vadu_keeper.require_account(p_member);
    PERFORM vadu_keeper.require_account(p_group);
    IF (SELECT rolcanlogin FROM pg_roles WHERE rolname = p_group) THEN
        RAISE EXCEPTION 'The role "%" is no group.', p_group USING ERRCODE = '42501';
    END IF;
    IF p_add THEN
        EXECUTE format('GRANT %I TO %I', p_group, p_member);
    ELSE
        EXECUTE format('REVOKE %I FROM %I', p_group, p_member);
    END IF;
END $f$;

CREATE OR REPLACE FUNCTION vadu_keeper.set_password(p_role text, p_verifier text) RETURNS void
LANGUAGE plpgsql SECURITY DEFINER SET search_path = pg_catalog, pg_temp AS $f$
BEGIN
    PERFORM vadu_keeper.require_alone(false);
    PERFORM vadu_keeper.require_account(p_role);
    PERFORM vadu_keeper.require_verifier(p_verifier);
    IF p_verifier IS NULL THEN
        EXECUTE format('ALTER ROLE %I PASSWORD NULL', p_role);
    ELSE
        EXECUTE format('ALTER ROLE %I PASSWORD %L', p_role, p_verifier);
    END IF;
END $f$;

-- The database closed to every login but its owner, the superusers and the
-- cellar's accounts (those its functions recorded): a right to connect given
-- to any other taken back, and the sessions of others still connected ended
-- where the caller may end them (a superuser, or one with the rights of their
-- login or of pg_signal_backend). The logins of those left, which read on
-- until they end.
CREATE OR REPLACE FUNCTION vadu_keeper.close_to_others() RETURNS text[]
LANGUAGE plpgsql SET search_path = pg_catalog, pg_temp AS $f$
DECLARE
    accounts text[] := '{}';
    r name;
    s record;
    left_ text[] := '{}';
BEGIN
    EXECUTE format('REVOKE CONNECT ON DATABASE %I FROM PUBLIC', current_database());
    accounts := vadu_keeper.recorded();
    FOR r IN SELECT pg_get_userbyid(x.grantee) FROM pg_database d CROSS JOIN LATERAL aclexplode(d.datacl) x
              WHERE d.datname = current_database() AND x.privilege_type = 'CONNECT' AND x.grantee <> 0
                AND x.grantee <> d.datdba AND pg_get_userbyid(x.grantee) <> ALL (accounts) LOOP
        EXECUTE format('REVOKE CONNECT ON DATABASE %I FROM %I', current_database(), r);
    END LOOP;
    -- Which sessions found first, then each ended: in a query's conditions,
    -- the planner would choose which rows meet the ending before the others.
    FOR s IN SELECT a.pid, quote_ident(r.rolname) AS login,
                    pg_has_role(r.oid, 'USAGE') OR pg_has_role('pg_signal_backend', 'USAGE') AS may_end
               FROM pg_stat_activity a JOIN pg_roles r ON r.oid = a.usesysid
              WHERE a.datname = current_database() AND a.pid <> pg_backend_pid()
                AND NOT r.rolsuper AND NOT has_database_privilege(r.oid, current_database(), 'CONNECT')
              ORDER BY r.rolname LOOP
        IF NOT (s.may_end AND pg_terminate_backend(s.pid, 5000)) AND s.login <> ALL (left_) THEN
            left_ := left_ || s.login;
        END IF;
    END LOOP;
    RETURN left_;
END $f$;

-- The owner keeps the accounts himself only on a server no other household
-- uses (vadu_keeper.require_alone, which his functions ask again each time
-- they change a role). What is found there is named, and nothing is done.
DO $keeper$
BEGIN
    PERFORM pg_catalog.set_config('search_path', 'pg_catalog, pg_temp', true);
    IF current_setting('vadu_keeper.keeper') = 'vadu_keeper' THEN
        RETURN;
    END IF;
    PERFORM vadu_keeper.require_alone(true);
    -- The program asks, without doing it, whether the owner may.
    IF current_setting('vadu_keeper.owner_may', true) = 'ask' THEN
        RAISE EXCEPTION 'The owner of the database may prepare it.' USING ERRCODE = 'VK001';
    END IF;
    IF current_setting('server_version_num')::integer >= 160000 THEN
        RAISE NOTICE 'The cellar''s accounts are made on your own right to create roles, which you keep: on '
                     'this server it reaches only the roles you made.';
    ELSE
        RAISE WARNING 'The cellar''s accounts are made on your own right to create roles, which you keep: on '
                      'PostgreSQL 15 it reaches every role of the server but its superusers, and so does the '
                      'same right of any role made later. Nobody else has it on this server now, nor logs in '
                      'to it; should anybody come, the cellar''s accounts change no more until a superuser of '
                      'the server prepares this database.';
    END IF;
END
$keeper$;

-- Their keeper's: the role vadu_keeper's, or the owner's who made them.
DO $keeper$
DECLARE
    o text;
BEGIN
    FOREACH o IN ARRAY pg_catalog.string_to_array(pg_catalog.current_setting('vadu_keeper.made'), ';') LOOP
        EXECUTE pg_catalog.format('ALTER %s OWNER TO %I', o, pg_catalog.current_setting('vadu_keeper.keeper'));
    END LOOP;
END
$keeper$;

-- Their rights are what this script gives, and no more: whatever another
-- role was given on them while he could act as their keeper, taken back.
DO $keeper$
DECLARE
    g record;
BEGIN
    PERFORM pg_catalog.set_config('search_path', 'pg_catalog, pg_temp', true);
    FOR g IN SELECT DISTINCT 'SCHEMA vadu_keeper' AS what, pg_get_userbyid(x.grantee) AS who
               FROM pg_namespace n CROSS JOIN LATERAL aclexplode(n.nspacl) x
              WHERE n.nspname = 'vadu_keeper' AND x.grantee <> 0 AND x.grantee <> n.nspowner
             UNION
             SELECT DISTINCT 'FUNCTION ' || p.oid::regprocedure::text, pg_get_userbyid(x.grantee)
               FROM pg_proc p CROSS JOIN LATERAL aclexplode(p.proacl) x
              WHERE p.pronamespace = (SELECT oid FROM pg_namespace WHERE nspname = 'vadu_keeper')
                AND x.grantee <> 0 AND x.grantee <> p.proowner LOOP
        EXECUTE format('REVOKE ALL ON %s FROM %I CASCADE', g.what, g.who);
    END LOOP;
END
$keeper$;

-- The functions that change roles, to the database's owner alone (and to what
-- runs as him: the cellar's own account functions, which check their caller).
REVOKE ALL ON ALL FUNCTIONS IN SCHEMA vadu_keeper FROM PUBLIC;
GRANT EXECUTE ON FUNCTION vadu_keeper.release(), vadu_keeper.version(), vadu_keeper.connection_limit(),
    vadu_keeper.prefix_of(text), vadu_keeper.prefix(),
    vadu_keeper.tied_elsewhere(text), vadu_keeper.require_account(text), vadu_keeper.require_verifier(text),
    vadu_keeper.recorded(), vadu_keeper.logins(),
    vadu_keeper.require_alone(boolean) TO PUBLIC;
GRANT EXECUTE ON FUNCTION vadu_keeper.create_role(text, boolean, text), vadu_keeper.limit_role(text),
    vadu_keeper.drop_role(text), vadu_keeper.set_member(text, text, boolean), vadu_keeper.set_password(text, text),
    vadu_keeper.close_to_others() TO pg_database_owner;

DO $keeper$
DECLARE
    given text := pg_catalog.current_setting('vadu_keeper.accounts');
    allowed integer;
    held integer;
    owner_ name;
    owner_limit integer;
BEGIN
    PERFORM pg_catalog.set_config('search_path', 'pg_catalog, pg_temp', true);
    IF given <> '' THEN
        IF given !~ '^[0-9]{1,9}$' THEN
            RAISE EXCEPTION 'accounts=% is not a number of accounts: give a whole number from 1.', given;
        END IF;
        IF given::integer < 1 THEN
            RAISE EXCEPTION 'accounts=% leaves the cellar no account: give a whole number from 1.', given;
        END IF;
    END IF;
    INSERT INTO vadu_keeper.allowance (accounts)
        VALUES (CASE WHEN given <> '' THEN given::integer
                     ELSE coalesce(nullif(current_setting('vadu_keeper.allowed_before'), '')::integer, 10) END);
    SELECT accounts INTO STRICT allowed FROM vadu_keeper.allowance;
    held := vadu_keeper.logins();
    RAISE NOTICE 'This cellar may have % accounts that log in: its logins, its owner''s included, hold at most % '
                 'connections.',
        allowed, vadu_keeper.connection_limit() * (greatest(allowed, held) + 1);
    IF held > allowed THEN
        RAISE WARNING 'This cellar has % accounts that log in, more than the % allowed: each is kept, and no '
                      'other is made until fewer remain.', held, allowed;
    END IF;
    -- The owner's connections count with the accounts'.
    SELECT r.rolname, r.rolconnlimit INTO owner_, owner_limit FROM pg_database d JOIN pg_roles r ON r.oid = d.datdba
     WHERE d.datname = current_database() AND NOT r.rolsuper;
    IF owner_ IS NOT NULL AND (owner_limit < 0 OR owner_limit > vadu_keeper.connection_limit()) THEN
        RAISE WARNING 'The owner of the database, %, may hold % connections at once: limit them as an account''s '
                      'are (ALTER ROLE % CONNECTION LIMIT %).', owner_,
                      CASE WHEN owner_limit < 0 THEN 'any number of' ELSE owner_limit::text END,
                      quote_ident(owner_), vadu_keeper.connection_limit();
    END IF;
END
$keeper$;

-- From PostgreSQL 16, a role that may create roles changes only those it holds
-- with the admin option: the accounts made before the keeper get it (an owner
-- holds it on those he made).
DO $keeper$
DECLARE
    r text;
BEGIN
    PERFORM pg_catalog.set_config('search_path', 'pg_catalog, pg_temp', true);
    IF current_setting('server_version_num')::integer >= 160000
       AND current_setting('vadu_keeper.keeper') = 'vadu_keeper' THEN
        FOR r IN SELECT rolname FROM pg_roles WHERE starts_with(rolname, vadu_keeper.prefix()) AND NOT rolsuper LOOP
            EXECUTE format('GRANT %I TO vadu_keeper WITH ADMIN OPTION, INHERIT FALSE, SET FALSE', r);
        END LOOP;
    END IF;
END
$keeper$;

-- Sessions of other logins opened before: ended where who runs it may,
-- named otherwise.
DO $keeper$
DECLARE
    left_ text[] := vadu_keeper.close_to_others();
BEGIN
    IF left_ <> '{}' THEN
        RAISE WARNING 'These logins may no longer connect to this database but are still connected to it: %. They '
                      'read on until their sessions end: a superuser of the server ends them (on a hosted server, '
                      'ask the host), and a copy into it is refused while they are there.',
                      array_to_string(left_, ', ');
    END IF;
END
$keeper$;

COMMIT;
