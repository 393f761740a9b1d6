# Every value here is a cache variable so that a build can supply its own.
# The defaults are fixed so that files written by one build verify in another
# build with the same settings.

set(ZEPHRA_SEED_ARCHIVE_DIGEST  "0x5A3C9E11" CACHE STRING "Seed of the asset archive's leading digest")
set(ZEPHRA_SEED_ARCHIVE_ENTRIES "0x1F0B7D42" CACHE STRING "Seed of the asset archive's entry cipher key")
set(ZEPHRA_SEED_LOCALE_FILE     "0x6E2A4C93" CACHE STRING "Seed of the locale file digest (also its file-kind id)")
set(ZEPHRA_SEED_PROFILE_FILE    "0x27D5B814" CACHE STRING "Seed of profile.dat's digest (also its file-kind id)")
set(ZEPHRA_SEED_RADAR_CACHE     "0x73C1E0A5" CACHE STRING "Seed of radar.cache's digest")
set(ZEPHRA_SEED_FINGERPRINT     "0x0C9F3B66" CACHE STRING "Seed of the change fingerprints of cities and the locale")
set(ZEPHRA_SEED_LOGIN           "0x4B8E2D37" CACHE STRING "Seed of the data-server login key")
set(ZEPHRA_SEED_APPLICATION     "0x3D6F91C8" CACHE STRING "Seed of the application's own key uses")

set(ZEPHRA_KEY_OFFSET           "0x2545F491" CACHE STRING "Offset K added to every key-fill argument")
set(ZEPHRA_NOISE_SHIFT          "13"         CACHE STRING "IntegerNoise: left shift of the argument")
set(ZEPHRA_NOISE_A              "15731"      CACHE STRING "IntegerNoise: cubic coefficient")
set(ZEPHRA_NOISE_B              "789221"     CACHE STRING "IntegerNoise: linear coefficient")
set(ZEPHRA_NOISE_C              "1376312589" CACHE STRING "IntegerNoise: constant term")

set(ZEPHRA_HKDF_LABEL "Zephra-v4-request-key" CACHE STRING "The 21-byte HKDF info label of data-server request keys")
set(ZEPHRA_CLIENT_SECRET "8F31C2A95D7046BE1C03E7F95A2D6B4487E0193AC55F2D61B90E7C3A4F18D265"
    CACHE STRING "The 32-byte data-server client secret, 64 hexadecimal digits")

string(LENGTH "${ZEPHRA_HKDF_LABEL}" _zephra_label_len)
if(NOT _zephra_label_len EQUAL 21)
  message(FATAL_ERROR "ZEPHRA_HKDF_LABEL must be exactly 21 bytes (it is ${_zephra_label_len})")
endif()
if(NOT ZEPHRA_CLIENT_SECRET MATCHES "^[0-9A-Fa-f]+$")
  message(FATAL_ERROR "ZEPHRA_CLIENT_SECRET must be hexadecimal")
endif()
string(LENGTH "${ZEPHRA_CLIENT_SECRET}" _zephra_secret_len)
if(NOT _zephra_secret_len EQUAL 64)
  message(FATAL_ERROR "ZEPHRA_CLIENT_SECRET must be 64 hexadecimal digits")
endif()

# The secret as a C initialiser list of 32 bytes.
set(ZEPHRA_CLIENT_SECRET_BYTES "")
foreach(_i RANGE 0 62 2)
  string(SUBSTRING "${ZEPHRA_CLIENT_SECRET}" ${_i} 2 _byte)
  string(APPEND ZEPHRA_CLIENT_SECRET_BYTES "0x${_byte}, ")
endforeach()

set(ZEPHRA_GENERATED_DIR ${CMAKE_BINARY_DIR}/generated)
configure_file(${CMAKE_CURRENT_LIST_DIR}/BuildSettings.h.in
               ${ZEPHRA_GENERATED_DIR}/zephra/BuildSettings.h @ONLY)

add_library(zephra_settings INTERFACE)
target_include_directories(zephra_settings INTERFACE ${ZEPHRA_GENERATED_DIR})
