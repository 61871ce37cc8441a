# SPDX-License-Identifier: GPL-3.0-or-later
# Run by cpack after the install into its staging folder: a Debian package
# holds its manual pages compressed with gzip -9n (no name, no time stamp, so
# the same page always gives the same bytes), and man reads them so.
file(GLOB pages "${CPACK_TEMPORARY_INSTALL_DIRECTORY}/${CPACK_PACKAGING_INSTALL_PREFIX}/share/man/man*/*.[0-9]")
foreach(page IN LISTS pages)
  execute_process(COMMAND gzip -9nf "${page}" RESULT_VARIABLE result)
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "gzip -9n ${page} failed")
  endif()
endforeach()
