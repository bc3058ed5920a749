# Compiler settings shared by every target, and the helpers that declare deliverables.

add_library(torvia_warnings INTERFACE)
target_compile_options(torvia_warnings INTERFACE
  -Wall -Wextra -Wpedantic -Wshadow -Wnon-virtual-dtor -Wcast-align -Wformat=2)

if(WIN32)
  # Wide Win32 APIs everywhere; Vista is the oldest system the client supports.
  add_compile_definitions(UNICODE _UNICODE WIN32_LEAN_AND_MEAN NOMINMAX
                          _WIN32_WINNT=0x0600 WINVER=0x0600)
endif()

if(TORVIA_SANITIZE AND NOT WIN32)
  add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
  add_link_options(-fsanitize=address,undefined)
endif()

if(WIN32)
  # Windows builds carry debug information: the kit's binaries have it moved into files of
  # their own (torvia_kit_symbols), the test builds keep it. A width's test build uses the
  # kit build's type and flags, so a deliverable's objects are the same in both and the
  # compiler cache (tools/build.sh) compiles them once.
  add_compile_options(-g)
endif()

if(CMAKE_SIZEOF_VOID_P EQUAL 4)
  set(TORVIA_32BIT ON)
else()
  set(TORVIA_32BIT OFF)
endif()

# torvia_add_dll(<name> DEF <file.def> SOURCES ... [LIBS ...])
# A deliverable DLL: no "lib" prefix, exports exactly the names of its .def file.
function(torvia_add_dll name)
  cmake_parse_arguments(ARG "" "DEF" "SOURCES;LIBS" ${ARGN})
  add_library(${name} SHARED ${ARG_SOURCES} ${ARG_DEF})
  set_target_properties(${name} PROPERTIES PREFIX "" IMPORT_PREFIX "" IMPORT_SUFFIX ".dll.a")
  target_link_libraries(${name} PRIVATE torvia_warnings ${ARG_LIBS})
  # The .def file is the export table; keep the linker from adding anything else.
  target_link_options(${name} PRIVATE -Wl,--kill-at)
  torvia_version_resource(${name})
  torvia_kit_symbols(${name})
  torvia_install_dll_kit(${name} ${CMAKE_CURRENT_SOURCE_DIR}/${ARG_DEF})
endfunction()

# torvia_version_resource(<target>): the binary's version resource, from the project's one
# version (project(... VERSION)), the product and company names and the file's name. One
# template for every binary (cmake/version.rc.in); its string table is Chinese (PRC),
# Unicode ("080404b0"), where the updater reads its own FileVersion.
function(torvia_version_resource target)
  if(NOT WIN32)
    return()
  endif()
  get_target_property(type ${target} TYPE)
  if(type STREQUAL "EXECUTABLE")
    set(TORVIA_FILE_TYPE VFT_APP)
    set(TORVIA_FILE_NAME ${target}.exe)
  else()
    set(TORVIA_FILE_TYPE VFT_DLL)
    set(TORVIA_FILE_NAME ${target}.dll)
  endif()
  set(TORVIA_TARGET ${target})
  set(TORVIA_FILE_DESCRIPTION "${TORVIA_DESCRIPTION_${target}}")
  if(NOT TORVIA_FILE_DESCRIPTION)
    set(TORVIA_FILE_DESCRIPTION "${TORVIA_PRODUCT_NAME} ${target}")
  endif()
  set(rc ${CMAKE_CURRENT_BINARY_DIR}/generated/${target}_version.rc)
  configure_file(${TORVIA_CMAKE_DIR}/version.rc.in ${rc} @ONLY)
  target_sources(${target} PRIVATE ${rc})
endfunction()
set(TORVIA_CMAKE_DIR ${CMAKE_CURRENT_LIST_DIR})
set(TORVIA_DESCRIPTION_rtcbridge "Torvia voice engine bridge")
set(TORVIA_DESCRIPTION_Update "Torvia updater")
set(TORVIA_DESCRIPTION_hostutil "Torvia desktop services")
set(TORVIA_DESCRIPTION_splashpage "Torvia start-up splash")
set(TORVIA_DESCRIPTION_camfeed "Torvia virtual camera feed")
set(TORVIA_DESCRIPTION_ZegoExpressEngine "Engine SDK test stand-in, not the real engine")

# torvia_kit_symbols(<target>): in a kit build (TORVIA_RELEASE) the binary ships without
# debug sections or symbol table, and its symbols go to <build>/symbols/:
#   <name>.pdb         public symbols for Windows debuggers and crash dumps, found through
#                      the CodeView record ld writes into the binary (--pdb)
#   <file>.debug       the full DWARF information (source lines, types, locals) for gdb,
#                      named by the binary's .gnu_debuglink
# GCC writes DWARF, not CodeView, so the PDB holds no line information: the .debug file
# carries it.
function(torvia_kit_symbols target)
  if(NOT (TORVIA_RELEASE AND WIN32))
    return()
  endif()
  if(NOT CMAKE_OBJCOPY)
    message(FATAL_ERROR "a kit build needs objcopy to keep symbols apart")
  endif()
  set(dir ${CMAKE_BINARY_DIR}/symbols)
  file(MAKE_DIRECTORY ${dir})
  # ld writes the name as given into the binary: the bare file name, found beside it.
  target_link_options(${target} PRIVATE -Wl,--pdb=${target}.pdb)
  # The link map: which archive members went into the binary, so the kit check can prove
  # that every component linked in statically has its notice in NOTICE.txt.
  file(MAKE_DIRECTORY ${CMAKE_BINARY_DIR}/linkmaps)
  target_link_options(${target} PRIVATE -Wl,-Map=${CMAKE_BINARY_DIR}/linkmaps/${target}.map)
  add_custom_command(TARGET ${target} POST_BUILD
    COMMAND ${CMAKE_COMMAND} -E rename ${CMAKE_BINARY_DIR}/${target}.pdb ${dir}/${target}.pdb
    COMMAND ${CMAKE_OBJCOPY} --only-keep-debug $<TARGET_FILE:${target}> ${dir}/$<TARGET_FILE_NAME:${target}>.debug
    COMMAND ${CMAKE_OBJCOPY} --strip-all --add-gnu-debuglink=${dir}/$<TARGET_FILE_NAME:${target}>.debug
            $<TARGET_FILE:${target}>
    VERBATIM)
  install(FILES ${dir}/${target}.pdb DESTINATION symbols)
  install(FILES ${dir}/$<TARGET_FILE_NAME:${target}>.debug DESTINATION symbols)
endfunction()

# The client team's kit for one DLL: the DLL, its public header include/<name>.h, the
# MinGW import library (.dll.a) and an MSVC import library (.lib) made from the .def.
# The .lib is a short import library (llvm-dlltool): MSVC's and lld's linkers take it
# under /SAFESEH, which refuses the code objects of GNU dlltool's libraries for i386.
find_program(TORVIA_LLVM_DLLTOOL NAMES llvm-dlltool llvm-dlltool-14)
function(torvia_install_dll_kit name def)
  install(TARGETS ${name} RUNTIME DESTINATION bin ARCHIVE DESTINATION lib)
  if(EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/include/${name}.h)
    install(FILES ${CMAKE_CURRENT_SOURCE_DIR}/include/${name}.h DESTINATION include)
  endif()
  if(TORVIA_LLVM_DLLTOOL OR CMAKE_DLLTOOL)
    if(TORVIA_32BIT)
      set(machine i386)
    else()
      set(machine i386:x86-64)
    endif()
    set(lib ${CMAKE_BINARY_DIR}/lib/${name}.lib)
    if(TORVIA_LLVM_DLLTOOL)
      set(dlltool ${TORVIA_LLVM_DLLTOOL})
    else()
      set(dlltool ${CMAKE_DLLTOOL})
    endif()
    add_custom_command(OUTPUT ${lib}
      COMMAND ${dlltool} -m ${machine} -d ${def} -D ${name}.dll -l ${lib}
      DEPENDS ${def} VERBATIM)
    add_custom_target(${name}_msvc_importlib ALL DEPENDS ${lib})
    install(FILES ${lib} DESTINATION lib)
  endif()
endfunction()

if(TORVIA_FUZZ AND NOT WIN32)
  # Coverage feedback for every library the fuzz targets link.
  add_compile_options(-fsanitize=fuzzer-no-link,address,undefined -fno-omit-frame-pointer)
  add_link_options(-fsanitize=address,undefined)
endif()
