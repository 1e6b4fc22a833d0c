# Installing, and the Debian package made from the install with CPack
# (scripts/package). Not for Windows, whose zip scripts/windows-build makes.
#
# The install: bin/kelvarin; the sample data in share/kelvarin/ (the room
# textures, md3/, fonts/), where the program finds it from its own folder
# (see src/scene/DataFolder.h); the man page kelvarin.6 made from the
# command line's table; a desktop entry, its icon and the MIME types it
# opens; the copyright file, the changelog, the README and the documents it
# links to (docs/*.md, in docs/ beside it) in share/doc/kelvarin/.

# The man page, written by a tool built from the command line's own sources
# (as kelvarin_command_line is: no SDL, no GL), then compressed as Debian
# wants it (gzip -9n: no name, no time stamp).
add_executable(make_man_page
  tools/make_man_page.cpp
  src/app/CommandLine.cpp
  src/app/CommandLineHelp.cpp
  src/app/CommandLineView.cpp
  src/formats/AnimationRows.cpp
  src/platform/RunTime.cpp
  src/platform/Utf8.cpp)
target_include_directories(make_man_page PRIVATE src/app src/scene src/formats src/platform)
target_compile_definitions(make_man_page PRIVATE KELVARIN_VERSION="${PROJECT_VERSION}")
set(KELVARIN_MAN_PAGE ${CMAKE_BINARY_DIR}/kelvarin.6)
add_custom_command(
  OUTPUT ${KELVARIN_MAN_PAGE} ${KELVARIN_MAN_PAGE}.gz
  COMMAND make_man_page ${KELVARIN_MAN_PAGE}
  COMMAND gzip -9nkf ${KELVARIN_MAN_PAGE}
  DEPENDS make_man_page
  COMMENT "Writing the man page kelvarin.6")

# The changelog, compressed the same way; its newest entry must be this
# version, or the package would contradict itself.
file(STRINGS ${PROJECT_SOURCE_DIR}/packaging/changelog KELVARIN_CHANGELOG_TOP LIMIT_COUNT 1)
if(NOT KELVARIN_CHANGELOG_TOP MATCHES "^kelvarin \\(${PROJECT_VERSION}\\) ")
  message(FATAL_ERROR "packaging/changelog: the newest entry is not version ${PROJECT_VERSION}: ${KELVARIN_CHANGELOG_TOP}")
endif()
set(KELVARIN_CHANGELOG ${CMAKE_BINARY_DIR}/packaging/changelog)
add_custom_command(
  OUTPUT ${KELVARIN_CHANGELOG}.gz
  COMMAND ${CMAKE_COMMAND} -E copy ${PROJECT_SOURCE_DIR}/packaging/changelog ${KELVARIN_CHANGELOG}
  COMMAND gzip -9nf ${KELVARIN_CHANGELOG}
  DEPENDS ${PROJECT_SOURCE_DIR}/packaging/changelog
  COMMENT "Compressing the changelog")
add_custom_target(install_files ALL DEPENDS ${KELVARIN_MAN_PAGE}.gz ${KELVARIN_CHANGELOG}.gz)

set(KELVARIN_DOCDIR ${CMAKE_INSTALL_DATAROOTDIR}/doc/kelvarin)
install(TARGETS kelvarin RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(DIRECTORY ${KELVARIN_DATA_DIR}/ DESTINATION ${KELVARIN_INSTALL_DATADIR}
        PATTERN .stamp EXCLUDE PATTERN fonts EXCLUDE)
# The font: a copy, or, for a system that has the font's own package (the
# Debian package depends on fonts-dejavu-core), a relative link to its file.
option(KELVARIN_FONT_LINK "Install the text panel's font as a link to KELVARIN_FONT_FILE instead of a copy" OFF)
if(KELVARIN_FONT_FILE AND EXISTS "${KELVARIN_FONT_FILE}")
  if(KELVARIN_FONT_LINK)
    file(RELATIVE_PATH KELVARIN_FONT_TARGET ${CMAKE_INSTALL_FULL_DATADIR}/kelvarin/fonts ${KELVARIN_FONT_FILE})
    set(KELVARIN_FONT_LINK_FILE ${CMAKE_BINARY_DIR}/packaging/fonts/DejaVuSansMono.ttf)
    file(MAKE_DIRECTORY ${CMAKE_BINARY_DIR}/packaging/fonts)
    file(REMOVE ${KELVARIN_FONT_LINK_FILE})
    file(CREATE_LINK ${KELVARIN_FONT_TARGET} ${KELVARIN_FONT_LINK_FILE} SYMBOLIC)
    install(FILES ${KELVARIN_FONT_LINK_FILE} DESTINATION ${KELVARIN_INSTALL_DATADIR}/fonts)
  else()
    install(FILES ${KELVARIN_DATA_DIR}/fonts/DejaVuSansMono.ttf DESTINATION ${KELVARIN_INSTALL_DATADIR}/fonts)
  endif()
endif()
install(FILES ${KELVARIN_MAN_PAGE}.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man6)
install(FILES packaging/kelvarin.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES packaging/kelvarin.svg DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
# The .pk3 and .md3 types, so that a file manager offers the program for
# them. Debian's shared-mime-info and desktop-file-utils watch these
# folders with file triggers and update their caches: no maintainer script.
install(FILES packaging/kelvarin.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/mime/packages)
install(FILES packaging/copyright README.md ${KELVARIN_CHANGELOG}.gz DESTINATION ${KELVARIN_DOCDIR})
file(GLOB KELVARIN_DOCS CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/docs/*.md)
install(FILES ${KELVARIN_DOCS} DESTINATION ${KELVARIN_DOCDIR}/docs)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME kelvarin)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGING_INSTALL_PREFIX ${CMAKE_INSTALL_PREFIX})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "animated MD3 player in a room before a stencil mirror")
set(CPACK_PACKAGE_DESCRIPTION
    "Kelvarin is a small interactive OpenGL demonstration: an animated\n"
    "three-part MD3 player model stands in a textured room in front of a wall\n"
    "mirror made with the stencil buffer and a clip plane. Keys switch single\n"
    "steps of the technique on and off. It is also a small viewer for players\n"
    "of this format, from folders or a game's .pk3 packs, and shows the\n"
    "stencil and depth buffers that the mirror writes.")
string(REPLACE ";" "" CPACK_PACKAGE_DESCRIPTION "${CPACK_PACKAGE_DESCRIPTION}")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "Kelvarin developers <kelvarin@example.org>")
set(CPACK_DEBIAN_PACKAGE_SECTION graphics)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# The libraries the program links, as dpkg-shlibdeps finds them; and what it
# opens at run time: the font, and EGL, through which SDL draws a screenshot
# where there is no display.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "fonts-dejavu-core, libegl1")
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
set(CPACK_STRIP_FILES ON)
set(CPACK_KELVARIN_STRIP ${CMAKE_STRIP})
set(CPACK_PRE_BUILD_SCRIPTS ${PROJECT_SOURCE_DIR}/cmake/PackageStrip.cmake)
include(CPack)
