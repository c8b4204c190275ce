# What `cmake --install` puts under the prefix: the public headers, both
# libraries, the CMake package (kelp::kelp, kelp::kelp_static,
# kelp::kelp_shared), kelp.pc and the tool.
include(CMakePackageConfigHelpers)

set(KELP_CMAKE_DIR ${CMAKE_INSTALL_LIBDIR}/cmake/kelp)
set(KELP_PKGCONFIG_DIR ${CMAKE_INSTALL_LIBDIR}/pkgconfig)

install(DIRECTORY ${PROJECT_SOURCE_DIR}/include/kelp
  DESTINATION ${CMAKE_INSTALL_INCLUDEDIR} FILES_MATCHING PATTERN "*.h")
install(TARGETS kelp kelp_shared EXPORT kelpTargets
  ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR}
  LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR})
install(EXPORT kelpTargets NAMESPACE kelp:: DESTINATION ${KELP_CMAKE_DIR})

configure_package_config_file(${PROJECT_SOURCE_DIR}/cmake/kelpConfig.cmake.in
  ${PROJECT_BINARY_DIR}/kelpConfig.cmake INSTALL_DESTINATION ${KELP_CMAKE_DIR})
# 0.x: a new minor version may change the interface.
write_basic_package_version_file(${PROJECT_BINARY_DIR}/kelpConfigVersion.cmake
  COMPATIBILITY SameMinorVersion)
install(FILES ${PROJECT_BINARY_DIR}/kelpConfig.cmake ${PROJECT_BINARY_DIR}/kelpConfigVersion.cmake
  DESTINATION ${KELP_CMAKE_DIR})

# kelp.pc finds the prefix from its own place, so the tree can move.
file(RELATIVE_PATH KELP_PC_TO_PREFIX /${KELP_PKGCONFIG_DIR} /)
string(REGEX REPLACE "/$" "" KELP_PC_TO_PREFIX "${KELP_PC_TO_PREFIX}")
configure_file(${PROJECT_SOURCE_DIR}/cmake/kelp.pc.in ${PROJECT_BINARY_DIR}/kelp.pc @ONLY)
install(FILES ${PROJECT_BINARY_DIR}/kelp.pc DESTINATION ${KELP_PKGCONFIG_DIR})

if(KELP_BUILD_TOOL AND TARGET kelp_tool)
  install(TARGETS kelp_tool RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
endif()
