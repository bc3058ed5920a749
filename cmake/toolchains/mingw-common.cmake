# Shared by both MinGW-w64 toolchains: posix thread model, runtime linked statically
# so the binaries import nothing but system DLLs.
set(CMAKE_C_COMPILER ${TORVIA_MINGW_TRIPLE}-gcc-posix)
set(CMAKE_CXX_COMPILER ${TORVIA_MINGW_TRIPLE}-g++-posix)
set(CMAKE_RC_COMPILER ${TORVIA_MINGW_TRIPLE}-windres)
set(CMAKE_FIND_ROOT_PATH /usr/${TORVIA_MINGW_TRIPLE})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static")
set(CMAKE_SHARED_LINKER_FLAGS_INIT "-static")
set(CMAKE_MODULE_LINKER_FLAGS_INIT "-static")
# UTF-8 .rc files carry Chinese strings.
set(CMAKE_RC_FLAGS_INIT "-c 65001")
