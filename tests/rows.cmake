# The row comparison, run headless on SQLite files and on the PostgreSQL test
# cluster.
quorvane_add_test(rowdif_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/RowDifTest.cpp ${CMAKE_CURRENT_LIST_DIR}/TestMain.cpp
  FIXTURES postgres)

# Every way of walking the rows gives the same lines, on each engine and
# across engines.
quorvane_add_test(rowstrategy_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/RowStrategyTest.cpp ${CMAKE_CURRENT_LIST_DIR}/TestMain.cpp
  FIXTURES ${driver_matrix_fixtures} ENVIRONMENT ${driver_matrix_env})

# A failure on one row's value names the database, the table, the row's
# key and the field.
quorvane_add_test(rowfailure_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/RowFailureTest.cpp ${CMAKE_CURRENT_LIST_DIR}/TestMain.cpp
  FIXTURES ${driver_matrix_fixtures} ENVIRONMENT ${driver_matrix_env})

# The row filters: a condition on both sides, and the fields compared.
quorvane_add_test(rowfilter_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/RowFilterTest.cpp ${CMAKE_CURRENT_LIST_DIR}/TestMain.cpp
  FIXTURES ${driver_matrix_fixtures} ENVIRONMENT ${driver_matrix_env})

# The checksum walk's row hashes agree across engines for every kind of
# value.
quorvane_add_test(checksumhash_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/ChecksumHashTest.cpp ${CMAKE_CURRENT_LIST_DIR}/TestMain.cpp
  FIXTURES ${driver_matrix_fixtures} ENVIRONMENT ${driver_matrix_env})
