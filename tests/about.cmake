# Version information and the About window.

# Reads the version block of the built program itself, so it needs the
# program built first.
quorvane_add_test(version_info_test
  SOURCES VersionInfoTest.cpp TestMain.cpp
  LIBS quorvane_clitestsupport
  ENVIRONMENT QUORVANE_EXE=$<TARGET_FILE:quorvane> QUORVANE_VERSION_FILE_FLAGS=${QUORVANE_VERSION_FILE_FLAGS}
              QUORVANE_VERSION_TOOL=$<TARGET_FILE:quorvane_version_block>)
add_dependencies(version_info_test quorvane quorvane_version_block)

# The test program carries the program's version block too, so the window
# shows the program's own version text.
quorvane_add_test(about_test
  SOURCES AboutTest.cpp
  LIBS quorvane_uitestsupport
  ENVIRONMENT QUORVANE_VERSION_FILE_FLAGS=${QUORVANE_VERSION_FILE_FLAGS})
quorvane_add_version_resource(about_test)
