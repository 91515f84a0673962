# Installing the game (cmake --install, into any prefix) and its Debian package (the `package`
# target). The tree is relocatable: the game finds its content in ../share/foodstall from bin/.
include(GNUInstallDirs)

# The publisher's reverse-domain id and web address, for the desktop entry and the AppStream
# data. The web address serves the README's screenshots under docs/screenshots/.
set(FOODSTALL_APP_ID "org.example.foodstall" CACHE STRING "Reverse-domain id of the application")
set(FOODSTALL_HOMEPAGE "https://foodstall.example.org" CACHE STRING "Web address of the game")
set(FOODSTALL_MAINTAINER "Food Stall developers <foodstall@example.org>" CACHE STRING
    "Maintainer of the Debian package")
# A system without the Chinese font can get a copy beside the content; the Debian package
# depends on the font's package instead.
option(FOODSTALL_INSTALL_FONTS "Install a copy of the font the game needs" OFF)

set(dist "${CMAKE_SOURCE_DIR}/dist")
install(TARGETS foodstall RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(DIRECTORY "${FOODSTALL_CONTENT_DIR}/" DESTINATION ${CMAKE_INSTALL_DATADIR}/foodstall)

configure_file("${dist}/foodstall.desktop.in" "${CMAKE_BINARY_DIR}/dist/${FOODSTALL_APP_ID}.desktop" COPYONLY)
configure_file("${dist}/foodstall.metainfo.xml.in" "${CMAKE_BINARY_DIR}/dist/${FOODSTALL_APP_ID}.metainfo.xml"
               @ONLY)
install(FILES "${CMAKE_BINARY_DIR}/dist/${FOODSTALL_APP_ID}.desktop" DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES "${CMAKE_BINARY_DIR}/dist/${FOODSTALL_APP_ID}.metainfo.xml" DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
# Made by tools/gen_art --icons from the game's own pictures.
install(DIRECTORY "${dist}/icons/hicolor" DESTINATION ${CMAKE_INSTALL_DATADIR}/icons)

# The manual page is the --help text, with the files the game uses.
find_program(HELP2MAN help2man)
find_program(GZIP gzip)
if(HELP2MAN AND GZIP)
  set(man "${CMAKE_BINARY_DIR}/dist/foodstall.6")
  add_custom_command(OUTPUT "${man}.gz"
    COMMAND ${HELP2MAN} --section 6 --no-info --name "a casual merge game at a street-food stall"
            --include "${dist}/foodstall.h2m" --output "${man}" $<TARGET_FILE:foodstall>
    COMMAND ${GZIP} -9 -n -f "${man}"
    DEPENDS foodstall "${dist}/foodstall.h2m"
    COMMENT "Writing the manual page"
    VERBATIM)
  add_custom_target(manpage ALL DEPENDS "${man}.gz")
  install(FILES "${man}.gz" DESTINATION ${CMAKE_INSTALL_MANDIR}/man6)
else()
  message(WARNING "help2man or gzip not found: no manual page (scripts/setup installs help2man)")
endif()

if(FOODSTALL_INSTALL_FONTS)
  find_program(FC_MATCH fc-match REQUIRED)
  execute_process(COMMAND ${FC_MATCH} -f "%{file}" "WenQuanYi Micro Hei"
                  OUTPUT_VARIABLE font_file OUTPUT_STRIP_TRAILING_WHITESPACE)
  if(NOT font_file MATCHES "wqy-microhei" OR NOT EXISTS "${font_file}")
    message(FATAL_ERROR "FOODSTALL_INSTALL_FONTS: WenQuanYi Micro Hei is not installed (fonts-wqy-microhei)")
  endif()
  install(FILES "${font_file}" DESTINATION ${CMAKE_INSTALL_DATADIR}/foodstall/fonts)
  if(EXISTS /usr/share/doc/fonts-wqy-microhei/copyright)
    install(FILES /usr/share/doc/fonts-wqy-microhei/copyright DESTINATION ${CMAKE_INSTALL_DATADIR}/foodstall/fonts
            RENAME wqy-microhei.copyright)
  endif()
endif()

# The Debian package: foodstall_<version>_<arch>.deb in the build folder.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME foodstall)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT "${FOODSTALL_MAINTAINER}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "casual merge game at a street-food stall")
set(CPACK_PACKAGE_DESCRIPTION "小吃摊 (Food Stall) is a single-player merge game. Drag the foods on the
plates of your stall to swap them or merge two into a stronger one, settle
each day for gold, boosted by the neighbours each food likes, and pay the
rent at the end of every level.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "${FOODSTALL_HOMEPAGE}")
# dpkg-shlibdeps fills in the libraries; the font is found at run time through fontconfig.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "fonts-wqy-microhei")
include(CPack)
