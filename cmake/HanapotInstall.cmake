# Installation: the program, its starter data (copied to the user's data folder at the first
# start of an installed program), the desktop entry and the icons.
include(GNUInstallDirs)
install(TARGETS hanapot RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
