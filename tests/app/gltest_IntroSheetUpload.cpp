// The intro sheets' upload a band of frames at a time, each band a texture:
// the first frame gets only what it shows, later passes add one band each
// ahead of the animation, a band the animation jumps to is uploaded at once
// (waiting for its picture), the textures end up holding the whole
// pictures, band by band, and frames with nothing to draw are known.
#include <gtest/gtest.h>

#include <array>
#include <chrono>
#include <future>
#include <stdexcept>
#include <thread>
#include <vector>

#include "app/IntroSheetUpload.h"
#include "engine/support/GLTest.h"

using namespace EngineTest;

namespace
{

constexpr int Width = 3;
constexpr int Height = 8; // four bands of two rows
constexpr unsigned Bands = 4;

// A sheet whose band b (counted from the top) is filled with the colour
// (sheet, b, 7); stored bottom row first, as the decoders hand it over.
Quorin::DecodedPicture Sheet(int sheet)
{
    Quorin::DecodedPicture picture;
    picture.width = Width;
    picture.height = Height;
    for (int storedRow = 0; storedRow < Height; ++storedRow)
    {
        const int band = (Height - 1 - storedRow) / 2;
        for (int x = 0; x < Width; ++x)
            picture.pixels.insert(picture.pixels.end(), {static_cast<uint8_t>(sheet), static_cast<uint8_t>(band), 7, 255});
    }
    return picture;
}

RGBAColor BandColor(int sheet, int band)
{
    return RGBAColor(static_cast<uint8_t>(sheet), static_cast<uint8_t>(band), 7, 255);
}

class IntroSheets : public GLTest
{
protected:
    IntroSheets() : GLTest(64, 64) {}

    std::array<std::promise<Quorin::DecodedPicture>, 2> m_promises;
    std::array<std::future<Quorin::DecodedPicture>, 2> m_decodings{m_promises[0].get_future(),
                                                                  m_promises[1].get_future()};
    IntroSheetUpload m_upload;
};

} // namespace

TEST_F(IntroSheets, BandsArriveInOrderAndFillBothSheets)
{
    m_promises[0].set_value(Sheet(0));
    const auto textures = m_upload.Begin(m_decodings, Bands, 1);
    ASSERT_EQ(textures.size(), 2 * Bands);
    EXPECT_EQ(textures[0]->m_width, Width);
    EXPECT_EQ(textures[0]->m_height, Height / static_cast<int>(Bands));
    // No storage before a band is uploaded, the first band's included (the
    // first frame may be blank and need none).
    for (size_t band = 0; band < textures.size(); ++band)
        EXPECT_EQ(textures[band]->m_id, 0u) << band;
    EXPECT_EQ(m_upload.UploadedBands(), 0u);

    // The first frame: the top band of the first sheet and nothing more.
    m_upload.Advance(0, 0);
    EXPECT_EQ(m_upload.UploadedBands(), 1u);
    EXPECT_EQ(PicturePixel(*textures[0], 1, 0), BandColor(0, 0));
    EXPECT_EQ(PicturePixel(*textures[0], 2, 1), BandColor(0, 0));
    EXPECT_EQ(textures[1]->m_id, 0u);

    // Later frames of the same band add one band each while pictures are ready.
    for (unsigned expected = 2; expected <= Bands; ++expected)
    {
        m_upload.Advance(0, 0);
        EXPECT_EQ(m_upload.UploadedBands(), expected);
    }
    // The second picture is not decoded yet: nothing to add without waiting.
    m_upload.Advance(0, 3);
    EXPECT_EQ(m_upload.UploadedBands(), Bands);

    // A jump into the second sheet waits for its picture and uploads every
    // band up to the one shown.
    std::thread decoder([this] {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        m_promises[1].set_value(Sheet(1));
    });
    m_upload.Advance(1, 2);
    decoder.join();
    EXPECT_EQ(m_upload.UploadedBands(), Bands + 3);
    m_upload.Advance(5, 0); // past the last sheet: everything
    EXPECT_EQ(m_upload.UploadedBands(), 2 * Bands);

    for (int sheet = 0; sheet < 2; ++sheet)
    {
        for (int y = 0; y < Height; ++y)
        {
            const Quorin::GLTexture& band = *textures[static_cast<size_t>(sheet) * Bands + static_cast<size_t>(y / 2)];
            ASSERT_EQ(band.m_width, Width);
            ASSERT_EQ(band.m_height, 2);
            EXPECT_EQ(PicturePixel(band, 0, y % 2), BandColor(sheet, y / 2)) << sheet << " " << y;
            EXPECT_EQ(PicturePixel(band, Width - 1, y % 2), BandColor(sheet, y / 2)) << sheet << " " << y;
        }
    }
}

TEST_F(IntroSheets, FailedPicturesThrowWhereTheyAreNeeded)
{
    m_promises[0].set_value(Sheet(0));
    m_promises[1].set_exception(std::make_exception_ptr(std::runtime_error("sheet two is damaged")));
    m_upload.Begin(m_decodings, Bands, 1);
    for (unsigned i = 0; i < Bands; ++i)
        m_upload.Advance(0, 0);
    // The failed picture is "ready": the opportunistic step meets it first.
    EXPECT_THROW(m_upload.Advance(0, 3), std::runtime_error);
}

TEST_F(IntroSheets, ReleaseDropsWhatIsLeft)
{
    m_promises[0].set_value(Sheet(0));
    m_promises[1].set_value(Sheet(1));
    const auto textures = m_upload.Begin(m_decodings, Bands, 1);
    m_upload.Advance(0, 1);
    m_upload.Release();
    EXPECT_EQ(m_upload.UploadedBands(), m_upload.TotalBands());
    m_upload.Advance(1, 3); // nothing left to do, and no throw
    EXPECT_EQ(textures[2]->m_id, 0u);
    EXPECT_EQ(textures[Bands]->m_id, 0u);
}

// Frames one pixel wide, three to a band: a frame is blank only when no pixel
// of it has any alpha, in any of its rows.
TEST_F(IntroSheets, BlankFramesAreKnownOnceTheirPictureIsTaken)
{
    auto withAlpha = [](Quorin::DecodedPicture picture, int x, int topRow, uint8_t alpha) {
        const size_t storedRow = static_cast<size_t>(Height - 1 - topRow);
        picture.pixels[(storedRow * Width + static_cast<size_t>(x)) * 4 + 3] = alpha;
        return picture;
    };
    Quorin::DecodedPicture first = Sheet(0);
    // Band 0, frame 0: both rows clear. Band 1, frame 2: one row clear only.
    first = withAlpha(withAlpha(first, 0, 0, 0), 0, 1, 0);
    first = withAlpha(first, 2, 2, 0);
    Quorin::DecodedPicture second = Sheet(1);
    // The second sheet's last band, middle frame: clear but for its colour.
    second = withAlpha(withAlpha(second, 1, 6, 0), 1, 7, 0);
    m_promises[0].set_value(first);
    m_upload.Begin(m_decodings, Bands, 3);

    constexpr unsigned PerSheet = Bands * 3;
    for (unsigned frame = 0; frame < 2 * PerSheet; ++frame)
        EXPECT_EQ(m_upload.FrameIsBlank(frame), frame == 0) << frame;
    EXPECT_FALSE(m_upload.FrameIsBlank(5)); // a clear row, not a clear frame

    m_promises[1].set_value(second);
    m_upload.Advance(1, 0);
    for (unsigned frame = PerSheet; frame < 2 * PerSheet; ++frame)
        EXPECT_EQ(m_upload.FrameIsBlank(frame), frame == PerSheet + 3 * 3 + 1) << frame;
    EXPECT_TRUE(m_upload.FrameIsBlank(0));
    EXPECT_FALSE(m_upload.FrameIsBlank(2 * PerSheet)); // past the last frame
}
