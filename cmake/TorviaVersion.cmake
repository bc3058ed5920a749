# The project's one version (project(... VERSION) in the top CMakeLists.txt) as the kit
# carries it everywhere: the binaries' version resources (torvia_version_resource), the
# headers' version macros (torvia_native_version.h, which each public header includes and
# the kit ships beside them), the CMake package's version and the zip's name
# (tools/release.sh), and the change log's head, which a release build checks.
set(TORVIA_VERSION_HEADER ${CMAKE_BINARY_DIR}/include/torvia_native_version.h)
configure_file(${CMAKE_CURRENT_LIST_DIR}/torvia_native_version.h.in ${TORVIA_VERSION_HEADER} @ONLY)
include_directories(${CMAKE_BINARY_DIR}/include)
if(WIN32)
  install(FILES ${TORVIA_VERSION_HEADER} DESTINATION include)
endif()

include(TorviaChangelog)
set(TORVIA_CHANGELOG ${CMAKE_SOURCE_DIR}/docs/kit/CHANGELOG.md CACHE FILEPATH
    "The kit's change log, whose head a release build checks against the version it builds")
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${TORVIA_CHANGELOG})
if(TORVIA_RELEASE)
  torvia_check_changelog(${TORVIA_CHANGELOG} ${PROJECT_VERSION})
endif()
