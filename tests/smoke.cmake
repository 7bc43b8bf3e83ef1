find_package(Qt6 REQUIRED COMPONENTS Test)
# The program under a real X server with a window manager, on the demo
# databases, at the normal scale and at twice it; screenshots of each step
# land in the build folder's screenshots/.
add_test(NAME smoke_demo COMMAND ${CMAKE_COMMAND} -E env QUORVANE_DEMO_DIR=${PROJECT_BINARY_DIR}/smoke-demo
         ${PROJECT_SOURCE_DIR}/scripts/make-demo.sh --force)
set_tests_properties(smoke_demo PROPERTIES FIXTURES_SETUP smoke_demo)

add_executable(smoke_test ${CMAKE_CURRENT_LIST_DIR}/SmokeTest.cpp)
quorvane_target_defaults(smoke_test)
target_link_libraries(smoke_test PRIVATE quorvane_uitestsupport Qt6::Test GTest::gtest)
foreach(scale 1 2)
  add_test(NAME smoke_x11_scale${scale}
           COMMAND ${PROJECT_SOURCE_DIR}/scripts/x11-session.sh $<TARGET_FILE:smoke_test>)
  set_tests_properties(smoke_x11_scale${scale} PROPERTIES
    ENVIRONMENT "QT_SCALE_FACTOR=${scale};QUORVANE_DEMO=${PROJECT_BINARY_DIR}/smoke-demo;QUORVANE_SCREENSHOTS=${PROJECT_BINARY_DIR}/screenshots/scale${scale}"
    FIXTURES_REQUIRED smoke_demo
    SKIP_RETURN_CODE 77
    TIMEOUT 300)
endforeach()

# The installed-style program itself: its login dialog ignores Escape, and
# closing it from the window manager ends the program.
add_test(NAME smoke_x11_program
         COMMAND ${PROJECT_SOURCE_DIR}/scripts/x11-session.sh ${PROJECT_SOURCE_DIR}/scripts/x11-program-check.sh
                 $<TARGET_FILE:quorvane>)
set_tests_properties(smoke_x11_program PROPERTIES
  ENVIRONMENT "QUORVANE_DEMO=${PROJECT_BINARY_DIR}/smoke-demo;QUORVANE_SCREENSHOTS=${PROJECT_BINARY_DIR}/screenshots"
  FIXTURES_REQUIRED smoke_demo
  SKIP_RETURN_CODE 77
  TIMEOUT 120)
