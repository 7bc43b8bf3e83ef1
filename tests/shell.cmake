find_package(Qt6 REQUIRED COMPONENTS Test)
quorvane_add_test(shell_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/ViewResultsTest.cpp ${CMAKE_CURRENT_LIST_DIR}/LoginTest.cpp
          ${CMAKE_CURRENT_LIST_DIR}/MainWindowTest.cpp
  LIBS quorvane_uitestsupport Qt6::Test)
# Help > Contents is checked against the build's documentation folder.
add_dependencies(shell_test quorvane_man_pages)
