// What the start-up's worker hands over once the asset archive is checked:
// the archive reader's verdict and the intro's picture sheets being decoded.
#pragma once

#include <array>
#include <future>
#include <string>

#include "engine/GLTexture.h"

using IntroSheetDecoding = std::array<std::future<Quorin::DecodedPicture>, 2>;

struct ArchivePrefetch
{
    // The archive reader's error text; empty when the archive opened.
    std::string archiveError;
    // Valid only when the archive opened.
    IntroSheetDecoding introSheets;
};
