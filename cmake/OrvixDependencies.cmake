# Outside libraries, found the way each ecosystem offers: Qt through its CMake packages,
# FFmpeg through pkg-config. Targets link the imported targets they need.
find_package(PkgConfig REQUIRED)
find_package(Threads REQUIRED)
pkg_check_modules(FFMPEG REQUIRED IMPORTED_TARGET libavcodec libavutil libswscale libswresample)
pkg_check_modules(LIBAVFORMAT IMPORTED_TARGET libavformat)

# Qt's Gui package looks for the keyboard library only for its private parts, which Orvix
# does not use; skipping the look-up keeps its "Could NOT find XKB" out of every configure.
set(CMAKE_DISABLE_FIND_PACKAGE_XKB TRUE)
find_package(Qt6 REQUIRED COMPONENTS Core Gui Widgets Network)
find_package(Qt6 COMPONENTS Multimedia)

# The programs alone need no test framework: GoogleTest and Qt Test only with the tests.
if(ORVIX_BUILD_TESTS)
  find_package(Qt6 REQUIRED COMPONENTS Test)
  find_package(GTest REQUIRED)
endif()
if(ORVIX_BUILD_BENCH)
  find_package(benchmark REQUIRED)
endif()
