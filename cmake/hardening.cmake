# Debian's hardening flags, as dpkg-buildflags gives them with every
# hardening feature on (DEB_BUILD_MAINT_OPTIONS=hardening=+all): the stack
# protector, fortified libc functions with format checks, read-only
# relocations bound at start (relro, bind-now); position-independent
# executables are the compiler's default. The optimisation and debug flags
# stay the build type's. For the target's architecture: the cross build's
# toolchain file names it in VORLA_DEB_HOST_ARCH.
#
# Builds with the sanitizers leave them out (fortified functions hide
# accesses from AddressSanitizer), and so does a Debug build (fortification
# needs optimisation).
option(VORLA_HARDENING "Build with Debian's hardening flags (dpkg-buildflags)" ON)
set(VORLA_HARDENING_FLAGS "" CACHE INTERNAL "The hardening flags of this build tree")

function(vorla_buildflags kind out)
  set(arch_env "")
  if(VORLA_DEB_HOST_ARCH)
    set(arch_env DEB_HOST_ARCH=${VORLA_DEB_HOST_ARCH})
  endif()
  execute_process(
    COMMAND ${CMAKE_COMMAND} -E env DEB_BUILD_MAINT_OPTIONS=hardening=+all ${arch_env}
      ${VORLA_DPKG_BUILDFLAGS} --get ${kind}
    WORKING_DIRECTORY ${CMAKE_SOURCE_DIR}
    OUTPUT_VARIABLE flags OUTPUT_STRIP_TRAILING_WHITESPACE
    RESULT_VARIABLE failed)
  if(failed)
    message(FATAL_ERROR "dpkg-buildflags --get ${kind} failed")
  endif()
  separate_arguments(flags UNIX_COMMAND "${flags}")
  list(FILTER flags EXCLUDE REGEX "^-(g|O[0-9s]?)$")
  set(${out} ${flags} PARENT_SCOPE)
endfunction()

if(VORLA_HARDENING AND NOT VORLA_SANITIZE AND NOT CMAKE_BUILD_TYPE STREQUAL "Debug")
  find_program(VORLA_DPKG_BUILDFLAGS dpkg-buildflags)
  if(NOT VORLA_DPKG_BUILDFLAGS)
    message(FATAL_ERROR "dpkg-buildflags (package dpkg-dev) gives the hardening flags: install "
      "it, or configure with -DVORLA_HARDENING=OFF")
  endif()
  vorla_buildflags(CPPFLAGS cppflags)
  # Debian's CFLAGS are its CXXFLAGS: one set for both languages.
  vorla_buildflags(CXXFLAGS cxxflags)
  vorla_buildflags(LDFLAGS ldflags)
  add_compile_options(${cppflags} ${cxxflags})
  add_link_options(${ldflags})
  set(VORLA_HARDENING_FLAGS "${cppflags};${cxxflags};${ldflags}" CACHE INTERNAL
    "The hardening flags of this build tree")
  message(STATUS "Hardening flags: ${cppflags} ${cxxflags} ${ldflags}")
endif()
