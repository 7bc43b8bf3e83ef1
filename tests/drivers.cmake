# The MySQL/MariaDB and ODBC drivers on real servers: a throwaway MariaDB
# server started and stopped by the mariadb fixture, and ODBC data sources
# over the PostgreSQL test cluster and SQLite files, through Debian's ODBC
# drivers (found here, handed to the tests by path).
add_test(NAME mariadb_server_start COMMAND ${PROJECT_SOURCE_DIR}/scripts/mariadb-test-server.sh start ${PROJECT_BINARY_DIR}/mariadbtest)
add_test(NAME mariadb_server_stop COMMAND ${PROJECT_SOURCE_DIR}/scripts/mariadb-test-server.sh stop ${PROJECT_BINARY_DIR}/mariadbtest)
set_tests_properties(mariadb_server_start PROPERTIES FIXTURES_SETUP mariadb)
set_tests_properties(mariadb_server_stop PROPERTIES FIXTURES_CLEANUP mariadb)

find_library(QUORVANE_ODBC_PSQL NAMES psqlodbcw.so PATH_SUFFIXES odbc)
find_library(QUORVANE_ODBC_SQLITE NAMES libsqlite3odbc.so PATH_SUFFIXES odbc)
set(driver_test_env
  QUORVANE_MARIADB_INFO=${PROJECT_BINARY_DIR}/mariadbtest/info
  QUORVANE_ODBC_PSQL=${QUORVANE_ODBC_PSQL}
  QUORVANE_ODBC_SQLITE=${QUORVANE_ODBC_SQLITE})

add_library(quorvane_drivertestsupport STATIC DriverTestSupport.cpp DriverTestSupport.h)
quorvane_target_defaults(quorvane_drivertestsupport)
target_link_libraries(quorvane_drivertestsupport PUBLIC quorvane_testsupport)

quorvane_add_test(mysql_test
  SOURCES MysqlTest.cpp TestMain.cpp LIBS quorvane_drivertestsupport
  FIXTURES postgres mariadb ENVIRONMENT ${driver_test_env})
quorvane_add_test(odbc_test
  SOURCES OdbcTest.cpp TestMain.cpp LIBS quorvane_drivertestsupport
  FIXTURES postgres mariadb ENVIRONMENT ${driver_test_env})
