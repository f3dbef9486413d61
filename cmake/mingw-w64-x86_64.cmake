# Cross-build for 64-bit Windows with mingw-w64 (Debian: g++-mingw-w64-x86-64).
#   cmake --preset windows
#   cmake -S . -B build/windows -G Ninja -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake
# The programs link their C and C++ run-times statically: each .exe needs no DLL beyond Windows'
# own. Tests run under Wine, in the prefix VOREL_WINEPREFIX (tools/test-windows.sh creates it).
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(VOREL_MINGW_PREFIX x86_64-w64-mingw32)
# The posix thread model: the win32 one has no std::mutex, which GoogleTest needs.
set(CMAKE_C_COMPILER ${VOREL_MINGW_PREFIX}-gcc-posix)
set(CMAKE_CXX_COMPILER ${VOREL_MINGW_PREFIX}-g++-posix)
set(CMAKE_RC_COMPILER ${VOREL_MINGW_PREFIX}-windres)

set(CMAKE_FIND_ROOT_PATH /usr/${VOREL_MINGW_PREFIX})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# -static takes libgcc, libstdc++ and winpthread (pulled in by std::thread support) as archives.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static")
# A release build carries no symbols: the programs are handed out as they are built.
set(CMAKE_EXE_LINKER_FLAGS_RELEASE_INIT "-s")

# Every test executable runs through Wine, quietly and without the Mono and Gecko installers, with
# the ANSI code page 1252 (Wine takes it from the locale; C.UTF-8 gives 1252).
set(VOREL_WINEPREFIX "${CMAKE_BINARY_DIR}/wineprefix" CACHE PATH "Wine prefix the tests run in")
set(CMAKE_CROSSCOMPILING_EMULATOR
    env WINEPREFIX=${VOREL_WINEPREFIX} WINEDEBUG=-all "WINEDLLOVERRIDES=mscoree,mshtml="
    LANG=C.UTF-8 LC_ALL=C.UTF-8 wine)
