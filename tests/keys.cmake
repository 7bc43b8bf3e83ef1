# The key pairing dialog, driven on the offscreen platform, and the key
# values, on SQLite files and on the PostgreSQL test cluster.
find_package(Qt6 REQUIRED COMPONENTS Test)
quorvane_add_test(keyfinder_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/KeyFinderTest.cpp
  LIBS quorvane_uitestsupport Qt6::Test)
quorvane_add_test(keyvalues_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/KeyValuesTest.cpp ${CMAKE_CURRENT_LIST_DIR}/TestMain.cpp
  FIXTURES postgres)
