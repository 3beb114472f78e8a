# The libraries of src/ stack one way: a library includes only the headers of
# the libraries below it in this order (one library per folder, the racks'
# subfolders being one library).
#   cmake -DSRC=<source>/src -P tests/couches.cmake
# Fails on an include that goes up, on a folder missing from the order, and
# on an exception below that no include needs any more.
set(ordre
  platform/vb platform/settings platform/profile platform/ui platform/net platform/adodb platform/adodb/pg platform/print
  base db db/access db/cellar app ui/database pairing/richtext racks reports ui/consult inventory import
  tasting pairing labels ui/refdata ui/movements ui/main)
# The includes that still go up, "from>to": the error report still needs the
# cellar it reports on; platform/adodb/pg is built into
# platform_adodb, whose engine and catalog use it.
set(exceptions base>db platform/adodb>platform/adodb/pg)

if(NOT SRC)
  message(FATAL_ERROR "SRC: the src folder")
endif()

function(bibliotheque chemin sortie)
  file(RELATIVE_PATH rel ${SRC} ${chemin})
  get_filename_component(dossier ${rel} DIRECTORY)
  if(dossier MATCHES "^racks(/|$)")
    set(dossier racks)
  endif()
  set(${sortie} "${dossier}" PARENT_SCOPE)
endfunction()

file(GLOB_RECURSE fichiers ${SRC}/*.h ${SRC}/*.cpp)
set(fautes "")
set(aretes "")
set(utilisees "")
foreach(f ${fichiers})
  bibliotheque(${f} de)
  if(de STREQUAL "" OR de STREQUAL "tools")
    continue()
  endif()
  list(FIND ordre ${de} rangDe)
  if(rangDe LESS 0)
    string(APPEND fautes "  ${de}: a library missing from the order (${f})\n")
    continue()
  endif()
  get_filename_component(ici ${f} DIRECTORY)
  file(STRINGS ${f} lignes REGEX "^[ \t]*#[ \t]*include[ \t]*\"")
  foreach(l ${lignes})
    string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]*\"([^\"]+)\".*" "\\1" nom "${l}")
    if(EXISTS ${ici}/${nom})
      set(cible ${ici}/${nom})
    elseif(EXISTS ${SRC}/${nom})
      set(cible ${SRC}/${nom})
    else()
      continue()
    endif()
    bibliotheque(${cible} vers)
    if(vers STREQUAL de OR vers STREQUAL "")
      continue()
    endif()
    list(APPEND aretes "${de}>${vers}")
    list(FIND ordre ${vers} rangVers)
    if(rangVers GREATER rangDe)
      list(FIND exceptions "${de}>${vers}" e)
      if(e LESS 0)
        file(RELATIVE_PATH rel ${SRC} ${f})
        string(APPEND fautes "  ${rel} includes ${nom}: ${vers} is above ${de}\n")
      else()
        list(APPEND utilisees "${de}>${vers}")
      endif()
    endif()
  endforeach()
endforeach()

foreach(e ${exceptions})
  list(FIND utilisees ${e} i)
  if(i LESS 0)
    string(APPEND fautes "  ${e}: no include goes that way any more; take it off the exceptions\n")
  endif()
endforeach()

# The pairs of libraries that include each other, for the record.
list(REMOVE_DUPLICATES aretes)
set(paires 0)
foreach(a ${aretes})
  string(REPLACE ">" ";" ab ${a})
  list(GET ab 0 x)
  list(GET ab 1 y)
  list(FIND aretes "${y}>${x}" r)
  if(r GREATER_EQUAL 0 AND x STRLESS y)
    math(EXPR paires "${paires} + 1")
    message(STATUS "both ways: ${x} and ${y}")
  endif()
endforeach()
message(STATUS "${paires} pairs of libraries include each other")

if(fautes)
  message(FATAL_ERROR "Includes against the order of the libraries:\n${fautes}")
endif()
