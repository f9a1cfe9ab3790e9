# Installation and release packages: both executables go to bin/, side by
# side, since scencheck-all runs the scencheck beside it. On Windows
# the ZIP adds a Japanese quick start for script authors and the LICENSE,
# both with CR LF for Notepad; elsewhere there
# are a tar.gz and a .deb, both with the manual pages.
install(TARGETS scencheck scencheck-all RUNTIME DESTINATION bin)

if(WIN32)
  # UTF-8 with a byte order mark and CR LF: Notepad reads that correctly on
  # every Windows, the old ones that assume code page 932 included.
  set(quickstart ${CMAKE_CURRENT_BINARY_DIR}/quickstart-ja.txt)
  configure_file(packaging/quickstart-ja.txt ${quickstart}.in @ONLY)
  file(READ ${quickstart}.in quickstart_text)
  string(REPLACE "\n" "\r\n" quickstart_text "${quickstart_text}")
  string(ASCII 239 187 191 utf8_bom)
  file(WRITE ${quickstart} "${utf8_bom}${quickstart_text}")
  install(FILES ${quickstart} DESTINATION .)
  set(license ${CMAKE_CURRENT_BINARY_DIR}/LICENSE)
  file(READ LICENSE license_text)
  string(REPLACE "\n" "\r\n" license_text "${license_text}")
  file(WRITE ${license} "${license_text}")
  install(FILES ${license} DESTINATION .)
  set(CPACK_GENERATOR ZIP)
else()
  include(cmake/unix-packaging.cmake)
  # The .deb needs Debian's tools: the linux preset asks for it by name.
  set(CPACK_GENERATOR TGZ)
endif()

set(CPACK_PACKAGE_NAME scencheck)
set(CPACK_PACKAGE_VENDOR scencheck)
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Checks a Shift-JIS scenario script for layout faults")
set(CPACK_STRIP_FILES ON)
include(CPack)
