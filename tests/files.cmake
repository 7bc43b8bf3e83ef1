# Files read from outside: every reader refuses what is not a regular file,
# the command line included. A reader that opened a pipe would wait for
# ever, so the time limit is short.
quorvane_add_test(regular_file_test
  SOURCES RegularFileTest.cpp
  LIBS quorvane_cli quorvane_uitestsupport quorvane_clitestsupport
  ENVIRONMENT QUORVANE_CLI=$<TARGET_FILE:quorvane-cli>)
add_dependencies(regular_file_test quorvane-cli)
set_tests_properties(regular_file_test PROPERTIES TIMEOUT 120)
