# The open-database handle, on SQLite files and the PostgreSQL test cluster.
quorvane_add_test(opendatabase_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/OpenDatabaseTest.cpp ${CMAKE_CURRENT_LIST_DIR}/TestMain.cpp
  FIXTURES postgres)
