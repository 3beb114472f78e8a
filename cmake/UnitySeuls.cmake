# Sources compiled on their own in a unity build, one a line with the reason:
# "file-local names clash" (a helper, a constant or a using-directive at file
# scope that another source of the same target also has). Renaming such names
# (or wrapping them in a namespace of the file) lets the file back into the
# batches.
set(VADU_UNITY_SEULS
  src/app/Fvadu11.cpp  # file-local names clash
  src/app/FvaduP.cpp  # file-local names clash
  src/db/Sauvegarde.cpp  # file-local names clash
  src/import/ImpExp.cpp  # file-local names clash
  src/import/Import.cpp  # file-local names clash
  src/import/LibErr.cpp  # file-local names clash
  src/labels/Etiquette.cpp  # file-local names clash
  src/labels/Fvadu52.cpp  # file-local names clash
  src/platform/adodb/Catalog.cpp  # file-local names clash
  src/platform/adodb/Connection.cpp  # file-local names clash
  src/platform/adodb/DataFile.cpp  # file-local names clash
  src/platform/adodb/PgEngine.cpp  # file-local names clash
  src/platform/adodb/Recordset.cpp  # file-local names clash
  src/platform/adodb/RecordsetSql.cpp  # file-local names clash
  src/platform/adodb/Workgroup.cpp  # file-local names clash
  src/platform/ui/Fin.cpp  # file-local names clash
  src/platform/ui/Shell.cpp  # file-local names clash
  src/racks/wizard/FvaduY.cpp  # file-local names clash
  src/reports/BteAvert.cpp  # file-local names clash
  src/reports/Fvadu5.cpp  # file-local names clash
  src/reports/Fvadu50.cpp  # file-local names clash
  src/reports/Fvadu6.cpp  # file-local names clash
  src/reports/Fvadu8.cpp  # file-local names clash
  src/reports/FvaduA.cpp  # file-local names clash
  src/reports/FvaduD.cpp  # file-local names clash
  src/ui/consult/FvaduB.cpp  # file-local names clash
  src/ui/consult/FvaduM.cpp  # file-local names clash
  src/ui/consult/FvaduMImpression.cpp  # file-local names clash
  src/ui/database/FvaduT.cpp  # file-local names clash
  src/ui/database/FvaduV.cpp  # file-local names clash
  src/ui/main/FvaduE.cpp  # file-local names clash
  src/ui/main/FvaduI.cpp  # file-local names clash
  src/ui/main/FvaduS.cpp  # file-local names clash
  src/ui/main/FvaduSrv.cpp  # file-local names clash
  src/ui/movements/Fvadu2.cpp  # file-local names clash
  src/ui/movements/Fvadu2Enre.cpp  # file-local names clash
  src/ui/movements/Fvadu2Saisie.cpp  # file-local names clash
  src/ui/movements/Fvadu31.cpp  # file-local names clash
  src/ui/movements/Fvadu9.cpp  # file-local names clash
  src/ui/refdata/Fvadu3.cpp  # file-local names clash
  src/ui/refdata/Fvadu32.cpp  # file-local names clash
  src/ui/refdata/Fvadu7.cpp  # file-local names clash
  src/ui/refdata/FvaduFControles.cpp  # file-local names clash
  src/ui/refdata/FvaduG.cpp  # file-local names clash
  src/ui/refdata/FvaduJ.cpp  # file-local names clash
  src/ui/refdata/FvaduO.cpp  # file-local names clash
  tests/db/cellar/test_confiance.cpp  # file-local names clash
  tests/db/cellar/test_fichiers_abimes.cpp  # file-local names clash
  tests/racks/test_ouvreur_deuxcasiers.cpp  # file-local names clash
  tests/racks/test_plans.cpp  # file-local names clash
  tests/ui/fenetres/test_toutes_fenetres.cpp  # file-local names clash
)
