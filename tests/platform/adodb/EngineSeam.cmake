# Fails when a source file outside src/platform/adodb names the SQLite engine's
# C API (its header, functions, types, result codes) or the connection's raw
# handle: the program reaches its database through the data layer only.
# Run as: cmake -DSRC=<src folder> -P EngineSeam.cmake
file(GLOB_RECURSE sources RELATIVE "${SRC}" "${SRC}/*.cpp" "${SRC}/*.h")
set(found "")
foreach(f IN LISTS sources)
    if(f MATCHES "^platform/adodb/")
        continue()
    endif()
    file(STRINGS "${SRC}/${f}" lines REGEX "sqlite3|SQLITE_|(->|\\.)Handle\\(\\)")
    foreach(line IN LISTS lines)
        string(STRIP "${line}" line)
        list(APPEND found "src/${f}: ${line}")
    endforeach()
endforeach()
if(found)
    list(JOIN found "\n" text)
    message(FATAL_ERROR "The engine is named outside src/platform/adodb:\n${text}")
endif()
