find_package(Qt6 REQUIRED COMPONENTS Test)
# The progress window, and cancelling a comparison through it on every
# driver of the matrix.
quorvane_add_test(progress_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/ProgressWindowTest.cpp ${CMAKE_CURRENT_LIST_DIR}/AviClipTest.cpp
          ${CMAKE_CURRENT_LIST_DIR}/CancelTest.cpp
  LIBS quorvane_uitestsupport Qt6::Test
  FIXTURES ${driver_matrix_fixtures} ENVIRONMENT ${driver_matrix_env})
