# Where `cmake --install` puts the program, and the Debian package CPack
# makes of it (`cpack -G DEB` in the build folder).
include(GNUInstallDirs)

install(TARGETS quorvane quorvane-cli RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES ${PROJECT_SOURCE_DIR}/resources/quorvane.desktop
        DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
foreach(size 16 24 32 48 64 128 256)
  install(FILES ${PROJECT_SOURCE_DIR}/resources/icons/${size}x${size}/quorvane.png
          DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps)
endforeach()

# Manual pages go in compressed, as Debian's tools expect them, and so does
# the package's change log.
find_program(GZIP_PROGRAM gzip REQUIRED)
set(man_pages "")
foreach(page quorvane.1 quorvane-cli.1)
  set(compressed ${CMAKE_CURRENT_BINARY_DIR}/man/${page}.gz)
  add_custom_command(OUTPUT ${compressed}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_CURRENT_BINARY_DIR}/man
    COMMAND ${GZIP_PROGRAM} -9 -n -c ${PROJECT_SOURCE_DIR}/resources/${page} > ${compressed}
    DEPENDS ${PROJECT_SOURCE_DIR}/resources/${page})
  list(APPEND man_pages ${compressed})
endforeach()

# The documentation folder: the README, the manual as a web page (what Help >
# Contents opens), the copyright and the change log. The build folder holds
# it at the same place relative to the programs (share/doc/quorvane beside
# app/ and tests/), so a program run from the build finds it too.
set(doc_dir ${PROJECT_BINARY_DIR}/share/doc/quorvane)
configure_file(${PROJECT_SOURCE_DIR}/README.md ${doc_dir}/README.md COPYONLY)
configure_file(${PROJECT_SOURCE_DIR}/resources/changelog.in ${CMAKE_CURRENT_BINARY_DIR}/changelog @ONLY)
set(doc_files ${doc_dir}/changelog.gz)
add_custom_command(OUTPUT ${doc_dir}/changelog.gz
  COMMAND ${GZIP_PROGRAM} -9 -n -c ${CMAKE_CURRENT_BINARY_DIR}/changelog > ${doc_dir}/changelog.gz
  DEPENDS ${CMAKE_CURRENT_BINARY_DIR}/changelog)
find_program(MANDOC_PROGRAM mandoc)
if(MANDOC_PROGRAM)
  add_custom_command(OUTPUT ${doc_dir}/quorvane.html
    COMMAND ${MANDOC_PROGRAM} -Thtml ${PROJECT_SOURCE_DIR}/resources/quorvane.1 > ${doc_dir}/quorvane.html
    DEPENDS ${PROJECT_SOURCE_DIR}/resources/quorvane.1)
  list(APPEND doc_files ${doc_dir}/quorvane.html)
else()
  message(STATUS "mandoc not found: Help > Contents opens the README instead of the manual")
endif()
add_custom_target(quorvane_man_pages ALL DEPENDS ${man_pages} ${doc_files})
install(FILES ${man_pages} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES ${doc_dir}/README.md ${PROJECT_SOURCE_DIR}/resources/copyright ${doc_files}
        DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/quorvane)

set(CPACK_PACKAGE_NAME quorvane)
set(CPACK_PACKAGE_VENDOR "Harrowfen")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "compares two relational databases and lists their differences")
# One paragraph, in lines short enough for the package tools: a list of
# strings would be joined with ";".
string(JOIN "\n" CPACK_PACKAGE_DESCRIPTION
  "Quorvane compares two databases (SQLite, PostgreSQL, MariaDB/MySQL, ODBC):"
  "their stored procedures, their tables, the field definitions of a table"
  "pair and the rows of a table pair matched by keys. quorvane-cli runs the"
  "same comparisons without windows.")
set(CPACK_PACKAGE_CONTACT "Quorvane developers <quorvane@harrowfen.invalid>")
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION database)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Qt loads these as plugins, so no library scan finds them: the window
# system's, and the SQL drivers of the aliases.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "qt6-qpa-plugins, libqt6sql6-sqlite")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "libqt6sql6-psql, libqt6sql6-mysql, libqt6sql6-odbc")
set(CPACK_GENERATOR DEB)
include(CPack)
