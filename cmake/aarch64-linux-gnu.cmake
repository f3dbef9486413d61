# Cross-build for Linux on arm64 with Debian's cross compilers (crossbuild-essential-arm64) and the
# target's libraries installed for arm64 beside the build machine's (libacl1-dev:arm64, Debian's
# multiarch; tools/setup.sh installs both).
#   cmake --preset arm64
#   cmake -S . -B build/arm64 -G Ninja -DCMAKE_TOOLCHAIN_FILE=cmake/aarch64-linux-gnu.cmake
# Tests run under qemu-user, named as the emulator of every test that names a target, since the
# build machine need not have binfmt_misc mounted to start an arm64 program by itself.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR aarch64)

set(VOREL_ARM64_TRIPLET aarch64-linux-gnu)
set(CMAKE_C_COMPILER ${VOREL_ARM64_TRIPLET}-gcc)
set(CMAKE_CXX_COMPILER ${VOREL_ARM64_TRIPLET}-g++)
set(CMAKE_LIBRARY_ARCHITECTURE ${VOREL_ARM64_TRIPLET})

# The build machine's programs; the target's libraries, headers and packages only.
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE BOTH)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
# pkg-config reads the arm64 libraries' files, in the multiarch folder Debian gives them.
set(ENV{PKG_CONFIG_LIBDIR} /usr/lib/${VOREL_ARM64_TRIPLET}/pkgconfig:/usr/share/pkgconfig)

# qemu-user finds the arm64 loader and libraries where multiarch installs them. VOREL_QEMU names
# the emulator where it is not qemu-aarch64-static on PATH.
if(NOT DEFINED VOREL_QEMU)
  find_program(VOREL_QEMU NAMES qemu-aarch64-static qemu-aarch64 REQUIRED)
endif()
set(CMAKE_CROSSCOMPILING_EMULATOR ${VOREL_QEMU})
