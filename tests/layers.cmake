# The layers the folders stand for: every include of the library folders
# read, and each that climbs a layer, crosses into another engine's folder,
# reaches an engine from outside access/'s factory calls, reaches an engine
# from a comparison, or pulls a widget below ui/ named with its file, line
# and rule. The check's own test runs it on small trees made to break each
# rule.
find_package(Qt6 REQUIRED COMPONENTS Widgets)
get_target_property(qt_widgets_headers Qt6::Widgets INTERFACE_INCLUDE_DIRECTORIES)
list(FILTER qt_widgets_headers INCLUDE REGEX "/QtWidgets$")

add_executable(layer_check ${CMAKE_CURRENT_LIST_DIR}/LayerCheck.cpp)
quorvane_target_defaults(layer_check)
add_test(NAME layer_check COMMAND layer_check ${PROJECT_SOURCE_DIR} ${qt_widgets_headers})

quorvane_add_test(layer_check_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/LayerCheckTest.cpp ${CMAKE_CURRENT_LIST_DIR}/TestMain.cpp
  LIBS quorvane_clitestsupport
  ENVIRONMENT QUORVANE_LAYER_CHECK=$<TARGET_FILE:layer_check> QUORVANE_WIDGETS_HEADERS=${qt_widgets_headers})
add_dependencies(layer_check_test layer_check)
