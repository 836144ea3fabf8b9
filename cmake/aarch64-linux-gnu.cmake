# Cross-building for 64-bit ARM Linux (Raspberry Pi and the like) with
# Debian's cross compiler:
#   cmake -S . -B build-arm64 -DCMAKE_TOOLCHAIN_FILE=cmake/aarch64-linux-gnu.cmake
# Programs built here run on this machine through qemu-user, where it is
# installed; a dynamic one finds its libraries in the cross sysroot.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR aarch64)

set(VERBOS_CROSS_TRIPLE aarch64-linux-gnu)
set(CMAKE_C_COMPILER ${VERBOS_CROSS_TRIPLE}-gcc)
set(CMAKE_CXX_COMPILER ${VERBOS_CROSS_TRIPLE}-g++)

set(CMAKE_FIND_ROOT_PATH /usr/${VERBOS_CROSS_TRIPLE})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

find_program(VERBOS_QEMU_AARCH64 qemu-aarch64)
if(VERBOS_QEMU_AARCH64)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${VERBOS_QEMU_AARCH64} -L /usr/${VERBOS_CROSS_TRIPLE})
endif()
