# SPDX-License-Identifier: GPL-3.0-or-later
# Run by cpack after the install into its staging folder: what a Debian
# package holds besides the installed files. The copyright file in Debian's
# machine-readable format and the package's changelog, compressed as the
# manual pages are (gzip -9n: the same text always gives the same bytes); the
# overrides of lintian's false alarms; and the programs without the section
# .comment, where the compilers name themselves.
set(root "${CPACK_TEMPORARY_INSTALL_DIRECTORY}/${CPACK_PACKAGING_INSTALL_PREFIX}")
set(doc "${root}/share/doc/${CPACK_DEBIAN_PACKAGE_NAME}")
file(MAKE_DIRECTORY "${doc}" "${root}/share/lintian/overrides")
file(COPY_FILE "${CPACK_VARNEL_DEBIAN_DIR}/copyright" "${doc}/copyright")
file(COPY_FILE "${CPACK_VARNEL_CHANGELOG}" "${doc}/changelog.Debian")
execute_process(COMMAND gzip -9nf "${doc}/changelog.Debian" RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "gzip -9n ${doc}/changelog.Debian failed")
endif()
file(COPY_FILE "${CPACK_VARNEL_DEBIAN_DIR}/lintian-overrides"
     "${root}/share/lintian/overrides/${CPACK_DEBIAN_PACKAGE_NAME}")
file(CHMOD "${doc}/copyright" "${doc}/changelog.Debian.gz"
     "${root}/share/lintian/overrides/${CPACK_DEBIAN_PACKAGE_NAME}"
     PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)

file(GLOB programs "${root}/bin/*")
foreach(program IN LISTS programs)
  execute_process(COMMAND "${CPACK_VARNEL_STRIP}" --remove-section=.comment "${program}"
                  RESULT_VARIABLE result)
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "strip --remove-section=.comment ${program} failed")
  endif()
endforeach()
