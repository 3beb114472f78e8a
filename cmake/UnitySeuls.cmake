# Sources compiled on their own in a unity build, one a line with the reason:
# "file-local names clash" (a helper, a constant or a using-directive at file
# scope that another source of the same target also has). Renaming such names
# (or wrapping them in a namespace of the file) lets the file back into the
# batches. None today: every source compiles in the units.
set(VADU_UNITY_SEULS
)
