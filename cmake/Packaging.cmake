# SPDX-License-Identifier: GPL-3.0-or-later
# A Debian package of everything "cmake --install" puts in place:
#   cpack -G DEB        (in the build folder)
# gives varnelkompozitor_<version>-<release>_<arch>.deb, which
#   apt-get install ./varnelkompozitor_<version>-<release>_<arch>.deb
# installs under /usr with what it needs. The package carries what Debian asks
# of one: a machine-readable copyright file, its changelog, the programs built
# with the distribution's hardening flags (Hardening.cmake) and stripped, and
# overrides of lintian's false alarms, each with its reason.

set(VARNEL_PACKAGE_MAINTAINER
    "Seed 801e2ad9 maintainers <maintainers@users.noreply.c-seed-801e2ad9.example>"
    CACHE STRING "The Debian package's Maintainer field: the repository's author")

set(CPACK_PACKAGE_NAME varnelkompozitor)
set(CPACK_PACKAGE_VENDOR "VarnelKompozitor")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
# The version with the package's revision (VARNEL_DEBIAN_VERSION, set in the
# top CMakeLists.txt, where the package test needs it too).
set(CPACK_DEBIAN_PACKAGE_VERSION ${VARNEL_DEBIAN_VERSION})
set(CPACK_PACKAGE_CONTACT ${VARNEL_PACKAGE_MAINTAINER})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY
    "plays the BESM-4 melodies of 1972 and composes new melodies")
set(CPACK_PACKAGE_DESCRIPTION
    "VarnelKompozitor plays and composes melodies as tone sequences, in the manner
of the early computer music of the 1970s: the four melodies composed by the
BESM-4 computer in 1972, and a workbench for an interval-matching composer that
makes new 64-note melodies from 11 source melodies, with a melody view that
draws each as a piano roll and a gallery of the melodies composed.
The command-line companion varnel does the same from scripts. It imports
source melodies from MIDI, MusicXML and ABC tunes; writes WAV and MIDI files,
SVG and PNG pictures and scores in MusicXML, ABC and LilyPond; explains each
note of a new melody; and its sweep composes every combination of many
settings at once to find those that give new melodies rather than copies.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
# The build may carry debugging information; the package does not, nor the
# compilers' notes in .comment (DebianPackageFiles.cmake).
set(CPACK_STRIP_FILES ON)
# Manual pages compressed, as Debian keeps them, and the package's own files.
configure_file(${CMAKE_CURRENT_LIST_DIR}/debian/changelog.Debian.in
               ${PROJECT_BINARY_DIR}/debian/changelog.Debian @ONLY)
set(CPACK_VARNEL_DEBIAN_DIR ${CMAKE_CURRENT_LIST_DIR}/debian)
set(CPACK_VARNEL_CHANGELOG ${PROJECT_BINARY_DIR}/debian/changelog.Debian)
set(CPACK_VARNEL_STRIP ${CMAKE_STRIP})
set(CPACK_PRE_BUILD_SCRIPTS ${CMAKE_CURRENT_LIST_DIR}/CompressManPages.cmake
                            ${CMAKE_CURRENT_LIST_DIR}/DebianPackageFiles.cmake)

set(CPACK_DEBIAN_PACKAGE_NAME varnelkompozitor)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER ${VARNEL_PACKAGE_MAINTAINER})
set(CPACK_DEBIAN_PACKAGE_SECTION sound)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# The libraries the programs link to, as dpkg-shlibdeps finds them.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The libraries the programs load by name only when a command needs them,
# which dpkg-shlibdeps cannot see. Sound on the device (PortAudio over ALSA),
# WAV export (libsndfile), PNG pictures (cairo) and the import of MusicXML
# (libxml2, and libzip for .mxl) are what the programs are for, so they are
# dependencies although a program starts without them. JACK is only quieted
# when it is there: PortAudio brings it along itself. The package test finds
# every library the programs name and the package of this release that has it.
set(CPACK_DEBIAN_PACKAGE_DEPENDS
    "libportaudio2, libasound2, libsndfile1, libcairo2, libxml2, libzip4")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "libjack-jackd2-0 | libjack0")

include(CPack)
