# Installing the programs, and the Debian package of them:
#   cmake --install <build> --prefix <dir>
#   cd <build> && cpack -G DEB
# Included after every program target exists. The viewer's own files are installed by app/.

# The command-line programs an operator uses beside the viewer (orvix-soak is a developer's).
install(TARGETS orvix-recorder orvix-probe orvix-snap orvix-export orvix-motion RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})

# Manual pages: the sources in man/ with the version filled in, compressed as Debian keeps them.
find_program(ORVIX_GZIP gzip REQUIRED)
file(MAKE_DIRECTORY ${CMAKE_BINARY_DIR}/packaging)
set(_orvix_man_pages orvix orvix-recorder orvix-probe orvix-snap orvix-export orvix-motion)
set(_orvix_man_outputs)
foreach(page IN LISTS _orvix_man_pages)
  set(VERSION ${PROJECT_VERSION})
  configure_file(${PROJECT_SOURCE_DIR}/man/${page}.1 ${CMAKE_BINARY_DIR}/man/${page}.1 @ONLY)
  add_custom_command(OUTPUT ${CMAKE_BINARY_DIR}/man/${page}.1.gz
                     COMMAND ${ORVIX_GZIP} -9nf -k ${CMAKE_BINARY_DIR}/man/${page}.1
                     DEPENDS ${CMAKE_BINARY_DIR}/man/${page}.1 VERBATIM)
  list(APPEND _orvix_man_outputs ${CMAKE_BINARY_DIR}/man/${page}.1.gz)
endforeach()
add_custom_target(orvix_man_pages ALL DEPENDS ${_orvix_man_outputs})
install(FILES ${_orvix_man_outputs} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)

# /usr/share/doc/orvix: the copyright in Debian's format and the changelog.
add_custom_command(OUTPUT ${CMAKE_BINARY_DIR}/packaging/changelog.gz
                   COMMAND ${ORVIX_GZIP} -9nc ${PROJECT_SOURCE_DIR}/packaging/changelog
                           > ${CMAKE_BINARY_DIR}/packaging/changelog.gz
                   DEPENDS ${PROJECT_SOURCE_DIR}/packaging/changelog)
add_custom_target(orvix_changelog ALL DEPENDS ${CMAKE_BINARY_DIR}/packaging/changelog.gz)
install(FILES ${PROJECT_SOURCE_DIR}/packaging/copyright ${CMAKE_BINARY_DIR}/packaging/changelog.gz
        DESTINATION ${CMAKE_INSTALL_DOCDIR})

set(CPACK_PACKAGE_NAME orvix)
set(CPACK_PACKAGE_VENDOR "Orvix developers")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Desktop viewer for a networked video recorder")
set(CPACK_PACKAGE_DESCRIPTION
    "Orvix logs in to one networked digital video recorder over TCP, shows live H.264 video \
of four cameras at a time, searches the recording by date and time and plays it back with \
its sound. The package also holds orvix-probe, which checks that a recorder answers and \
sends live video, orvix-snap, which saves a picture of its cameras, orvix-export, which \
exports a span of the recording to an MP4 file, orvix-motion, which finds when something \
moved in a camera's recording, and orvix-recorder, a recorder simulator to try the viewer with.")
set(CPACK_PACKAGE_CONTACT "Orvix developers <orvix@example.org>")
set(CPACK_PACKAGE_INSTALL_DIRECTORY orvix)
set(CPACK_RESOURCE_FILE_LICENSE ${PROJECT_SOURCE_DIR}/LICENSE)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)

set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${CPACK_PACKAGE_CONTACT}")
set(CPACK_DEBIAN_PACKAGE_SECTION video)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
find_program(ORVIX_DPKG_SHLIBDEPS dpkg-shlibdeps)
if(ORVIX_DPKG_SHLIBDEPS)
  set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
  # The Qt platform and audio plugins are loaded at run time and come with these packages'
  # libraries; the fonts are asked for by name.
  set(CPACK_DEBIAN_PACKAGE_DEPENDS "fonts-liberation")
else()
  set(CPACK_DEBIAN_PACKAGE_DEPENDS
      "libqt6core6 (>= 6.4), libqt6gui6 (>= 6.4), libqt6widgets6 (>= 6.4), libqt6multimedia6 (>= 6.4), \
libavcodec59, libavutil57, libswresample4, libswscale6, libstdc++6 (>= 12), libc6 (>= 2.34), fonts-liberation")
endif()

include(CPack)
