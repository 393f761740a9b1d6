// Test helper: a font with metrics only (no picture), every printable
// character and the degree sign 10 pixels wide and 16 high, the blank 5
// wide, for layout tests that need no window.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/SpriteFont.h"
#include "foundation/Assets.h"

namespace PresentationTest
{

inline void LoadMetricsFont(Quorin::SpriteFont& font, const std::string& name = "metrics")
{
    std::vector<uint8_t> table;
    auto put16 = [&](int value) {
        table.push_back(static_cast<uint8_t>(value & 0xFF));
        table.push_back(static_cast<uint8_t>((value >> 8) & 0xFF));
    };
    auto add = [&](int code, int advance, int width, int height) {
        // code, advance, atlas x, atlas y, width, height, x offset, y offset
        for (int field : {code, advance, 0, 0, width, height, 0, 2})
            put16(field);
    };
    add(' ', 5, 0, 0);
    for (int c = '!'; c <= '~'; ++c)
        add(c, 10, 8, 16);
    add(static_cast<int8_t>(176), 10, 8, 16);

    FontAsset asset;
    asset.name = name;
    asset.glyphTableSize = table.size();
    asset.glyphTable = std::make_shared<std::vector<uint8_t>>(std::move(table));
    font.LoadGlyphs(asset);
}

} // namespace PresentationTest
