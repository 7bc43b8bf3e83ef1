# The row comparison, run headless on SQLite files and on the PostgreSQL test
# cluster.
quorvane_add_test(rowdif_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/RowDifTest.cpp ${CMAKE_CURRENT_LIST_DIR}/TestMain.cpp
  FIXTURES postgres)
