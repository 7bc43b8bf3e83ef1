# PostgreSQL's schema reading and its schema statements, on the test cluster.
quorvane_add_test(postgres_schema_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/PostgresSchemaTest.cpp ${CMAKE_CURRENT_LIST_DIR}/TestMain.cpp
  LIBS quorvane_postgres quorvane_clitestsupport
  FIXTURES postgres)
