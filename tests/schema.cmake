# The schema comparison and its scripts on the drivers of the test matrix,
# the SQLite scripts applied with sqlite3.
quorvane_add_test(schemadif_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/SchemaDifTest.cpp ${CMAKE_CURRENT_LIST_DIR}/TestMain.cpp
  LIBS quorvane_clitestsupport
  FIXTURES ${driver_matrix_fixtures}
  ENVIRONMENT ${driver_matrix_env})
