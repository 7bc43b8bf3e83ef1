# Faults of a database under a run (a server stopped, a backend ended, a
# SQLite file locked, damaged or replaced), each through quorvane-cli and a
# few through the main window. The cases that stop a server start one of
# their own with the fixtures' scripts, some reaching it through a relay
# that stops it (SIGSTOP) at a chosen point of the run; the shared cluster
# serves the rest.
find_package(Qt6 REQUIRED COMPONENTS Test)
quorvane_add_test(fault_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/FaultTest.cpp
  LIBS quorvane_uitestsupport quorvane_clitestsupport Qt6::Test
  FIXTURES postgres
  ENVIRONMENT QUORVANE_CLI=$<TARGET_FILE:quorvane-cli>)
add_dependencies(fault_test quorvane-cli)
