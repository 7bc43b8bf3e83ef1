# Settings every Quorvane target shares.
function(quorvane_target_defaults target)
  target_compile_features(${target} PUBLIC cxx_std_20)
  target_include_directories(${target} PUBLIC ${PROJECT_SOURCE_DIR})
  target_compile_options(${target} PRIVATE -Wall -Wextra)
  set_target_properties(${target} PROPERTIES AUTOMOC ON)
endfunction()

# quorvane_add_test(NAME source... [LIBS lib...] [FIXTURES fixture...] [ENVIRONMENT var=value...])
# One GoogleTest executable run by CTest on Qt's offscreen platform.
function(quorvane_add_test name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS;FIXTURES;ENVIRONMENT" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  quorvane_target_defaults(${name})
  set_target_properties(${name} PROPERTIES AUTOUIC ON AUTORCC ON
    AUTOUIC_SEARCH_PATHS ${PROJECT_SOURCE_DIR}/resources)
  target_link_libraries(${name} PRIVATE quorvane_testsupport ${ARG_LIBS} GTest::gtest GTest::gmock)
  add_test(NAME ${name} COMMAND ${name})
  set(env QT_QPA_PLATFORM=offscreen
          QUORVANE_SOURCE_DIR=${PROJECT_SOURCE_DIR}
          QUORVANE_PG_INFO=${PROJECT_BINARY_DIR}/pgtest/info
          ${ARG_ENVIRONMENT})
  set_tests_properties(${name} PROPERTIES ENVIRONMENT "${env}" TIMEOUT 600)
  if(ARG_FIXTURES)
    set_tests_properties(${name} PROPERTIES FIXTURES_REQUIRED "${ARG_FIXTURES}")
  endif()
endfunction()
