# SPDX-License-Identifier: GPL-3.0-or-later
# The hardening flags that Debian builds its packages with, as dpkg-buildflags
# gives them with every hardening feature on: _FORTIFY_SOURCE, the stack
# protector, format checks, full RELRO and bind-now. Position-independent
# executables are the compiler's default on Debian, which dpkg-buildflags
# relies on as well. The build type keeps its own optimisation and debugging
# flags, and a build without optimisation leaves out _FORTIFY_SOURCE, which
# works only with it. The sanitizer and fuzzing builds have flags of their own.
# The flags that make file names relative for reproducible builds are left
# out, which dpkg-buildflags lets its options do: the tests find the source
# tree from their own file names.
option(VARNEL_HARDENING "Build with the hardening flags of dpkg-buildflags" ON)
# VARNEL_HARDENED says whether this build's programs are what a package ships.
set(VARNEL_HARDENED OFF)
if(NOT VARNEL_HARDENING OR VARNEL_SANITIZE)
  return()
endif()
find_program(DPKG_BUILDFLAGS dpkg-buildflags)
if(NOT DPKG_BUILDFLAGS)
  message(WARNING "dpkg-buildflags not found: building without the hardening flags")
  return()
endif()

function(varnel_buildflags kind out)
  execute_process(
    COMMAND ${CMAKE_COMMAND} -E env
            "DEB_BUILD_MAINT_OPTIONS=hardening=+all reproducible=-fixfilepath,-fixdebugpath"
            ${DPKG_BUILDFLAGS} --get ${kind}
    WORKING_DIRECTORY ${PROJECT_SOURCE_DIR}
    OUTPUT_VARIABLE flags OUTPUT_STRIP_TRAILING_WHITESPACE
    RESULT_VARIABLE result)
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "dpkg-buildflags --get ${kind} failed")
  endif()
  separate_arguments(flags UNIX_COMMAND "${flags}")
  list(FILTER flags EXCLUDE REGEX "^-(g|O.*)$")
  set(${out} ${flags} PARENT_SCOPE)
endfunction()

varnel_buildflags(CPPFLAGS cppflags)
varnel_buildflags(CXXFLAGS cxxflags)
varnel_buildflags(LDFLAGS ldflags)
foreach(flag IN LISTS cppflags)
  if(flag MATCHES "^-D_FORTIFY_SOURCE")
    add_compile_options("$<$<NOT:$<CONFIG:Debug>>:${flag}>")
  else()
    add_compile_options(${flag})
  endif()
endforeach()
add_compile_options(${cxxflags})
add_link_options(${ldflags})
if(NOT CMAKE_BUILD_TYPE STREQUAL "Debug")
  set(VARNEL_HARDENED ON)
endif()
message(STATUS "Hardening: ${cppflags} ${cxxflags} ${ldflags}")
