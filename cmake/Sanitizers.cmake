# Sanitizer builds, each configured into a folder of its own by a script:
# ZEPHRA_SANITIZE (scripts/test-sanitize) builds everything with
# AddressSanitizer and UndefinedBehaviorSanitizer; ZEPHRA_FUZZ (scripts/fuzz,
# clang only) does the same and adds libFuzzer's coverage to every object, so
# that the fuzz targets in tests/fuzz link with libFuzzer. Undefined behaviour
# stops the program at once, so that no report passes unnoticed. GCC's
# "undefined" leaves out a number too large for the whole-number type it is
# converted to (clang's has it): named here, so that both builds check it.
option(ZEPHRA_SANITIZE "Build with AddressSanitizer and UndefinedBehaviorSanitizer" OFF)
option(ZEPHRA_FUZZ "Build the fuzz targets with libFuzzer (clang), sanitizers on" OFF)

if(ZEPHRA_FUZZ AND NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
  message(FATAL_ERROR "ZEPHRA_FUZZ needs clang (libFuzzer); configure with CXX=clang++-14")
endif()

if(ZEPHRA_SANITIZE OR ZEPHRA_FUZZ)
  set(_zephra_sanitizers -fsanitize=address,undefined,float-cast-overflow -fno-sanitize-recover=all -fno-omit-frame-pointer)
  add_compile_options(${_zephra_sanitizers})
  add_link_options(${_zephra_sanitizers})
endif()
if(ZEPHRA_FUZZ)
  add_compile_options(-fsanitize=fuzzer-no-link)
endif()

# Mesa unloads its software driver when the window library closes the display
# at the end of a display test; blocks that only the driver's own data pointed
# to then look leaked to LeakSanitizer, with no name to tell them by. The
# display tests of a sanitizer build keep the driver loaded to the end by
# preloading it, after the sanitizer runtime, which must come first.
if(ZEPHRA_SANITIZE AND CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
  execute_process(COMMAND ${CMAKE_CXX_COMPILER} -print-file-name=libasan.so
                  OUTPUT_VARIABLE _zephra_asan_runtime OUTPUT_STRIP_TRAILING_WHITESPACE)
  find_file(ZEPHRA_MESA_SOFTWARE_DRIVER swrast_dri.so
            PATHS /usr/lib/${CMAKE_LIBRARY_ARCHITECTURE}/dri /usr/lib/dri NO_DEFAULT_PATH)
  if(EXISTS "${_zephra_asan_runtime}" AND ZEPHRA_MESA_SOFTWARE_DRIVER)
    set(ZEPHRA_DISPLAY_TEST_ENVIRONMENT "LD_PRELOAD=${_zephra_asan_runtime}:${ZEPHRA_MESA_SOFTWARE_DRIVER}")
  endif()
endif()
