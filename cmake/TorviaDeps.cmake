# Third-party code, all from Debian's registry (tools/setup.sh puts it in place); on a
# Windows host without those sources, the MSYS2 packages of the shell's prefix.

# jsoncpp: Debian's source package, built here as a static library for each target.
set(TORVIA_JSONCPP_DIR ${CMAKE_SOURCE_DIR}/.deps/jsoncpp CACHE PATH "jsoncpp source tree")
if(EXISTS ${TORVIA_JSONCPP_DIR}/src/lib_json/json_reader.cpp)
  add_library(jsoncpp_static STATIC EXCLUDE_FROM_ALL
    ${TORVIA_JSONCPP_DIR}/src/lib_json/json_reader.cpp
    ${TORVIA_JSONCPP_DIR}/src/lib_json/json_value.cpp
    ${TORVIA_JSONCPP_DIR}/src/lib_json/json_writer.cpp)
  target_include_directories(jsoncpp_static SYSTEM PUBLIC ${TORVIA_JSONCPP_DIR}/include)
  target_compile_options(jsoncpp_static PRIVATE -w)
  set_target_properties(jsoncpp_static PROPERTIES POSITION_INDEPENDENT_CODE ON)
  add_library(jsoncpp::jsoncpp ALIAS jsoncpp_static)
elseif(CMAKE_HOST_WIN32)
  # MSYS2's jsoncpp package: its static library, so the binaries import no jsoncpp DLL.
  find_package(jsoncpp CONFIG REQUIRED)
  add_library(jsoncpp::jsoncpp ALIAS jsoncpp_static)
else()
  message(FATAL_ERROR "jsoncpp sources missing at ${TORVIA_JSONCPP_DIR}: run tools/setup.sh")
endif()

# nlohmann-json: header only. Point at the headers alone; Debian's package config adds
# /usr/include, whose glibc headers break a MinGW build.
# On a Windows host (MSYS2) its package's include folder is found instead.
set(TORVIA_NLOHMANN_INCLUDE_DIR "" CACHE PATH "folder holding nlohmann/json.hpp (default: Debian's, linked alone)")
add_library(nlohmann_json_headers INTERFACE)
if(NOT TORVIA_NLOHMANN_INCLUDE_DIR AND CMAKE_HOST_WIN32)
  find_path(TORVIA_NLOHMANN_INCLUDE_DIR nlohmann/json.hpp REQUIRED)
endif()
if(TORVIA_NLOHMANN_INCLUDE_DIR)
  target_include_directories(nlohmann_json_headers SYSTEM INTERFACE ${TORVIA_NLOHMANN_INCLUDE_DIR})
else()
  file(MAKE_DIRECTORY ${CMAKE_BINARY_DIR}/deps-include)
  if(NOT EXISTS ${CMAKE_BINARY_DIR}/deps-include/nlohmann)
    file(CREATE_LINK /usr/include/nlohmann ${CMAKE_BINARY_DIR}/deps-include/nlohmann SYMBOLIC)
  endif()
  target_include_directories(nlohmann_json_headers SYSTEM INTERFACE ${CMAKE_BINARY_DIR}/deps-include)
endif()
add_library(nlohmann_json::nlohmann_json ALIAS nlohmann_json_headers)
