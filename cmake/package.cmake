# `make package`: one Debian package from what `cmake --install` puts in
# place (library, headers, CMake package, pkg-config file, tool and its
# manual page), under /usr.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME kelp)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "kelp maintainers")
set(CPACK_PACKAGE_CONTACT "kelp maintainers <maintainers@kelp.invalid>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY
  "streaming Base64, one-buffer LZ77 and single-block DES for C and C++")
set(CPACK_PACKAGE_DESCRIPTION
  "The kelp codec library (static and shared), its C and C++ headers, CMake\n\
and pkg-config files, and the kelp command-line tool.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_PACKAGE_DIRECTORY ${PROJECT_BINARY_DIR}/package)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION libs)
# Depends: from the libraries the binaries link (dpkg-shlibdeps).
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# shlibs and the ldconfig trigger for libkelp.so.
set(CPACK_DEBIAN_PACKAGE_GENERATE_SHLIBS ON)
if(DEFINED KELP_PYTHON_INSTALL_DIR)
  set(KELP_DEB_PYTHON_DIR ${CPACK_PACKAGING_INSTALL_PREFIX}/${KELP_PYTHON_INSTALL_DIR}/kelp)
  configure_file(${CMAKE_CURRENT_LIST_DIR}/debian/prerm.in ${PROJECT_BINARY_DIR}/debian/prerm @ONLY
    FILE_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE
                     WORLD_READ WORLD_EXECUTE)
  set(CPACK_DEBIAN_PACKAGE_CONTROL_EXTRA ${PROJECT_BINARY_DIR}/debian/prerm)
  set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
endif()
include(CPack)
