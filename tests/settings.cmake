# Parameter lines and the settings store that the desktop program and
# quorvane-cli share.
quorvane_add_test(settings_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/SettingsStoreTest.cpp ${CMAKE_CURRENT_LIST_DIR}/TestMain.cpp
  LIBS quorvane_cli)
