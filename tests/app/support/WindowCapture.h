// Reading back what the program's window shows (the GUI included) after a
// frame, as an RGBA picture, top row first, also written as a PNG test
// artefact.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "foundation/Color.h"

namespace apptest
{

struct Frame
{
    int width = 0;
    int height = 0;
    std::vector<uint8_t> rgba; // top row first

    RGBAColor At(int x, int y) const;
    size_t Count(bool (*wanted)(const RGBAColor&)) const;
    // The pixels of exactly that colour (alpha ignored) within the rows.
    size_t CountColor(const RGBAColor& color, int firstRow = 0, int lastRow = -1) const;
};

// The back buffer of the current context, which still holds the frame just
// presented, width by height pixels; written to the artefact path (none when
// it is empty).
Frame ReadWindow(int width, int height, const std::string& artefact);

} // namespace apptest
