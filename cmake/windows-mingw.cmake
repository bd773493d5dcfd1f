# Cross build for 64-bit Windows with Debian's MinGW-w64 (POSIX threads), run under
# Wine: cmake -S . -B build-win -DCMAKE_TOOLCHAIN_FILE=cmake/windows-mingw.cmake
# Builds the plain C++ libraries, their tests and mireva-cli as static executables
# (no MinGW DLL to find at run time); ctest runs the tests through wine64.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(MIREVA_MINGW_PREFIX x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${MIREVA_MINGW_PREFIX}-gcc-posix)
set(CMAKE_CXX_COMPILER ${MIREVA_MINGW_PREFIX}-g++-posix)
set(CMAKE_RC_COMPILER ${MIREVA_MINGW_PREFIX}-windres)

set(CMAKE_FIND_ROOT_PATH /usr/${MIREVA_MINGW_PREFIX})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# Static executables, and the main thread's stack of a Linux process (8 MiB) instead of
# Windows's 1 MiB: the standard library's regular expressions recurse deeply on long texts.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static -Wl,--stack,8388608")
# The static zlib, not its import library: nothing has to be found beside the .exe.
set(ZLIB_USE_STATIC_LIBS ON)

set(CMAKE_CROSSCOMPILING_EMULATOR /usr/lib/wine/wine64)
