find_package(Qt6 REQUIRED COMPONENTS Test)
quorvane_add_test(progress_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/ProgressWindowTest.cpp ${CMAKE_CURRENT_LIST_DIR}/AviClipTest.cpp
  LIBS quorvane_uitestsupport Qt6::Test)
