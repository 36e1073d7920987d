# Installation: the program, its starter data (copied to the user's data folder at the first
# start of an installed program), the desktop entry and the icons.
include(GNUInstallDirs)
install(TARGETS hanapot RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})

set(_hanapot_resources ${PROJECT_SOURCE_DIR}/resources)

install(FILES ${_hanapot_resources}/hanapot.desktop
        DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)

install(FILES ${_hanapot_resources}/hanapot.svg
        DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
foreach(_size IN ITEMS 16 22 24 32 48 64 128 256)
  install(FILES ${_hanapot_resources}/icons/hanapot-${_size}.png
          DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${_size}x${_size}/apps
          RENAME hanapot.png)
endforeach()

# The starter data keeps the layout of a portable installation (Data/ and GenreList.ini side by
# side), so that the first start only has to copy the folder as it is. Empty files (a fresh
# favourites list, an empty history) are part of it.
install(DIRECTORY ${PROJECT_SOURCE_DIR}/data/Data
        DESTINATION ${CMAKE_INSTALL_DATADIR}/hanapot/starter
        PATTERN ".keep" EXCLUDE)
install(FILES ${PROJECT_SOURCE_DIR}/data/GenreList.ini
        DESTINATION ${CMAKE_INSTALL_DATADIR}/hanapot/starter)

unset(_hanapot_resources)
