# torvia_delay_load(<target> <dll>...): <target> links each named system DLL (by its
# import library's name: version, winhttp, ...) through a delay-load import library, so
# the loader does not load the DLL at start-up: the first call of one of its functions
# loads it by name through the delay-load helper (__delayLoadHelper2). A program that
# restricts its DLL search first thing (Update/entry.cpp) thereby gets these DLLs from the
# system folder only.
#
# The delay-load libraries are made by the toolchain's dlltool (-y) from a .def listing
# every function of the toolchain's own import library, and are named like it
# (lib<dll>.a) in a folder searched before the toolchain's: every -l<dll> on the target's
# link line, also those its libraries bring, then binds to the delay-load library.
# (Functions that a system DLL exports by ordinal only would be imported by name here;
# none of the DLLs delay-loaded so far is used that way.) GNU ld leaves the PE's
# delay-import directory empty; tests/static/check_pe.py finds the descriptors itself.
function(torvia_delay_load target)
  if(NOT WIN32)
    return()
  endif()
  set(dir ${CMAKE_BINARY_DIR}/delayload)
  foreach(dll ${ARGN})
    set(lib ${dir}/lib${dll}.a)
    if(NOT TARGET torvia_delayload_${dll})
      execute_process(COMMAND ${CMAKE_C_COMPILER} -print-file-name=lib${dll}.a
        OUTPUT_VARIABLE implib OUTPUT_STRIP_TRAILING_WHITESPACE)
      if(NOT IS_ABSOLUTE "${implib}" OR NOT EXISTS "${implib}")
        message(FATAL_ERROR "the toolchain has no import library lib${dll}.a to delay-load ${dll}")
      endif()
      add_custom_command(OUTPUT ${lib}
        COMMAND ${CMAKE_COMMAND} -DNM=${CMAKE_NM} -DDLLTOOL=${CMAKE_DLLTOOL} -DOBJCOPY=${CMAKE_OBJCOPY}
                -DIMPORT_LIB=${implib} -DOUTPUT=${lib} -DI386=${TORVIA_32BIT}
                -P ${TORVIA_CMAKE_DIR}/delay_import_lib.cmake
        DEPENDS ${implib} ${TORVIA_CMAKE_DIR}/delay_import_lib.cmake
        COMMENT "Delay-load import library for ${dll}" VERBATIM)
      add_custom_target(torvia_delayload_${dll} DEPENDS ${lib})
    endif()
    add_dependencies(${target} torvia_delayload_${dll})
    set_property(TARGET ${target} APPEND PROPERTY LINK_DEPENDS ${lib})
  endforeach()
  target_link_directories(${target} BEFORE PRIVATE ${dir})
  target_link_libraries(${target} PRIVATE ${ARGN})
endfunction()
