# The Torvia native kit as a CMake package: find_package(TorviaNative) with the kit's top
# folder on CMAKE_PREFIX_PATH (or TorviaNative_DIR set to its cmake/ folder) gives
#   Torvia::rtcbridge  Torvia::hostutil  Torvia::splashpage  Torvia::camfeed
# imported DLL targets of the width being built (win64/ for 64-bit, win32/ for 32-bit):
# the header folder, the import library and the DLL. The import library follows the
# compiler's ABI: the MSVC one (.lib) for MSVC, clang-cl and clang targeting *-windows-msvc,
# the MinGW one (.dll.a) for MinGW compilers. Copy the DLLs beside your program, for
# example after linking:
#   add_custom_command(TARGET app POST_BUILD COMMAND ${CMAKE_COMMAND} -E copy_if_different
#     $<TARGET_RUNTIME_DLLS:app> $<TARGET_FILE_DIR:app> COMMAND_EXPAND_LISTS)
# rtcbridge.dll also needs the engine vendor's ZegoExpressEngine.dll beside it (not in
# this package; the kit's engine-sdk-standin/ is for tests only).
#
# Cross toolchains that keep packages to their own root (CMAKE_FIND_ROOT_PATH_MODE_PACKAGE
# ONLY, as most MinGW toolchain files set) make CMake look for every CMAKE_PREFIX_PATH entry
# inside that root, before any package is read. There, let CMake search the kit as a root
# too, before find_package:
#   list(APPEND CMAKE_FIND_ROOT_PATH ${CMAKE_PREFIX_PATH})
# or set TorviaNative_DIR, which needs no search.
#
# This file changes none of the caller's policy settings: its own are set inside a policy
# scope of its own.
if(CMAKE_VERSION VERSION_LESS 3.16)
  set(TorviaNative_FOUND FALSE)
  set(TorviaNative_NOT_FOUND_MESSAGE "the Torvia native kit's CMake package needs CMake 3.16 or later")
  return()
endif()
if(NOT WIN32)
  set(TorviaNative_FOUND FALSE)
  set(TorviaNative_NOT_FOUND_MESSAGE "the Torvia native kit holds Windows binaries only")
  return()
endif()
cmake_policy(PUSH)
cmake_policy(VERSION 3.16...3.31)
get_filename_component(_torvia_kit "${CMAKE_CURRENT_LIST_DIR}/.." ABSOLUTE)
if(CMAKE_SIZEOF_VOID_P EQUAL 8)
  set(_torvia_width win64)
else()
  set(_torvia_width win32)
endif()
set(TorviaNative_WIDTH ${_torvia_width})
set(_torvia_dir "${_torvia_kit}/${_torvia_width}")
# The MSVC ABI: MSVC itself, and clang whichever driver (clang-cl, or clang with an
# *-windows-msvc target), which CMake reports as simulating MSVC.
if(MSVC OR CMAKE_C_SIMULATE_ID STREQUAL "MSVC" OR CMAKE_CXX_SIMULATE_ID STREQUAL "MSVC")
  set(_torvia_implib "%s.lib")
else()
  set(_torvia_implib "%s.dll.a")
endif()
foreach(_torvia_dll IN ITEMS rtcbridge hostutil splashpage camfeed)
  if(NOT TARGET Torvia::${_torvia_dll})
    add_library(Torvia::${_torvia_dll} SHARED IMPORTED)
    string(REPLACE "%s" "${_torvia_dll}" _torvia_lib "${_torvia_implib}")
    set_target_properties(Torvia::${_torvia_dll} PROPERTIES
      IMPORTED_LOCATION "${_torvia_dir}/bin/${_torvia_dll}.dll"
      IMPORTED_IMPLIB "${_torvia_dir}/lib/${_torvia_lib}"
      INTERFACE_INCLUDE_DIRECTORIES "${_torvia_dir}/include")
  endif()
endforeach()
# The updater is started by path, never linked: its location, to install beside the client.
set(TorviaNative_UPDATE_EXE "${_torvia_dir}/bin/Update.exe")
unset(_torvia_dll)
unset(_torvia_lib)
unset(_torvia_implib)
unset(_torvia_dir)
unset(_torvia_width)
unset(_torvia_kit)
cmake_policy(POP)
