# The Debian package: what an installed system gets besides the program (the manual pages, the
# software centre's entry, the copyright and the changelog), and CPack's DEB generator, which
# scripts/package.sh runs on a Release build.
include(GNUInstallDirs)

set(_pkg_source ${PROJECT_SOURCE_DIR}/packaging)
set(_pkg_build ${PROJECT_BINARY_DIR}/packaging)
set(HANAPOT_APPSTREAM_ID io.github.hanapot_linux.Hanapot)

# The changelog is written by hand; its newest entry has to be this version.
file(STRINGS ${_pkg_source}/changelog _pkg_first_line LIMIT_COUNT 1)
if(NOT _pkg_first_line MATCHES "^hanapot \\(${PROJECT_VERSION}\\) ")
  message(FATAL_ERROR "packaging/changelog: the newest entry is not version ${PROJECT_VERSION}: "
                      "${_pkg_first_line}")
endif()

# The manual pages and the software centre's entry show the version and its release date.
string(REPLACE "/" "-" HANAPOT_RELEASE_DATE_ISO "${HANAPOT_RELEASE_DATE}")
set(HANAPOT_VERSION ${PROJECT_VERSION})
configure_file(${_pkg_source}/${HANAPOT_APPSTREAM_ID}.metainfo.xml.in
               ${_pkg_build}/${HANAPOT_APPSTREAM_ID}.metainfo.xml @ONLY)
configure_file(${_pkg_source}/hanapot.1.in ${_pkg_build}/hanapot.en.1 @ONLY)
configure_file(${_pkg_source}/hanapot.ja.1.in ${_pkg_build}/hanapot.ja.1 @ONLY)

# Debian keeps manual pages and changelogs compressed, without a time stamp in the gzip header
# (-n), so that two builds of one version give the same package.
find_program(HANAPOT_GZIP gzip REQUIRED)
set(_pkg_compressed)
foreach(_pair IN ITEMS "en/hanapot.1;${_pkg_build}/hanapot.en.1"
                       "ja/hanapot.1;${_pkg_build}/hanapot.ja.1"
                       "changelog;${_pkg_source}/changelog")
  list(GET _pair 0 _name)
  list(GET _pair 1 _input)
  add_custom_command(OUTPUT ${_pkg_build}/${_name}.gz
    COMMAND ${CMAKE_COMMAND} -E copy ${_input} ${_pkg_build}/${_name}
    COMMAND ${HANAPOT_GZIP} -9nf ${_pkg_build}/${_name}
    DEPENDS ${_input} VERBATIM)
  list(APPEND _pkg_compressed ${_pkg_build}/${_name}.gz)
endforeach()
add_custom_target(hanapot_package_files ALL DEPENDS ${_pkg_compressed})

install(FILES ${_pkg_build}/en/hanapot.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES ${_pkg_build}/ja/hanapot.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/ja/man1)
install(FILES ${_pkg_build}/${HANAPOT_APPSTREAM_ID}.metainfo.xml
        DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
# The package's name, not the project's (CMAKE_INSTALL_DOCDIR would say "Hanapot").
install(FILES ${_pkg_source}/copyright ${_pkg_build}/changelog.gz
        DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/hanapot)

# The package. Its dependencies are those dpkg-shlibdeps finds in the program, and what it loads
# or shows without linking it: the Wayland platform plugin, the SVG image plugin (the buttons and
# the mini window are drawn from SVG), Qt's Japanese texts for its own dialogs, and the font the
# pictures keep their columns in. The Qt module of fcitx 5 lets Japanese be typed into the
# windows (the one of IBus is part of Qt).
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME hanapot)
set(CPACK_PACKAGE_VENDOR "The Hanapot developers")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "palette of kaomoji and ASCII art that pastes into any window")
# Debian shows the description as it stands: lines of at most 79 characters.
set(CPACK_PACKAGE_DESCRIPTION
    "Hanapot keeps kaomoji sorted into genres, ASCII art sorted into AA genres,
a favourites list and a history, and puts any of them into the application
the user is typing in: it copies the text to the clipboard, gives the focus
back to the window the user was working in and presses the paste keys.

It stays in the notification area and is reached from its tray icon, its
main window, a tiny always-on-top mini window, a popup menu opened by a
system-wide hot key, and a search window. It runs on X11 and natively on
Wayland. The data files are code page 932 text files, interchangeable with
those of the Windows version.")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "The Hanapot developers <${HANAPOT_MAIL}>")
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE ${HANAPOT_HOMEPAGE})
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS
    "fonts-ipafont-gothic, libqt6svg6, qt6-translations-l10n, qt6-wayland")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "fcitx5-frontend-qt6")
set(CPACK_DEBIAN_COMPRESSION_TYPE xz)
include(CPack)

unset(_pkg_source)
unset(_pkg_build)
unset(_pkg_first_line)
unset(_pkg_compressed)
