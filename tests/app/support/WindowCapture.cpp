/*
 * Reads the current GL context's back buffer into a Frame of RGBA bytes, top row first, and counts
 * pixels in it. ReadWindow flips the rows, because GL returns the bottom row first, forces every
 * alpha byte to opaque and optionally writes a PNG artefact. At, Count and CountColor then index
 * that buffer at four bytes per pixel.
 */
#include "WindowCapture.h"

#include <algorithm>

#include <epoxy/gl.h>
#include <gtest/gtest.h>
#include <lodepng.h>

namespace apptest
{

RGBAColor Frame::At(int x, int y) const
{
    // A pixel starts at (y * width + x) * 4; for width 640, (2, 1) starts at byte 2568. x and y
    // are not checked against the frame's size.
    const uint8_t* p = &rgba[(static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)) * 4];
    return RGBAColor(p[0], p[1], p[2], p[3]);
}

size_t Frame::Count(bool (*wanted)(const RGBAColor&)) const
{
    size_t count = 0;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            count += wanted(At(x, y)) ? 1 : 0;
    return count;
}

size_t Frame::CountColor(const RGBAColor& color, int firstRow, int lastRow) const
{
    // A lastRow of -1 or beyond the frame means the last row, and a negative firstRow counts from
    // row 0, so the defaults scan the whole frame.
    if (lastRow < 0 || lastRow >= height)
        lastRow = height - 1;
    size_t count = 0;
    for (int y = std::max(firstRow, 0); y <= lastRow; ++y)
    {
        for (int x = 0; x < width; ++x)
        {
            const RGBAColor pixel = At(x, y);
            count += (pixel.r == color.r && pixel.g == color.g && pixel.b == color.b) ? 1 : 0;
        }
    }
    return count;
}

Frame ReadWindow(int width, int height, const std::string& artefact)
{
    Frame frame;
    frame.width = width;
    frame.height = height;
    std::vector<uint8_t> bottomFirst(static_cast<size_t>(width) * static_cast<size_t>(height) * 4);
    glReadBuffer(GL_BACK);
    // A pack alignment of 1 keeps each returned row exactly width * 4 bytes, matching the row
    // stride used in the copy below.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, bottomFirst.data());
    const size_t row = static_cast<size_t>(width) * 4;
    frame.rgba.resize(bottomFirst.size());
    for (int y = 0; y < height; ++y)
    {
        // GL row y, counted from the bottom, goes to height - 1 - y; with height 3, rows 0, 1 and
        // 2 land at 2, 1 and 0.
        std::copy_n(bottomFirst.begin() + static_cast<std::ptrdiff_t>(row * static_cast<size_t>(y)), row,
                    frame.rgba.begin() + static_cast<std::ptrdiff_t>(row * static_cast<size_t>(height - 1 - y)));
    }
    // Alpha is set to 255 whatever the back buffer holds, so the PNG and any alpha reads are
    // opaque.
    for (size_t i = 3; i < frame.rgba.size(); i += 4)
        frame.rgba[i] = 255;
    if (!artefact.empty())
    {
        // lodepng returns 0 on success; a failure is a non-fatal expectation, and the frame is
        // still returned.
        EXPECT_EQ(lodepng::encode(artefact, frame.rgba, static_cast<unsigned>(width), static_cast<unsigned>(height)),
                  0u);
    }
    return frame;
}

} // namespace apptest
