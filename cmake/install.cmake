# What `make install` puts under the prefix: the interpreter and its helper programs in
# bin/, the library files in the built-in library folder, the manual page; and the .deb
# package (CPack) that holds the same tree.
install(TARGETS wick ${WICK_TOOL_NAMES} DESTINATION bin)

file(GLOB WICK_LIBRARY_FILES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/lib/*.wk)
if(WICK_LIBRARY_FILES)
  install(FILES ${WICK_LIBRARY_FILES} DESTINATION ${WICK_LIBRARY_PATH})
endif()

# The manual names the built-in library folder, which depends on the prefix.
set(WICK_LIBRARY_DIR_TEXT ${WICK_LIBRARY_PATH})
configure_file(${CMAKE_SOURCE_DIR}/docs/wick.1 ${CMAKE_BINARY_DIR}/wick.1 @ONLY)
install(FILES ${CMAKE_BINARY_DIR}/wick.1 DESTINATION share/man/man1)

# `make uninstall` removes exactly the files the last `make install` wrote (its copy of
# CMake's manifest, which a package build would overwrite).
add_custom_target(uninstall
  COMMAND ${CMAKE_COMMAND} -DMANIFEST=${CMAKE_BINARY_DIR}/installed-files.txt
          -DLIBRARY_DIR=${WICK_LIBRARY_PATH} -P ${CMAKE_SOURCE_DIR}/cmake/uninstall.cmake)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME wick)
set(CPACK_PACKAGE_VERSION 4.0.36)
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "interpreter of the wick text-processing language")
set(CPACK_PACKAGING_INSTALL_PREFIX ${CMAKE_INSTALL_PREFIX})
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "wick developers")
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS OFF)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
include(CPack)
