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

# torvia_test_program_options(<dir>): the Windows test presets take the release's flags
# (-O3 -g) for the deliverables' sake: their objects then match the kit build's, and the
# compiler cache compiles them once for both. GoogleTest and the programs that link it (in
# <dir> and below) are compiled with -O2 and line tables only (-g1: a backtrace still
# names file and line), which takes a fifth less time than -O3 with full debug
# information. Called once the tree is declared; it also lists those programs for
# torvia_write_test_programs.
function(torvia_test_program_options dir)
  if(NOT (WIN32 AND TORVIA_TESTS))
    return()
  endif()
  get_property(targets DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
  foreach(t ${targets})
    get_target_property(type ${t} TYPE)
    get_target_property(libs ${t} LINK_LIBRARIES)
    set(program OFF)
    if(type STREQUAL "EXECUTABLE" AND "${libs}" MATCHES "GTest::|(^|;)gtest(_main)?(;|$)")
      set(program ON)
      set_property(GLOBAL APPEND PROPERTY TORVIA_TEST_PROGRAMS ${t})
    endif()
    if(program OR t MATCHES "^(gtest|gtest_main|gmock|gmock_main)$")
      target_compile_options(${t} PRIVATE -O2 -g1)
    endif()
  endforeach()
  get_property(subdirs DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
  foreach(d ${subdirs})
    torvia_test_program_options(${d})
  endforeach()
endfunction()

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

# Writes bin/test-programs.txt: the build's gtest programs, one a line. The 32-bit lane
# checks its own list against it (tools/lane32/check-list.py), so neither can drift.
# (Windows test builds; filled by torvia_test_program_options.)
function(torvia_write_test_programs)
  if(NOT (WIN32 AND TORVIA_TESTS))
    return()
  endif()
  get_property(programs GLOBAL PROPERTY TORVIA_TEST_PROGRAMS)
  list(SORT programs)
  list(JOIN programs "\n" text)
  file(CONFIGURE OUTPUT ${CMAKE_RUNTIME_OUTPUT_DIRECTORY}/test-programs.txt CONTENT "${text}\n" @ONLY)
endfunction()
