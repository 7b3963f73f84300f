# orvix_warnings(target): the warning set every target of the project builds clean with.
function(orvix_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra)
endfunction()
