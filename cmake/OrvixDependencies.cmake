# Outside libraries, found the way each ecosystem offers: Qt through its CMake packages,
# FFmpeg through pkg-config. Targets link the imported targets they need.
find_package(PkgConfig REQUIRED)
find_package(Threads REQUIRED)
pkg_check_modules(FFMPEG REQUIRED IMPORTED_TARGET libavcodec libavutil libswscale libswresample)
pkg_check_modules(LIBAVFORMAT IMPORTED_TARGET libavformat)

find_package(Qt6 REQUIRED COMPONENTS Core Gui Widgets Network Test)
find_package(Qt6 COMPONENTS Multimedia)

if(ORVIX_BUILD_TESTS)
  find_package(GTest REQUIRED)
endif()
if(ORVIX_BUILD_BENCH)
  find_package(benchmark REQUIRED)
endif()
