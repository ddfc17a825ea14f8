# Installation of the three programs with their manual pages and bash
# completion, the Debian package built by `make package`, and the tests that
# keep both honest: the manual-page lint and the package-contents check.

include(GNUInstallDirs)

# Installing (and packaging) takes the build as it is: `make package` and
# `make demo` build first, and the package test must not start a build of
# its own in the middle of a test run.
set(CMAKE_SKIP_INSTALL_ALL_DEPENDENCY TRUE)

# The programs are installed as they become part of the build; a tree in
# which one of them is missing still configures.
foreach(program scrivel quillet tallier)
  if(TARGET ${program})
    install(TARGETS ${program} RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
  endif()
endforeach()

# Who answers for the package: its Maintainer field and its changelog.
set(VELMARK_MAINTAINER "Velmark Tools Team <velmark-tools@lists.velmark.org>")

# Directories made by an install are 0755 whatever the umask, as the package
# must have them.
set(CMAKE_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
  OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE
  WORLD_READ WORLD_EXECUTE)

set(VELMARK_MAN_PAGES
  ${CMAKE_SOURCE_DIR}/doc/scrivel.1
  ${CMAKE_SOURCE_DIR}/doc/quillet.1
  ${CMAKE_SOURCE_DIR}/doc/tallier.1)

# The installed documents are made in the build tree: the manual pages
# gzipped with the release in their footer, and the changelog gzipped.
set(VELMARK_DOC_DIR ${CMAKE_BINARY_DIR}/doc)
set(VELMARK_INSTALLED_PAGES)
foreach(page ${VELMARK_MAN_PAGES})
  get_filename_component(name ${page} NAME)
  set(out ${VELMARK_DOC_DIR}/${name}.gz)
  add_custom_command(OUTPUT ${out}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${VELMARK_DOC_DIR}
    COMMAND sh ${CMAKE_SOURCE_DIR}/packaging/man-page.sh ${page} ${out}
               ${VELMARK_VERSION}
    DEPENDS ${page} ${CMAKE_SOURCE_DIR}/packaging/man-page.sh
    VERBATIM)
  list(APPEND VELMARK_INSTALLED_PAGES ${out})
endforeach()
configure_file(${CMAKE_SOURCE_DIR}/packaging/changelog.in
               ${VELMARK_DOC_DIR}/changelog @ONLY)
add_custom_command(OUTPUT ${VELMARK_DOC_DIR}/changelog.gz
  COMMAND sh -c "gzip -9nc \"$1\" >\"$1.gz\"" _ ${VELMARK_DOC_DIR}/changelog
  DEPENDS ${VELMARK_DOC_DIR}/changelog
  VERBATIM)
add_custom_target(velmark_docs ALL
  DEPENDS ${VELMARK_INSTALLED_PAGES} ${VELMARK_DOC_DIR}/changelog.gz)

install(FILES ${VELMARK_INSTALLED_PAGES} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES ${CMAKE_SOURCE_DIR}/packaging/copyright
              ${VELMARK_DOC_DIR}/changelog.gz
        DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/doc/velmark-tools)

# bash-completion loads completions on demand by command name, so the one
# script is installed under each program's name.
foreach(program scrivel quillet tallier)
  install(FILES ${CMAKE_SOURCE_DIR}/completion/velmark-tools.bash
          DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/bash-completion/completions
          RENAME ${program})
endforeach()

# Debian package (make package).
set(CPACK_PACKAGE_NAME velmark-tools)
set(CPACK_PACKAGE_VENDOR "Velmark help tools")
set(CPACK_PACKAGE_CONTACT "${VELMARK_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${VELMARK_MAINTAINER}")
set(CPACK_PACKAGE_VERSION ${VELMARK_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY
  "Velmark help authoring tools: preprocessor and include-file converters")
set(CPACK_PACKAGE_DESCRIPTION
"scrivel preprocesses Velmark help source: imbeds, symbols, macros,
conditional sections and values taken from C headers.
quillet turns C and C++ sources into escaped include files for scrivel.
tallier turns the exports of a module-definition file into an
export-directive file for a linker.")
set(CPACK_DEBIAN_PACKAGE_SECTION devel)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION TRUE)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
# The dependencies are read off the programs themselves, so a build with the
# sanitizers also names their run-time libraries.
find_program(VELMARK_DPKG_SHLIBDEPS dpkg-shlibdeps)
if(VELMARK_DPKG_SHLIBDEPS)
  set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
else()
  set(CPACK_DEBIAN_PACKAGE_DEPENDS "libc6, libstdc++6, libgcc-s1")
endif()
# Installed programs carry no debugging information, as Debian packages do.
set(CPACK_STRIP_FILES TRUE)
set(CPACK_GENERATOR DEB)
include(CPack)

# Tests.
add_test(NAME doc/man_lint
  COMMAND ${CMAKE_SOURCE_DIR}/tests/package/man_lint.sh ${VELMARK_MAN_PAGES})

add_test(NAME package/deb_contents
  COMMAND ${CMAKE_SOURCE_DIR}/tests/package/deb_check.sh
          ${CMAKE_CPACK_COMMAND} ${CMAKE_BINARY_DIR}
          ${CMAKE_BINARY_DIR}/package-check)
set_tests_properties(package/deb_contents PROPERTIES SKIP_RETURN_CODE 77
  RESOURCE_LOCK velmark_install)

# What users get: the release build installed with `make install`, the
# package held to lintian and the hardening, `make demo` on a fresh copy,
# and the dependency check `make demo` and `make test` start with. The
# sanitizer build is for testing only, so these run in the plain build.
if(NOT SANITIZE)
  add_test(NAME package/install_uninstall
    COMMAND ${CMAKE_SOURCE_DIR}/tests/package/install_check.sh
            ${CMAKE_SOURCE_DIR} ${CMAKE_BINARY_DIR}
            ${CMAKE_BINARY_DIR}/install-check ${VELMARK_VERSION})
  add_test(NAME package/lintian
    COMMAND ${CMAKE_SOURCE_DIR}/tests/package/lintian_check.sh
            ${CMAKE_CPACK_COMMAND} ${CMAKE_BINARY_DIR}
            ${CMAKE_BINARY_DIR}/lintian-check ${VELMARK_VERSION}
            ${VELMARK_MAINTAINER})
  set_tests_properties(package/install_uninstall package/lintian
    PROPERTIES RESOURCE_LOCK velmark_install)
  add_test(NAME package/demo
    COMMAND ${CMAKE_SOURCE_DIR}/tests/package/demo_check.sh
            ${CMAKE_SOURCE_DIR} ${CMAKE_BINARY_DIR}/demo-check 2)
  set_tests_properties(package/demo PROPERTIES PROCESSORS 2)
  add_test(NAME package/dependencies
    COMMAND ${CMAKE_SOURCE_DIR}/tests/package/deps_check.sh
            ${CMAKE_SOURCE_DIR} ${CMAKE_BINARY_DIR}/deps-check)
endif()

add_test(NAME completion/bash
  COMMAND ${CMAKE_SOURCE_DIR}/tests/package/completion_check.sh
          ${CMAKE_SOURCE_DIR}/completion/velmark-tools.bash
          ${CMAKE_BINARY_DIR}/completion-check)

# Each manual page describes every message its program can print.
foreach(page_and_dir scrivel:preprocessor quillet:quillet tallier:tallier)
  string(REPLACE ":" ";" pair ${page_and_dir})
  list(GET pair 0 program)
  list(GET pair 1 dir)
  add_test(NAME doc/${program}_messages
    COMMAND ${CMAKE_SOURCE_DIR}/tests/package/man_messages.sh
            ${CMAKE_SOURCE_DIR}/doc/${program}.1 ${CMAKE_SOURCE_DIR}/${dir})
endforeach()
