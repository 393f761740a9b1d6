// Test helper: GIFs written with giflib's encoder into a byte vector. The
// tests build a GIF as giflib's saved images and a global colour table and
// hand them over whole; EGifSpew writes and closes the encoder but frees
// neither: it never frees the saved images (their rasters, local colour
// tables and extension blocks), and it writes the screen through a copy of
// the global table that replaces the caller's. SpewGif frees both.
#pragma once

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <stdexcept>
#include <vector>

#include <gif_lib.h>

#include "foundation/Color.h"

namespace EngineTest
{

// giflib's output function into the std::vector<uint8_t> of UserData.
inline int WriteGifToVector(GifFileType* gif, const GifByteType* data, int length)
{
    auto* out = static_cast<std::vector<uint8_t>*>(gif->UserData);
    out->insert(out->end(), data, data + length);
    return length;
}

// A colour table of giflib's own; null (no table) for no colours.
inline ColorMapObject* MakeGifColorMap(const std::vector<RGBAColor>& colors)
{
    if (colors.empty())
        return nullptr;
    std::vector<GifColorType> entries;
    for (const RGBAColor& c : colors)
        entries.push_back({c.r, c.g, c.b});
    return GifMakeMapObject(static_cast<int>(entries.size()), entries.data());
}

// An encoder that appends to bytes, with a screen of width x height and the
// global colour table (none when empty); throws when giflib cannot make one.
inline GifFileType* OpenGifWriter(std::vector<uint8_t>& bytes, int width, int height,
                                  const std::vector<RGBAColor>& globalColors)
{
    int error = 0;
    GifFileType* gif = EGifOpen(&bytes, WriteGifToVector, &error);
    if (gif == nullptr)
        throw std::runtime_error("EGifOpen failed");
    gif->SWidth = width;
    gif->SHeight = height;
    gif->SColorResolution = 8;
    gif->SBackGroundColor = 0;
    gif->SColorMap = MakeGifColorMap(globalColors);
    return gif;
}

// Adds an image of width x height at (left, top): its colour indices row by
// row, its own colour table (none when empty) and its transparent index (a
// graphics control block; none when negative).
inline void AddGifImage(GifFileType* gif, int left, int top, int width, int height,
                        const std::vector<uint8_t>& raster, const std::vector<RGBAColor>& localColors = {},
                        int transparent = -1)
{
    SavedImage* image = GifMakeSavedImage(gif, nullptr);
    image->ImageDesc.Left = left;
    image->ImageDesc.Top = top;
    image->ImageDesc.Width = width;
    image->ImageDesc.Height = height;
    image->ImageDesc.Interlace = false;
    image->ImageDesc.ColorMap = MakeGifColorMap(localColors);
    image->RasterBits = static_cast<GifByteType*>(std::malloc(raster.size()));
    std::memcpy(image->RasterBits, raster.data(), raster.size());
    if (transparent >= 0)
    {
        GraphicsControlBlock gcb{};
        gcb.DisposalMode = DISPOSAL_UNSPECIFIED;
        gcb.TransparentColor = transparent;
        EGifGCBToSavedExtension(&gcb, gif, gif->ImageCount - 1);
    }
}

// Writes the saved images, closes the encoder and frees what it leaves (also
// when writing fails, which throws).
inline void SpewGif(GifFileType* gif)
{
    // EGifSpew frees the encoder itself, so what it leaves is taken first.
    GifFileType images{};
    images.SavedImages = gif->SavedImages;
    images.ImageCount = gif->ImageCount;
    ColorMapObject* globalColors = gif->SColorMap;
    int error = 0;
    const bool written = EGifSpew(gif) == GIF_OK;
    if (!written)
    {
        // The global table may not have been replaced yet: then it is still
        // the caller's, freed below, and not the encoder's to free.
        if (gif->SColorMap == globalColors)
            gif->SColorMap = nullptr;
        EGifCloseFile(gif, &error);
    }
    GifFreeSavedImages(&images);
    GifFreeMapObject(globalColors);
    if (!written)
        throw std::runtime_error("EGifSpew failed");
}

} // namespace EngineTest
