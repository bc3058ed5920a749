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
  torvia_install_dll_kit(${name} ${CMAKE_CURRENT_SOURCE_DIR}/${ARG_DEF})
endfunction()

# The client team's kit for one DLL: the DLL, its public header include/<name>.h, the
# MinGW import library (.dll.a) and an MSVC import library (.lib) made from the .def.
function(torvia_install_dll_kit name def)
  install(TARGETS ${name} RUNTIME DESTINATION bin ARCHIVE DESTINATION lib)
  if(EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/include/${name}.h)
    install(FILES ${CMAKE_CURRENT_SOURCE_DIR}/include/${name}.h DESTINATION include)
  endif()
  if(CMAKE_DLLTOOL)
    if(TORVIA_32BIT)
      set(machine i386)
    else()
      set(machine i386:x86-64)
    endif()
    set(lib ${CMAKE_BINARY_DIR}/lib/${name}.lib)
    add_custom_command(OUTPUT ${lib}
      COMMAND ${CMAKE_DLLTOOL} -m ${machine} -d ${def} -D ${name}.dll -l ${lib}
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
