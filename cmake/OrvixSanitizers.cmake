# -DORVIX_SANITIZE=address,undefined or -DORVIX_SANITIZE=thread builds everything with those
# sanitizers (scripts/run-sanitizers.sh runs the suites that way). A sanitizer report makes the
# process fail, so a test run cannot pass over it: undefined behaviour is never recovered from,
# and the scripts set halt_on_error for the address and thread sanitizers.
if(ORVIX_SANITIZE)
  set(_orvix_san_flags -fsanitize=${ORVIX_SANITIZE} -fno-omit-frame-pointer -g)
  if(ORVIX_SANITIZE MATCHES "undefined")
    list(APPEND _orvix_san_flags -fno-sanitize-recover=all)
  endif()
  add_compile_options(${_orvix_san_flags})
  add_link_options(-fsanitize=${ORVIX_SANITIZE})
  message(STATUS "orvix: building with -fsanitize=${ORVIX_SANITIZE}")
endif()

# Fuzzing instruments every library for coverage; the fuzz targets add libFuzzer's main.
# A fault of any kind ends the input's run, so libFuzzer keeps it as a crash.
if(ORVIX_FUZZ)
  add_compile_options(-fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=all
                      -fno-omit-frame-pointer -g)
  add_link_options(-fsanitize=address,undefined)
endif()
