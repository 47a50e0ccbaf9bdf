# Cross-builds the Windows program with Debian's MinGW-w64 (x86_64, POSIX threads)
# against a wxWidgets built for Windows (scripts/build-windows.sh builds it);
# the programs it builds run under Wine.
# Give the toolkit's install folder as -DVARNOK_WX_PREFIX=<folder>.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(CMAKE_C_COMPILER x86_64-w64-mingw32-gcc-posix)
set(CMAKE_CXX_COMPILER x86_64-w64-mingw32-g++-posix)
set(CMAKE_RC_COMPILER x86_64-w64-mingw32-windres)

set(VARNOK_WX_PREFIX "" CACHE PATH "Install folder of the toolkit built for Windows")
set(wxWidgets_CONFIG_EXECUTABLE "${VARNOK_WX_PREFIX}/bin/wx-config" CACHE FILEPATH "")

# Look for programs on the build machine, for libraries and headers only in
# the cross-built folders.
set(CMAKE_FIND_ROOT_PATH /usr/x86_64-w64-mingw32 "${VARNOK_WX_PREFIX}")
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# Link the compiler's runtime (libgcc, libstdc++, winpthread) statically, so
# the .exe needs no DLL beside it.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static")

# CTest starts the Windows test program through Wine.
set(CMAKE_CROSSCOMPILING_EMULATOR wine)
