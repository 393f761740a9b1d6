// The base of the screens' display tests: the presentation's test window
// with the packed Data.000 and a locale and profile behind Segment's
// pointers, the lower display line's statics released after each test, and
// frames written as segments_<name>.png into the test's working directory
// (the build tree) to be looked at.
#pragma once

#include <algorithm>
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>
#include <lodepng.h>

#include "engine/SpriteFont.h"
#include "foundation/DataManager.h"
#include "presentation/Flavor.h"
#include "presentation/LDLSegment.h"
#include "presentation/LocaleClock.h"
#include "segments/ScreenText.h"
#include "support/ArchivePicture.h"
#include "support/LineGLTest.h"
#include "support/PresentationGLTest.h"

namespace ScreenTest
{

using EngineTest::Shot;
using PresentationTest::FrameClear;

constexpr double Tick = 1.0 / 32.0;

// The display tests' one reader of archive pictures.
using EngineTest::ArchivePicture;

// Opaque pixels of the picture's rectangle (sx, sy, w, h) that the frame
// shows unchanged at (x, y), and the number of opaque pixels compared.
inline std::pair<int, int> Matching(const Shot& frame, int x, int y, const Shot& picture, int sx, int sy, int w,
                                    int h)
{
    int same = 0;
    int opaque = 0;
    for (int j = 0; j < h; ++j)
        for (int i = 0; i < w; ++i)
        {
            const RGBAColor p = picture.At(sx + i, sy + j);
            if (p.a != 255)
                continue;
            ++opaque;
            same += frame.At(x + i, y + j) == p;
        }
    return {same, opaque};
}

// Pixels of the row's colour in the box where the row's text is drawn
// (a pixel of slack around it for the outline).
inline int RowPixels(const Shot& frame, const ScreenText& row)
{
    const glm::vec2 origin = TextOrigin(row);
    const glm::vec2 size = row.font->MeasureString(row.text, row.spacing);
    const int x0 = static_cast<int>(origin.x) - 1;
    const int y0 = static_cast<int>(origin.y) - 1;
    const int x1 = static_cast<int>(origin.x + size.x) + 2;
    const int y1 = static_cast<int>(origin.y) + row.font->GetLineHeight() + 2;
    return frame.Count(row.color, std::max(x0, 0), std::max(y0, 0), std::min(x1, frame.width),
                       std::min(y1, frame.height));
}

// Every row of a table that has a text shows in its colour where the table
// places it.
inline void ExpectTableDrawn(const Shot& frame, const std::vector<ScreenText>& table)
{
    for (const ScreenText& row : table)
    {
        if (row.text.empty())
            continue;
        EXPECT_GT(RowPixels(frame, row), 0) << "\"" << row.text << "\" at " << row.position.x << ","
                                            << row.position.y;
    }
}

class ScreenGLTest : public PresentationTest::LineGLTest
{
protected:
    // One frame as the main loop draws it; with a name also written to
    // segments_<name>.png.
    Shot Frame(Segment& segment, const std::string& name = std::string(), double t = 0.0)
    {
        const Shot shot = RenderFrame(segment, t);
        if (!name.empty())
            Write(shot, name);
        return shot;
    }

    // Parts the sprite batch has drawn early because it was full: a screen
    // that cuts its texts to their boxes never fills it.
    size_t BatchFlushes() { return Renderer().m_currentBatch->GetFlushCount(); }

    static void Write(const Shot& shot, const std::string& name)
    {
        const std::string file = "segments_" + name + ".png";
        EXPECT_EQ(lodepng::encode(file, shot.pixels, static_cast<unsigned>(shot.width),
                                  static_cast<unsigned>(shot.height)),
                  0u)
            << file;
        std::printf("wrote %s\n", file.c_str());
    }
};

} // namespace ScreenTest
