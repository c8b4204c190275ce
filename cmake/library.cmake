# The portable library from the codec rooms' objects, built twice over:
#   kelp          libkelp.a   (in-tree users link this one: tool, tests, ...)
#   kelp_shared   libkelp.so  with soname libkelp.so.MAJOR.MINOR; only what
#                 the public headers declare is exported (KELP_API)
# kelp::kelp is the one that BUILD_SHARED_LIBS asks for (static by default);
# kelp::kelp_static and kelp::kelp_shared name each one outright. Installed,
# the same three names come from find_package(kelp).
include(GNUInstallDirs)

set(KELP_OBJECTS
  $<TARGET_OBJECTS:kelp_base64>
  $<TARGET_OBJECTS:kelp_lz77>
  $<TARGET_OBJECTS:kelp_des>)
set(KELP_PUBLIC_INCLUDE
  $<BUILD_INTERFACE:${PROJECT_SOURCE_DIR}/include>
  $<INSTALL_INTERFACE:${CMAKE_INSTALL_INCLUDEDIR}>)

add_library(kelp STATIC ${KELP_OBJECTS})
add_library(kelp_shared SHARED ${KELP_OBJECTS})
foreach(lib kelp kelp_shared)
  target_include_directories(${lib} PUBLIC ${KELP_PUBLIC_INCLUDE})
endforeach()
set_target_properties(kelp PROPERTIES OUTPUT_NAME kelp EXPORT_NAME kelp_static)
set_target_properties(kelp_shared PROPERTIES
  OUTPUT_NAME kelp EXPORT_NAME kelp_shared
  VERSION ${PROJECT_VERSION}
  SOVERSION ${PROJECT_VERSION_MAJOR}.${PROJECT_VERSION_MINOR})
# Nothing outside the library may stay unresolved in libkelp.so; under a
# sanitizer its runtime comes with the program (clang links it only there).
if(NOT KELP_SANITIZE)
  target_link_options(kelp_shared PRIVATE -Wl,--no-undefined)
endif()

add_library(kelp::kelp_static ALIAS kelp)
add_library(kelp::kelp_shared ALIAS kelp_shared)
if(BUILD_SHARED_LIBS)
  set(KELP_DEFAULT_LIBRARY kelp_shared)
  add_library(kelp::kelp ALIAS kelp_shared)
else()
  set(KELP_DEFAULT_LIBRARY kelp_static)
  add_library(kelp::kelp ALIAS kelp)
endif()

# A subproject builds only the library its user links; a fuzzing build only
# the static one.
if(KELP_BUILD_FUZZ)
  set_target_properties(kelp_shared PROPERTIES EXCLUDE_FROM_ALL ON)
elseif(NOT PROJECT_IS_TOP_LEVEL)
  if(BUILD_SHARED_LIBS)
    set_target_properties(kelp PROPERTIES EXCLUDE_FROM_ALL ON)
  else()
    set_target_properties(kelp_shared PROPERTIES EXCLUDE_FROM_ALL ON)
  endif()
endif()
