# The field definition and stored procedure comparisons, run headless on
# SQLite files and on the PostgreSQL test cluster.
quorvane_add_test(fielddef_test SOURCES FieldDefTest.cpp TestMain.cpp FIXTURES postgres)
quorvane_add_test(storedprocs_test SOURCES StoredprocsTest.cpp TestMain.cpp FIXTURES postgres)
