# A cross build for arm64 with Debian's toolchain (crossbuild-essential-arm64)
# and the :arm64 libraries of dpkg's multiarch directories
# (scripts/install-dependencies --arch arm64):
#
#   cmake -S . -B build-arm64 -DCMAKE_TOOLCHAIN_FILE=cmake/aarch64-linux-gnu.cmake
#
# The programs the build runs itself (the font generator, kestran-menu for
# the demo) and the tests run through qemu's user mode.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR aarch64)
set(CMAKE_C_COMPILER aarch64-linux-gnu-gcc)
set(CMAKE_CXX_COMPILER aarch64-linux-gnu-g++)
set(CMAKE_LIBRARY_ARCHITECTURE aarch64-linux-gnu)
set(PKG_CONFIG_EXECUTABLE aarch64-linux-gnu-pkg-config CACHE FILEPATH "pkg-config for arm64")

# CMake looks for libraries and their CMake files in the aarch64-linux-gnu
# directories (CMAKE_LIBRARY_ARCHITECTURE), never the amd64 ones; the
# headers the :arm64 packages share with amd64 lie in /usr/include, their
# arm64 ones where the cross compiler looks.
# The arm64 loader and libraries come from the :arm64 packages in their
# multiarch places, so qemu needs no root of its own (-L).
find_program(KESTRAN_QEMU_AARCH64 NAMES qemu-aarch64-static qemu-aarch64 REQUIRED)
set(CMAKE_CROSSCOMPILING_EMULATOR ${KESTRAN_QEMU_AARCH64})
