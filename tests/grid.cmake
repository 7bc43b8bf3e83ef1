find_package(Qt6 REQUIRED COMPONENTS Test)
# The grids' table model, run on SQLite files and on the PostgreSQL test
# cluster; where its failures go, on every driver.
quorvane_add_test(grid_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/BrowseModelTest.cpp ${CMAKE_CURRENT_LIST_DIR}/TestMain.cpp
  FIXTURES ${driver_matrix_fixtures} ENVIRONMENT ${driver_matrix_env})

# The same model in a real grid on Qt's offscreen platform.
quorvane_add_test(grid_view_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/GridViewTest.cpp
  LIBS quorvane_uitestsupport Qt6::Test
  FIXTURES postgres)
