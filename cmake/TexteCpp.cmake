# cmake -DDE=<text file> -DVERS=<header> -DNOM=<name> -P TexteCpp.cmake
# Writes a header that holds a text file as one C++ string, NOM, so that a file
# shipped as it is and the code that runs it keep one text.
file(READ ${DE} texte)
set(delimiteur "vadu_texte")
string(FIND "${texte}" ")${delimiteur}\"" pris)
if(NOT pris EQUAL -1)
  message(FATAL_ERROR "${DE} holds the string's end marker")
endif()
set(sortie "// Made by the build from ${DE}: edit that file.\n#pragma once\ninline constexpr const char ${NOM}[] = R\"${delimiteur}(${texte})${delimiteur}\";\n")
# Written only when changed: what includes it is not built again for nothing.
if(EXISTS ${VERS})
  file(READ ${VERS} avant)
endif()
if(NOT "${avant}" STREQUAL "${sortie}")
  file(WRITE ${VERS} "${sortie}")
endif()
