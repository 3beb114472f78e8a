# Sources compiled on their own in a unity build, one a line with the reason:
# "file-local names clash" (a helper, a constant or a using-directive at file
# scope that another source of the same target also has). Renaming such names
# (or wrapping them in a namespace of the file) lets the file back into the
# batches.
set(VADU_UNITY_SEULS
  src/import/ImpExp.cpp  # file-local names clash
  src/import/Import.cpp  # file-local names clash
  src/import/LibErr.cpp  # file-local names clash
  src/platform/adodb/Catalog.cpp  # file-local names clash
  src/platform/adodb/Connection.cpp  # file-local names clash
  src/platform/adodb/DataFile.cpp  # file-local names clash
  src/platform/adodb/PgEngine.cpp  # file-local names clash
  src/platform/adodb/Recordset.cpp  # file-local names clash
  src/platform/adodb/RecordsetSql.cpp  # file-local names clash
  src/platform/adodb/Workgroup.cpp  # file-local names clash
)

# Targets kept at eight sources a unit: some of their sources share file-local
# names that larger units would bring together.
set(VADU_UNITY_PAR_HUIT platform_adodb)
