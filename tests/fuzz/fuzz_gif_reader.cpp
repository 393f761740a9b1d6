// Fuzz target: the GIF reader over a radar mosaic's bytes, as the radar feed
// uses it: open and decode the whole file, pick an image, read its colour
// tables and cut a rectangle out of it as RGBA, with or without a palette.
//
// Input: four bytes of rectangle (x, y, width, height; a size of 0 means up
// to that edge, as the feed asks), one byte choosing the image and whether a
// palette is given, then the GIF.
#include <cstdint>
#include <vector>

#include <glm/vec4.hpp>

#include "FuzzSupport.h"
#include "engine/GifReader.h"
#include "foundation/Exceptions.h"

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzzing::QuietSetUp();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzzing::InputReader input(data, size);
    glm::vec4 rect;
    for (int k = 0; k < 4; ++k)
        rect[k] = input.Byte();
    const uint8_t choice = input.Byte();
    const std::vector<uint8_t> bytes = input.RestBytes();

    static const std::vector<RGBAColor> palette = {RGBAColor(0, 0, 0, 255), RGBAColor(4, 233, 231, 255),
                                                   RGBAColor(1, 159, 244, 255), RGBAColor(3, 0, 244, 255)};
    try
    {
        Quorin::GifReader reader(&bytes);
        reader.SelectImage(static_cast<uint8_t>(choice & 0x7f));
        const glm::vec2 size = reader.GetSize();
        (void)size;
        reader.SetGlobalColorMap(reader.GetGlobalColorMap());
        reader.SetLocalColorMap(reader.GetLocalColorMap());
        std::vector<uint8_t> rgba;
        reader.DecodeRGBA(rgba, rect, (choice & 0x80) != 0 ? &palette : nullptr);
    }
    catch (const GifException&)
    {
        // A refused picture is the reader's answer to damaged bytes.
    }
    return 0;
}
