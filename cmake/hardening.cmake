# Debian's hardening flags (stack protector, _FORTIFY_SOURCE, format checks, control-flow
# protection, full RELRO with BIND_NOW) for every program and the Flash plugin: the
# runtime at the head of every saver parses files downloaded from anywhere. The flags come
# from dpkg-buildflags with hardening=+all when it is there, so they follow the
# distribution; without it the same set is given by hand. Only the hardening flags are
# taken: the build type keeps its own optimisation and debug flags.
option(NUVIRA_HARDENING "Build with Debian's hardening flags" ON)
if(NOT NUVIRA_HARDENING OR NUVIRA_ASAN OR NUVIRA_TSAN OR NUVIRA_FUZZ)
  return()
endif()

set(_compile -fstack-protector-strong -Wformat -Werror=format-security -fcf-protection)
set(_define -D_FORTIFY_SOURCE=2)
set(_link -Wl,-z,relro -Wl,-z,now)
find_program(NUVIRA_DPKG_BUILDFLAGS dpkg-buildflags)
if(NUVIRA_DPKG_BUILDFLAGS)
  set(_compile "")
  set(_define "")
  set(_link "")
  foreach(kind CXXFLAGS CPPFLAGS LDFLAGS)
    execute_process(COMMAND ${CMAKE_COMMAND} -E env DEB_BUILD_MAINT_OPTIONS=hardening=+all
                            ${NUVIRA_DPKG_BUILDFLAGS} --get ${kind}
                    OUTPUT_VARIABLE flags OUTPUT_STRIP_TRAILING_WHITESPACE RESULT_VARIABLE failed)
    if(failed)
      message(FATAL_ERROR "dpkg-buildflags --get ${kind} failed")
    endif()
    separate_arguments(flags UNIX_COMMAND "${flags}")
    foreach(flag IN LISTS flags)
      # Optimisation, debug information and path mapping belong to the build type.
      if(flag MATCHES "^-(O|g|ffile-prefix-map|fdebug-prefix-map|Wdate-time)")
        continue()
      elseif(flag MATCHES "^-D")
        list(APPEND _define ${flag})
      elseif(kind STREQUAL "LDFLAGS")
        list(APPEND _link ${flag})
      else()
        list(APPEND _compile ${flag})
      endif()
    endforeach()
  endforeach()
endif()

add_compile_options(${_compile})
# _FORTIFY_SOURCE works only where the compiler optimises.
add_compile_options("$<$<NOT:$<CONFIG:Debug>>:${_define}>")
add_link_options(${_link})
set(NUVIRA_HARDENED ON)
message(STATUS "Hardening: ${_compile} ${_define} ${_link}")
