# quorvane-cli: its command line, and the built executable run from outside
# on SQLite files and the PostgreSQL test cluster. The viewer's own Save is
# the reference for --output, so these tests link the windows; the
# executable does not.
quorvane_add_test(cli_test
  SOURCES CliTest.cpp CliCommandLineTest.cpp
  LIBS quorvane_cli quorvane_uitestsupport quorvane_clitestsupport
  FIXTURES postgres
  ENVIRONMENT QUORVANE_CLI=$<TARGET_FILE:quorvane-cli>)
add_dependencies(cli_test quorvane-cli)

# quorvane-cli database: two whole databases on SQLite files and on the
# PostgreSQL test cluster.
quorvane_add_test(cli_database_test
  SOURCES CliDatabaseTest.cpp TestMain.cpp
  LIBS quorvane_clitestsupport
  FIXTURES postgres
  ENVIRONMENT QUORVANE_CLI=$<TARGET_FILE:quorvane-cli>)
add_dependencies(cli_database_test quorvane-cli)
