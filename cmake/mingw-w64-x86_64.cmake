# Cross-builds the Windows console tool (64-bit) with Debian's MinGW-w64,
# the POSIX-threads flavour (g++-mingw-w64-x86-64-posix).
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(SCENCHECK_MINGW_PREFIX x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${SCENCHECK_MINGW_PREFIX}-gcc-posix)
set(CMAKE_CXX_COMPILER ${SCENCHECK_MINGW_PREFIX}-g++-posix)
set(CMAKE_RC_COMPILER ${SCENCHECK_MINGW_PREFIX}-windres)

# Headers and libraries come from the MinGW sysroot only; programs from the host.
set(CMAKE_FIND_ROOT_PATH /usr/${SCENCHECK_MINGW_PREFIX})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
