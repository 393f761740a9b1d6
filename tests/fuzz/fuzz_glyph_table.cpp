// Fuzz target: a bitmap font's glyph table (the "fonts/<name>-bin" entry),
// read as the font loads it, then measuring and wrapping a text with it as
// the screens do.
//
// Input: one byte for the number of 16-byte glyph records, two for the line
// width (little-endian), one for the letter spacing and one for the line
// height; then the records, then the text to wrap.
#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <glm/vec2.hpp>

#include "FuzzSupport.h"
#include "engine/SpriteFont.h"

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzzing::QuietSetUp();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzzing::InputReader input(data, size);
    const size_t records = input.Byte();
    const uint8_t widthLow = input.Byte();
    const float width = static_cast<float>(widthLow | (input.Byte() << 8));
    const float spacing = static_cast<float>(static_cast<int8_t>(input.Byte()));
    const uint64_t lineHeight = input.Byte();
    std::vector<uint8_t> rest = input.RestBytes();

    const size_t tableBytes = std::min(rest.size(), records * Quorin::SpriteFont::GlyphRecordSize);
    FontAsset asset;
    asset.name = "fuzz";
    asset.glyphTable = std::make_shared<std::vector<uint8_t>>(rest.begin(), rest.begin() + tableBytes);
    asset.glyphTableSize = tableBytes;
    const std::string text(rest.begin() + tableBytes, rest.end());

    Quorin::SpriteFont font;
    font.LoadGlyphs(asset);
    (void)font.MeasureString(text, spacing);
    (void)font.GetHalfStringWidth(text, spacing);
    Quorin::SpriteFont::Pages pages;
    font.WrapText(text, glm::vec2(width, 480.0f), lineHeight, pages, spacing);
    return 0;
}
