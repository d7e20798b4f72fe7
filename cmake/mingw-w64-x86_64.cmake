# Cross build for 64-bit Windows with Debian's MinGW-w64 (g++-mingw-w64-x86-64-posix).
# The libraries of the app (Qt, FFmpeg, libsodium, ...) come from the prefix that
# scripts/deps-win.sh builds; pass it as QV_WIN_PREFIX (a cache variable or the environment):
#   cmake -S . -B build-win -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake -DQV_WIN_PREFIX=...
# The service host alone (cmake -S service) needs no prefix.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(QV_MINGW_TRIPLE x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${QV_MINGW_TRIPLE}-gcc-posix)
set(CMAKE_CXX_COMPILER ${QV_MINGW_TRIPLE}-g++-posix)
set(CMAKE_RC_COMPILER ${QV_MINGW_TRIPLE}-windres)

if(NOT QV_WIN_PREFIX AND DEFINED ENV{QV_WIN_PREFIX})
    set(QV_WIN_PREFIX "$ENV{QV_WIN_PREFIX}")
endif()
set(QV_WIN_PREFIX "${QV_WIN_PREFIX}" CACHE PATH "Prefix of the cross-built Windows libraries")
# try_compile projects read this file again and need the prefix too.
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES QV_WIN_PREFIX)

set(CMAKE_FIND_ROOT_PATH /usr/${QV_MINGW_TRIPLE})
if(QV_WIN_PREFIX)
    list(APPEND CMAKE_FIND_ROOT_PATH ${QV_WIN_PREFIX})
    list(APPEND CMAKE_PREFIX_PATH ${QV_WIN_PREFIX})
    # pkg-config reads only the Windows .pc files; theirs carry absolute prefixes.
    set(ENV{PKG_CONFIG_LIBDIR} "${QV_WIN_PREFIX}/lib/pkgconfig:/usr/${QV_MINGW_TRIPLE}/lib/pkgconfig")
    set(ENV{PKG_CONFIG_PATH} "")
    set(ENV{PKG_CONFIG_SYSROOT_DIR} "")
endif()
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
