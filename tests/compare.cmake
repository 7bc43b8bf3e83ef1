# The table presence, field definition and stored procedure comparisons,
# run headless on the drivers of the test matrix.
quorvane_add_test(fielddef_test SOURCES FieldDefTest.cpp TestMain.cpp
  FIXTURES ${driver_matrix_fixtures} ENVIRONMENT ${driver_matrix_env})
quorvane_add_test(storedprocs_test SOURCES StoredprocsTest.cpp TestMain.cpp
  FIXTURES ${driver_matrix_fixtures} ENVIRONMENT ${driver_matrix_env})
quorvane_add_test(tabledif_test SOURCES TableDifTest.cpp TestMain.cpp
  FIXTURES ${driver_matrix_fixtures} ENVIRONMENT ${driver_matrix_env})
