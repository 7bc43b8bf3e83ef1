# The time bound a user sets (TIMEOUT, --timeout): quorvane-cli run from
# outside against tables another session holds locked, on every driver. A
# run that hangs is killed by the test itself; the limit here is a last
# guard.
quorvane_add_test(timeout_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/TimeoutTest.cpp ${CMAKE_CURRENT_LIST_DIR}/TestMain.cpp
  LIBS quorvane_clitestsupport
  FIXTURES ${driver_matrix_fixtures}
  ENVIRONMENT ${driver_matrix_env} QUORVANE_CLI=$<TARGET_FILE:quorvane-cli>)
add_dependencies(timeout_test quorvane-cli)
set_tests_properties(timeout_test PROPERTIES TIMEOUT 300)
