# Sources compiled on their own in a unity build, one a line with the reason:
# "file-local names clash" (a helper, a constant or a using-directive at file
# scope that another source of the same target also has). Renaming such names
# (or wrapping them in a namespace of the file) lets the file back into the
# batches.
set(VADU_UNITY_SEULS
  tests/db/cellar/test_confiance.cpp  # file-local names clash
  tests/db/cellar/test_fichiers_abimes.cpp  # file-local names clash
  tests/racks/test_ouvreur_deuxcasiers.cpp  # file-local names clash
  tests/racks/test_plans.cpp  # file-local names clash
  tests/ui/fenetres/test_toutes_fenetres.cpp  # file-local names clash
)

# Targets kept at eight sources a unit: some of their sources share file-local
# names that larger units would bring together.
set(VADU_UNITY_PAR_HUIT test_reports test_ui_main)
