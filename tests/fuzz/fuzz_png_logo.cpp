// Fuzz target: a logo picture as the lower display line and the radar
// screen read the file that the user picked: the PNG decoder with the
// logo's size limits, for any file under the logo's file-size limit. A
// picture that decodes is within the limits and has its four bytes a pixel;
// one that does not says why.
//
// Input: one byte choosing the radar screen's limits (lowest bit) or the
// line's, then the file.
#include <cstdint>
#include <vector>

#include "FuzzSupport.h"
#include "engine/GLTexture.h"
#include "presentation/LDLSegment.h"
#include "segments/RadarSegment.h"

namespace
{

// The logo reader's file-size limit (100 KB, as its error text says).
constexpr size_t MaxLogoFileBytes = 100000;

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzzing::QuietSetUp();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzzing::InputReader input(data, size);
    const bool radar = (input.Byte() & 1) != 0;
    const std::vector<uint8_t> file = input.RestBytes();
    // The reader refuses larger files before decoding them.
    if (file.size() >= MaxLogoFileBytes)
        return 0;
    const unsigned maxWidth = radar ? RadarSegment::LogoMaxWidth : LDLSegment::LogoMaxWidth;
    const unsigned maxHeight = radar ? RadarSegment::LogoMaxHeight : LDLSegment::LogoMaxHeight;

    Quorin::DecodedPicture picture;
    const OpResult result = Quorin::DecodePNG(file.data(), file.size(), maxWidth, maxHeight, picture);
    if (!result.success)
    {
        if (result.errorText.empty())
            fuzzing::Broken("a refused logo has no error text");
        return 0;
    }
    if (picture.width == 0 || picture.height == 0 || picture.width > maxWidth || picture.height > maxHeight)
        fuzzing::Broken("a decoded logo is empty or larger than the limits");
    if (picture.pixels.size() != size_t(picture.width) * picture.height * 4)
        fuzzing::Broken("a decoded logo has not four bytes a pixel");
    return 0;
}
