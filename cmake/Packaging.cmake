# What `cmake --install` puts where, and the Debian package made from it with CPack
# (scripts/package.sh -> build/shangque_<version>_amd64.deb):
#   bin/shangque, bin/shangque-cli                     the program (the charting library is compiled into
#                                                      its resources) and the command-line tool
#   share/applications/shangque.desktop                the desktop entry
#   share/icons/hicolor/<size>/apps/shangque.png|svg   the icon (packaging/icons, drawn for the program)
#   share/man/man1/shangque-cli.1.gz                   manual page  } made at build time from the tool's
#   share/bash-completion/completions/shangque-cli     completion   } help and command table (tools/cli-docs)
#   share/doc/shangque/                                README, the charting library's licence
# The installed program keeps its data in the user's data folder (store/DataFolder.h).
if(TARGET shangque)
  install(TARGETS shangque RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
  install(FILES ${PROJECT_SOURCE_DIR}/packaging/shangque.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
  foreach(size 16 32 48 64 128 256)
    install(FILES ${PROJECT_SOURCE_DIR}/packaging/icons/shangque-${size}.png
      DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps RENAME shangque.png)
  endforeach()
  install(FILES ${PROJECT_SOURCE_DIR}/packaging/icons/shangque.svg
    DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
  if(EXISTS ${PROJECT_SOURCE_DIR}/node_modules/echarts/LICENSE)
    install(FILES ${PROJECT_SOURCE_DIR}/node_modules/echarts/LICENSE
      DESTINATION ${CMAKE_INSTALL_DOCDIR} RENAME echarts-LICENSE)
  endif()
endif()
install(TARGETS shangque-cli RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES ${PROJECT_SOURCE_DIR}/README.md DESTINATION ${CMAKE_INSTALL_DOCDIR})

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME shangque)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "禾木工坊")
set(CPACK_PACKAGE_CONTACT "禾木工坊 <shangque@localhost>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "商鹊: desktop toolbox for 拼多多 merchants")
string(CONCAT CPACK_PACKAGE_DESCRIPTION
  "Keyword research, keyword/category/activity rank tracking with history charts, group-order, refund and "
  "competitor watches with alerts, paid-promotion, order, parcel and shop-data tools for 拼多多 shops; "
  "the desktop program shangque and the command-line tool shangque-cli.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT) # shangque_<version>_amd64.deb
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON) # the Qt, curl, sqlite ... packages, found from the binaries
# without a Chinese font every caption is boxes; the secret store keeps the login and proxy passwords
set(CPACK_DEBIAN_PACKAGE_DEPENDS "fonts-wqy-microhei")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "gnome-keyring")
include(CPack)
