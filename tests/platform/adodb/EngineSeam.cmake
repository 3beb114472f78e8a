# Fails when a source file outside src/platform/adodb names an engine: the
# SQLite engine's C API (its header, functions, types, result codes) or the
# connection's raw handle, or the server engine (its pieces, its client
# library and calls, its catalog, its maintenance, the engines' own words for
# a file's settings and row ids). The program reaches its database through
# the data layer only, and asks the connection or the address what their
# engine offers (adodb::Feature).
# Run as: cmake -DSRC=<src folder> -P EngineSeam.cmake
file(GLOB_RECURSE sources RELATIVE "${SRC}" "${SRC}/*.cpp" "${SRC}/*.h")
set(engine "sqlite3|SQLITE_|(->|\\.)Handle\\(\\)")
set(server "adodb::pg|platform/adodb/pg/|libpq|PQ[a-z]+\\(|pg_conn|PGconn|[Pp][Oo][Ss][Tt][Gg][Rr][Ee][Ss]|pg_roles|pg_catalog|VACUUM|PRAGMA|(^|[^A-Za-z0-9_])rowid([^A-Za-z0-9_]|$)|EstAdresseServeur")
set(found "")
foreach(f IN LISTS sources)
    if(f MATCHES "^platform/adodb/")
        continue()
    endif()
    file(STRINGS "${SRC}/${f}" lines REGEX "${engine}|${server}")
    foreach(line IN LISTS lines)
        string(STRIP "${line}" line)
        # A text of the program's own table of texts ({"0520mes", "..."}) may
        # name the address users type; the engine's API may not.
        if(line MATCHES "^\\{\"[0-9][0-9][0-9][0-9][a-z]+\", " AND NOT line MATCHES "${engine}")
            continue()
        endif()
        list(APPEND found "src/${f}: ${line}")
    endforeach()
endforeach()
if(found)
    list(JOIN found "\n" text)
    message(FATAL_ERROR "An engine is named outside src/platform/adodb:\n${text}")
endif()
