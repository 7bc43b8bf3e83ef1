# The whole database's script: rows in the order of the foreign keys, a
# cycle, and the round trip through each engine's own client, also from
# quorvane-cli database --sql.
quorvane_add_test(databasescript_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/DatabaseScriptTest.cpp ${CMAKE_CURRENT_LIST_DIR}/TestMain.cpp
  LIBS quorvane_clitestsupport
  FIXTURES ${driver_matrix_fixtures}
  ENVIRONMENT ${driver_matrix_env} QUORVANE_CLI=$<TARGET_FILE:quorvane-cli>)
add_dependencies(databasescript_test quorvane-cli)
