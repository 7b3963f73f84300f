# Installing the recorder simulator beside the viewer, and the Debian package of both:
#   cmake --install <build> --prefix <dir>
#   cd <build> && cpack -G DEB
# Included after every program target exists.

# The simulator needs nothing beside itself; bin/orvix-recorder points into the program folder.
install(TARGETS orvix-recorder RUNTIME DESTINATION lib/orvix)
file(MAKE_DIRECTORY ${CMAKE_BINARY_DIR}/packaging)
file(CREATE_LINK ../lib/orvix/orvix-recorder ${CMAKE_BINARY_DIR}/packaging/orvix-recorder SYMBOLIC)
install(FILES ${CMAKE_BINARY_DIR}/packaging/orvix-recorder DESTINATION bin)

set(CPACK_PACKAGE_NAME orvix)
set(CPACK_PACKAGE_VENDOR "Orvix developers")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Desktop viewer for a networked video recorder")
set(CPACK_PACKAGE_DESCRIPTION
    "Orvix logs in to one networked digital video recorder over TCP, shows live H.264 video \
of four cameras at a time, searches the recording by date and time and plays it back with \
its sound. The package also holds orvix-recorder, a recorder simulator to try the viewer with.")
set(CPACK_PACKAGE_CONTACT "Orvix developers <orvix@example.org>")
set(CPACK_PACKAGE_INSTALL_DIRECTORY orvix)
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
