# What only the MySQL/MariaDB and only the ODBC driver do, on real servers:
# the throwaway MariaDB server, and ODBC data sources over the PostgreSQL
# test cluster and SQLite files. The cases every driver shares run in the
# driver suites of the other tests.
quorvane_add_test(mysql_test
  SOURCES MysqlTest.cpp MysqlSchemaTest.cpp TestMain.cpp
  FIXTURES ${driver_matrix_fixtures} ENVIRONMENT ${driver_matrix_env})
quorvane_add_test(odbc_test
  SOURCES OdbcTest.cpp OdbcSchemaTest.cpp TestMain.cpp
  FIXTURES ${driver_matrix_fixtures} ENVIRONMENT ${driver_matrix_env})
