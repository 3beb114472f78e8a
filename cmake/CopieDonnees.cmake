# cmake -DDE=<data folder> -DVERS=<build folder> -P CopieDonnees.cmake
# Copies the program's files into the build folder; file(COPY) leaves alone
# the files already there unchanged.
file(COPY ${DE}/ DESTINATION ${VERS})
