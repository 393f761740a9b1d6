# Sanitizer builds, each configured into a folder of its own by a script:
# ZEPHRA_SANITIZE (scripts/test-sanitize) builds everything with
# AddressSanitizer and UndefinedBehaviorSanitizer; ZEPHRA_FUZZ (scripts/fuzz,
# clang only) does the same and adds libFuzzer's coverage to every object, so
# that the fuzz targets in tests/fuzz link with libFuzzer. Undefined behaviour
# stops the program at once, so that no report passes unnoticed.
option(ZEPHRA_SANITIZE "Build with AddressSanitizer and UndefinedBehaviorSanitizer" OFF)
option(ZEPHRA_FUZZ "Build the fuzz targets with libFuzzer (clang), sanitizers on" OFF)

if(ZEPHRA_FUZZ AND NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
  message(FATAL_ERROR "ZEPHRA_FUZZ needs clang (libFuzzer); configure with CXX=clang++-14")
endif()

if(ZEPHRA_SANITIZE OR ZEPHRA_FUZZ)
  set(_zephra_sanitizers -fsanitize=address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer)
  add_compile_options(${_zephra_sanitizers})
  add_link_options(${_zephra_sanitizers})
endif()
if(ZEPHRA_FUZZ)
  add_compile_options(-fsanitize=fuzzer-no-link)
endif()
