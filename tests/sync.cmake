# "Generate SQL": a literal SQLite runs, and the scripts of the row
# comparison applied by each engine's own client on SQLite files, the
# PostgreSQL test cluster and the MariaDB test server.
quorvane_add_test(syncscript_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/SyncScriptTest.cpp ${CMAKE_CURRENT_LIST_DIR}/TestMain.cpp
  LIBS quorvane_sqlite quorvane_clitestsupport
  FIXTURES ${driver_matrix_fixtures}
  ENVIRONMENT ${driver_matrix_env})

# The command line as a sync pipeline, run from outside.
quorvane_add_test(cli_sync_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/CliSyncTest.cpp ${CMAKE_CURRENT_LIST_DIR}/TestMain.cpp
  LIBS quorvane_clitestsupport
  FIXTURES postgres
  ENVIRONMENT QUORVANE_CLI=$<TARGET_FILE:quorvane-cli>)
add_dependencies(cli_sync_test quorvane-cli)

# The SQL text of every dialect, and sync scripts written from rows handed
# in: no database.
quorvane_add_test(dialect_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/DialectTest.cpp ${CMAKE_CURRENT_LIST_DIR}/TestMain.cpp
  LIBS quorvane_sqlite quorvane_postgres quorvane_mysql quorvane_odbc)
