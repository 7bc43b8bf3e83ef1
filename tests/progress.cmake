quorvane_add_test(progress_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/ProgressWindowTest.cpp ${CMAKE_CURRENT_LIST_DIR}/AviClipTest.cpp
  LIBS quorvane_uitestsupport)
