# What `cmake --install` puts in place, and the Debian package CPack makes of it: the two
# commands (stripped), the manual page and the bash completion. Included after the targets.
include(GNUInstallDirs)

option(DISKMILL_STRIP_INSTALL "Strip the debug information from the installed commands" ON)
if(DISKMILL_STRIP_INSTALL)
  # Read by the rules install(TARGETS) generates below, in the same install script.
  install(CODE "set(CMAKE_INSTALL_DO_STRIP TRUE)")
endif()
install(TARGETS diskmill-setup show-screen-log RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})

# The manual page, compressed as Debian keeps them.
set(DISKMILL_MAN_PAGE ${PROJECT_BINARY_DIR}/docs/diskmill-setup.1)
configure_file(${PROJECT_SOURCE_DIR}/docs/diskmill-setup.1.in ${DISKMILL_MAN_PAGE} @ONLY)
add_custom_command(OUTPUT ${DISKMILL_MAN_PAGE}.gz
  COMMAND gzip -9n -c ${DISKMILL_MAN_PAGE} > ${DISKMILL_MAN_PAGE}.gz
  DEPENDS ${DISKMILL_MAN_PAGE}
  COMMENT "Compressing the manual page")
add_custom_target(diskmill-man-page ALL DEPENDS ${DISKMILL_MAN_PAGE}.gz)
install(FILES ${DISKMILL_MAN_PAGE}.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)

# The bash completion, from the built command's --help and the key name table.
add_executable(diskmill-key-names packaging/key_names.cpp)
target_include_directories(diskmill-key-names PRIVATE ${PROJECT_SOURCE_DIR})
set(DISKMILL_COMPLETION ${PROJECT_BINARY_DIR}/packaging/diskmill-setup)
add_custom_command(OUTPUT ${DISKMILL_COMPLETION}
  COMMAND ${CMAKE_COMMAND} -DSETUP=$<TARGET_FILE:diskmill-setup>
    -DKEY_NAMES=$<TARGET_FILE:diskmill-key-names>
    -DTEMPLATE=${PROJECT_SOURCE_DIR}/packaging/diskmill-setup.bash.in
    -DOUTPUT=${DISKMILL_COMPLETION}
    -P ${PROJECT_SOURCE_DIR}/packaging/make_completion.cmake
  DEPENDS diskmill-setup diskmill-key-names
    ${PROJECT_SOURCE_DIR}/packaging/diskmill-setup.bash.in
    ${PROJECT_SOURCE_DIR}/packaging/make_completion.cmake
  COMMENT "Generating the bash completion")
add_custom_target(diskmill-completion ALL DEPENDS ${DISKMILL_COMPLETION})
install(FILES ${DISKMILL_COMPLETION}
  DESTINATION ${CMAKE_INSTALL_DATADIR}/bash-completion/completions)

if(DISKMILL_TESTS)
  foreach(test man_page completion installed_tree)
    add_test(NAME install_${test} COMMAND ${PROJECT_SOURCE_DIR}/tests/install/${test}_test.sh)
    set_tests_properties(install_${test} PROPERTIES LABELS install ENVIRONMENT
      "DISKMILL_SOURCE_DIR=${PROJECT_SOURCE_DIR};DISKMILL_BINARY_DIR=${PROJECT_BINARY_DIR};DISKMILL_SETUP=$<TARGET_FILE:diskmill-setup>;DISKMILL_KEY_NAMES=$<TARGET_FILE:diskmill-key-names>;DISKMILL_MAN_PAGE=${DISKMILL_MAN_PAGE};DISKMILL_COMPLETION=${DISKMILL_COMPLETION}")
  endforeach()
endif()

# cpack -G DEB in the build folder: diskmill-setup_<version>_<arch>.deb.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME diskmill-setup)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY
  "configuration and installation program of the Diskmill diskette formatter")
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
  "Loads the formatter's image DISKMILL.COM, proposes a diskette drive table from the
machine's hardware, settles the machine class and writes the configured copy, on a
virtual PC whose drives are host folders and disk images. Interactive in a terminal,
or scripted by key scripts; show-screen-log prints the screens of a run.")
set(DISKMILL_PACKAGE_MAINTAINER "Diskmill maintainers <maintainers@diskmill.invalid>"
  CACHE STRING "The Maintainer field of the Debian package")
set(CPACK_PACKAGE_CONTACT ${DISKMILL_PACKAGE_MAINTAINER})
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_STRIP_FILES ON)
include(CPack)
