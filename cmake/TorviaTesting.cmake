# GoogleTest from Debian's /usr/src/googletest, and the helpers that declare tests.

if(TORVIA_TESTS)
  set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
  set(BUILD_GMOCK ON CACHE BOOL "" FORCE)
  set(gtest_force_shared_crt ON CACHE BOOL "" FORCE)
  set(TORVIA_GTEST_DIR /usr/src/googletest CACHE PATH "GoogleTest source tree")
  if(EXISTS ${TORVIA_GTEST_DIR}/CMakeLists.txt)
    add_subdirectory(${TORVIA_GTEST_DIR} ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL SYSTEM)
  else()
    # A Windows host (MSYS2): its gtest package.
    find_package(GTest CONFIG REQUIRED)
  endif()
  include(GoogleTest)
endif()

# torvia_add_test(<name> SOURCES ... [LIBS ...] [LOCK <resource>] [LABELS ...])
# One gtest program. Under the win64 build it runs under wine64 (the toolchain's
# emulator); tests are listed when ctest runs, when the Wine prefix is warm.
# LOCK names a system-wide resource (a fixed kernel-object name) that tests of other
# programs must not use at the same time. LABELS gui marks tests that show windows.
function(torvia_add_test name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS;LOCK;LABELS;DEPENDS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE torvia_warnings GTest::gtest GTest::gtest_main ${ARG_LIBS})
  if(ARG_DEPENDS)
    add_dependencies(${name} ${ARG_DEPENDS})
  endif()
  set(props "")
  # Tests that show windows share one X display and its real pointer: a topmost splash
  # or a dialog of another test could sit under the pointer. They run one at a time.
  # (One lock per test: gtest_discover_tests flattens a list of them.)
  set(lock ${ARG_LOCK})
  if("gui" IN_LIST ARG_LABELS)
    if(lock)
      message(FATAL_ERROR "${name}: a gui test takes the x_display lock; give it no other")
    endif()
    set(lock x_display)
  endif()
  if(lock)
    list(APPEND props RESOURCE_LOCK "${lock}")
  endif()
  if(ARG_LABELS)
    list(APPEND props LABELS "${ARG_LABELS}")
  endif()
  gtest_discover_tests(${name}
    DISCOVERY_MODE PRE_TEST
    DISCOVERY_TIMEOUT 60
    WORKING_DIRECTORY ${CMAKE_BINARY_DIR}/bin
    PROPERTIES ${props} TIMEOUT 120)
endfunction()

# torvia_add_fuzzer(<name> SOURCES ... [LIBS ...]): a libFuzzer target (fuzz preset),
# also run briefly by ctest over its corpus so it cannot rot.
function(torvia_add_fuzzer name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
  if(NOT TORVIA_FUZZ)
    return()
  endif()
  add_executable(${name} ${ARG_SOURCES})
  target_compile_options(${name} PRIVATE -fsanitize=fuzzer,address,undefined)
  target_link_options(${name} PRIVATE -fsanitize=fuzzer,address,undefined)
  target_link_libraries(${name} PRIVATE ${ARG_LIBS})
  add_test(NAME ${name} COMMAND ${name} -runs=20000 -max_len=4096)
endfunction()
