# Result lines as records and quorvane-cli's --format json, on every driver
# of the matrix, in this process and through the built executable. The
# program's own host is asked whether it takes records, so these link the
# windows; the executable does not.
quorvane_add_test(cli_json_test
  SOURCES CliJsonTest.cpp ReceivedDataTest.cpp
  LIBS quorvane_cli quorvane_uitestsupport quorvane_clitestsupport
  FIXTURES ${driver_matrix_fixtures}
  ENVIRONMENT ${driver_matrix_env} QUORVANE_CLI=$<TARGET_FILE:quorvane-cli>)
add_dependencies(cli_json_test quorvane-cli)
