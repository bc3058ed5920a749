# cmake -DNM=<nm> -DDLLTOOL=<dlltool> -DOBJCOPY=<objcopy> -DIMPORT_LIB=<lib<dll>.a>
#       -DOUTPUT=<out.a> -DI386=ON|OFF -P delay_import_lib.cmake
# Makes a delay-load import library for the DLL of the toolchain's import library
# IMPORT_LIB, with all of its functions (TorviaDelayLoad.cmake).
foreach(v NM DLLTOOL OBJCOPY IMPORT_LIB OUTPUT)
  if(NOT ${v})
    message(FATAL_ERROR "delay_import_lib.cmake: ${v} is not set")
  endif()
endforeach()

# The DLL's name as the import library records it.
execute_process(COMMAND ${DLLTOOL} --identify ${IMPORT_LIB}
  OUTPUT_VARIABLE dll OUTPUT_STRIP_TRAILING_WHITESPACE RESULT_VARIABLE rc)
if(NOT rc EQUAL 0 OR NOT dll)
  message(FATAL_ERROR "dlltool --identify ${IMPORT_LIB} failed (${rc})")
endif()

# Its functions: the thunk symbols (type T) of the import library. 32-bit names carry the
# C prefix underscore and, for stdcall, the @<bytes> suffix dlltool needs (-k removes it
# from the name that is looked up).
execute_process(COMMAND ${NM} --defined-only ${IMPORT_LIB}
  OUTPUT_VARIABLE symbols RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "nm ${IMPORT_LIB} failed (${rc})")
endif()
string(REGEX MATCHALL "[0-9a-fA-F]+ T [^\n]+" thunks "${symbols}")
set(exports "")
foreach(t ${thunks})
  string(REGEX REPLACE "^[0-9a-fA-F]+ T " "" name "${t}")
  if(I386)
    string(REGEX REPLACE "^_" "" name "${name}")
  endif()
  list(APPEND exports "${name}")
endforeach()
list(REMOVE_DUPLICATES exports)
list(SORT exports)
if(NOT exports)
  message(FATAL_ERROR "no functions found in ${IMPORT_LIB}")
endif()

# Made in the output folder under short names: dlltool names the library's symbols after
# the output's path.
get_filename_component(out_dir ${OUTPUT} DIRECTORY)
get_filename_component(stem ${OUTPUT} NAME_WE)
list(JOIN exports "\n" lines)
file(WRITE ${out_dir}/${stem}.def "LIBRARY ${dll}\nEXPORTS\n${lines}\n")
set(kill "")
if(I386)
  set(kill -k)
endif()
file(REMOVE ${OUTPUT})
execute_process(COMMAND ${DLLTOOL} -d ${stem}.def -y ${stem}.a ${kill} RESULT_VARIABLE rc WORKING_DIRECTORY ${out_dir})
if(NOT rc EQUAL 0 OR NOT EXISTS ${OUTPUT})
  message(FATAL_ERROR "dlltool -y for ${dll} failed (${rc})")
endif()

# GNU ld for i386 PE drops the code section of an import library's member when nothing
# names its function symbol, only __imp_<name> (a __declspec(dllimport) call): for an
# ordinary import that code is an unused jump through the slot. In a delay-load library
# it is the stub the slot points to until the first call, so the slot would hold 0 and
# the call would jump there. Under another name and without the code flag the stubs are
# no longer taken for such jumps; they still land in the program's .text.
if(I386)
  execute_process(COMMAND ${OBJCOPY} --rename-section ".text=.text$delay,contents,alloc,load,readonly,data"
    ${stem}.a RESULT_VARIABLE rc WORKING_DIRECTORY ${out_dir})
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "objcopy of the delay-load library for ${dll} failed (${rc})")
  endif()
endif()
