# What `cmake --install` puts under the prefix (e.g. --prefix ~/.local): the programs, the link library, the
# desktop entry and MIME type for calibration files, and the examples (script folder, calibrations, recordings).
include(GNUInstallDirs)

install(TARGETS vantor vantor-cli kestomir kestomir-cli ecusim RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(TARGETS ecutalk LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR})

# The same entry the program writes for itself at start, pointing at the installed program; written at install
# time because `cmake --install --prefix` may choose another prefix than the one configured.
set(VANTOR_DESKTOP_TEMPLATE ${CMAKE_CURRENT_SOURCE_DIR}/packaging/vantor.desktop.in)
install(CODE "
  set(VANTOR_INSTALLED_PROGRAM \"\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}/vantor\")
  configure_file(\"${VANTOR_DESKTOP_TEMPLATE}\"
                 \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_DATADIR}/applications/vantor.desktop\" @ONLY)
  message(STATUS \"Installing: \${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_DATADIR}/applications/vantor.desktop\")
")
install(FILES ${CMAKE_CURRENT_SOURCE_DIR}/packaging/vantor-cal.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/mime/packages)

install(DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR}/examples/ DESTINATION ${CMAKE_INSTALL_DATADIR}/vantor/examples
        PATTERN "tools" EXCLUDE)
