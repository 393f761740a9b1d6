/*
 * Packs the major, minor and build numbers into one 32-bit version; the assertion checks each fits
 * its field.
 */
#include "feeds/Version.h"

static_assert(ZEPHRA_VERSION_MAJOR <= 0xFF && ZEPHRA_VERSION_MINOR <= 0xFF && ZEPHRA_VERSION_BUILD <= 0xFFFF,
              "the version number does not fit its 8/8/16-bit fields");

uint32_t GetVersion()
{
    return MakeVersion(ZEPHRA_VERSION_MAJOR, ZEPHRA_VERSION_MINOR, ZEPHRA_VERSION_BUILD);
}
