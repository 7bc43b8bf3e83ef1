# The whole database's script: rows in the order of the foreign keys, a
# cycle, and the round trip through each engine's own client.
quorvane_add_test(databasescript_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/DatabaseScriptTest.cpp ${CMAKE_CURRENT_LIST_DIR}/TestMain.cpp
  LIBS quorvane_clitestsupport
  FIXTURES ${driver_matrix_fixtures}
  ENVIRONMENT ${driver_matrix_env})
