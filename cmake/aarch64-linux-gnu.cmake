# Cross build for 64-bit ARM Linux on an x86-64 Debian with multiarch packages:
# the aarch64 cross compiler, the :arm64 headers and libraries (in /usr/include
# and /usr/lib/aarch64-linux-gnu, where the compiler and CMake look by
# themselves once the library architecture is aarch64), the build machine's own
# Qt tools (moc, rcc), and qemu to run the programs built.
#   cmake -S . -B build-arm64 --toolchain cmake/aarch64-linux-gnu.cmake
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR aarch64)
set(CMAKE_LIBRARY_ARCHITECTURE aarch64-linux-gnu)

set(CMAKE_C_COMPILER aarch64-linux-gnu-gcc)
set(CMAKE_CXX_COMPILER aarch64-linux-gnu-g++)

# Programs run during the build are the build machine's; everything linked
# into Kvadrel must be arm64, never a look-alike from the x86-64 folders.
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(ENV{PKG_CONFIG_LIBDIR} "/usr/lib/aarch64-linux-gnu/pkgconfig:/usr/share/pkgconfig")

# moc and rcc come from the host's Qt (qt6-base-dev-tools), of the same version
# as the arm64 Qt libraries.
set(QT_HOST_PATH /usr)
set(QT_HOST_PATH_CMAKE_DIR /usr/lib/${CMAKE_HOST_SYSTEM_PROCESSOR}-linux-gnu/cmake)

# Tests, and the test listing gtest_discover_tests makes at build time, run
# under user-mode emulation; the arm64 loader and libraries are found in their
# multiarch folders without a prefix.
find_program(KVADREL_QEMU_AARCH64 qemu-aarch64 REQUIRED NO_CMAKE_FIND_ROOT_PATH)
set(CMAKE_CROSSCOMPILING_EMULATOR ${KVADREL_QEMU_AARCH64})
