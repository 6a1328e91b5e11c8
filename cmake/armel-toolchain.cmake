# Cross build for Debian's armel port (ARMv5TE, soft float, 32-bit): the
# Debian cross compiler arm-linux-gnueabi-g++ against a sysroot made of
# Debian's armel packages (tools/cross makes both and passes the sysroot as
# VORLA_SYSROOT). The programs of the build tree run under qemu-user:
# CMAKE_CROSSCOMPILING_EMULATOR is kept in the cache, so ctest and the
# whole-program tests find the emulator line in the build tree itself.
#
#   cmake -S . -B build-armel -DCMAKE_TOOLCHAIN_FILE=cmake/armel-toolchain.cmake \
#         -DVORLA_SYSROOT=/path/to/armel-sysroot
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR arm)
set(VORLA_TARGET_TRIPLE arm-linux-gnueabi)
# Debian's name of the architecture (dpkg-buildflags' flags are per architecture).
set(VORLA_DEB_HOST_ARCH armel)
set(CMAKE_C_COMPILER ${VORLA_TARGET_TRIPLE}-gcc)
set(CMAKE_CXX_COMPILER ${VORLA_TARGET_TRIPLE}-g++)

set(VORLA_SYSROOT "" CACHE PATH "Root of the armel libraries and headers (made by tools/cross)")
if(NOT VORLA_SYSROOT AND DEFINED ENV{VORLA_SYSROOT})
  set(VORLA_SYSROOT $ENV{VORLA_SYSROOT})
endif()
if(NOT IS_DIRECTORY "${VORLA_SYSROOT}/usr/include")
  message(FATAL_ERROR "VORLA_SYSROOT (${VORLA_SYSROOT}) is not an armel sysroot: run tools/cross armel")
endif()
# try_compile's projects read this file again without the cache: they find
# the sysroot in the environment.
set(ENV{VORLA_SYSROOT} ${VORLA_SYSROOT})

set(CMAKE_SYSROOT ${VORLA_SYSROOT})
set(CMAKE_FIND_ROOT_PATH ${VORLA_SYSROOT})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
set(CMAKE_LIBRARY_ARCHITECTURE ${VORLA_TARGET_TRIPLE})

# Shared libraries of the sysroot link against further ones there
# (libSDL_image needs libpng, libjpeg, ...): the linker looks them up in the
# sysroot, never on the host.
string(APPEND CMAKE_EXE_LINKER_FLAGS_INIT
  " -Wl,-rpath-link,${VORLA_SYSROOT}/usr/lib/${VORLA_TARGET_TRIPLE}"
  " -Wl,-rpath-link,${VORLA_SYSROOT}/lib/${VORLA_TARGET_TRIPLE}")
set(CMAKE_SHARED_LINKER_FLAGS_INIT "${CMAKE_EXE_LINKER_FLAGS_INIT}")

# pkg-config reads the armel .pc files and prefixes their paths with the sysroot.
set(ENV{PKG_CONFIG_LIBDIR}
  "${VORLA_SYSROOT}/usr/lib/${VORLA_TARGET_TRIPLE}/pkgconfig:${VORLA_SYSROOT}/usr/share/pkgconfig")
set(ENV{PKG_CONFIG_SYSROOT_DIR} ${VORLA_SYSROOT})
set(ENV{PKG_CONFIG_PATH} "")

# The emulator line: qemu-arm with the sysroot as its library prefix.
find_program(VORLA_QEMU_ARM qemu-arm)
if(VORLA_QEMU_ARM)
  set(CMAKE_CROSSCOMPILING_EMULATOR "${VORLA_QEMU_ARM};-L;${VORLA_SYSROOT}"
    CACHE STRING "How the build tree's programs run on this host")
endif()
