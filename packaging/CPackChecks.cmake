# Read by cpack before it makes a package. Without dpkg-shlibdeps the DEB generator would leave
# the runtime dependencies out without a word; a package that installs but cannot start is worse
# than no package.
if(CPACK_GENERATOR STREQUAL "DEB")
  cmake_policy(SET CMP0109 NEW)  # a file that cannot be run does not count
  find_program(SORVEL_DPKG_SHLIBDEPS dpkg-shlibdeps)
  if(NOT SORVEL_DPKG_SHLIBDEPS)
    message(FATAL_ERROR "The .deb needs dpkg-shlibdeps to list its runtime dependencies; install dpkg-dev "
                        "(scripts/install-deps.sh does).")
  endif()
endif()
