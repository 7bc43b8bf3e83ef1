# Exact key and value handling of the row comparison: the value rules on
# their own, and the same tables compared on SQLite, PostgreSQL and MariaDB
# and across them.
quorvane_add_test(exactvalues_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/ExactValuesTest.cpp ${CMAKE_CURRENT_LIST_DIR}/TestMain.cpp
  FIXTURES ${driver_matrix_fixtures} ENVIRONMENT ${driver_matrix_env})
