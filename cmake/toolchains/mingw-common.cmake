# Shared by both MinGW-w64 toolchains: posix thread model, runtime linked statically
# so the binaries import nothing but system DLLs.
if(CMAKE_HOST_WIN32)
  # On Windows (an MSYS2 MINGW32 or MINGW64 shell, as the Windows CI uses): that shell's
  # own compilers, whose width must be the preset's; packages from its prefix.
  set(CMAKE_C_COMPILER gcc)
  set(CMAKE_CXX_COMPILER g++)
  set(CMAKE_RC_COMPILER windres)
  set(CMAKE_DLLTOOL dlltool)
else()
  set(CMAKE_C_COMPILER ${TORVIA_MINGW_TRIPLE}-gcc-posix)
  set(CMAKE_CXX_COMPILER ${TORVIA_MINGW_TRIPLE}-g++-posix)
  set(CMAKE_RC_COMPILER ${TORVIA_MINGW_TRIPLE}-windres)
  set(CMAKE_DLLTOOL ${TORVIA_MINGW_TRIPLE}-dlltool)
  set(CMAKE_FIND_ROOT_PATH /usr/${TORVIA_MINGW_TRIPLE})
  set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
  set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
  set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
  set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
endif()
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static")
set(CMAKE_SHARED_LINKER_FLAGS_INIT "-static")
set(CMAKE_MODULE_LINKER_FLAGS_INIT "-static")
# UTF-8 .rc files carry Chinese strings.
set(CMAKE_RC_FLAGS_INIT "-c 65001")
