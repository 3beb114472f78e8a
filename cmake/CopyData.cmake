# Copies the program folder's files next to the executable, keeping files the program wrote.
file(GLOB items "${SRC}/*")
foreach(f ${items})
  get_filename_component(n "${f}" NAME)
  if(NOT EXISTS "${DST}/${n}" OR "${f}" IS_NEWER_THAN "${DST}/${n}")
    file(COPY "${f}" DESTINATION "${DST}")
  endif()
endforeach()
