// Test helper: giflib's encoder writing into a byte vector. The tests build a
// GIF as giflib's saved images and hand them over whole; EGifSpew writes and
// closes the encoder but never frees those images (their rasters, local
// colour tables and extension blocks), so the spew here does.
#pragma once

#include <cstdint>
#include <stdexcept>
#include <vector>

#include <gif_lib.h>

namespace EngineTest
{

// giflib's output function into the std::vector<uint8_t> of UserData.
inline int WriteGifToVector(GifFileType* gif, const GifByteType* data, int length)
{
    auto* out = static_cast<std::vector<uint8_t>*>(gif->UserData);
    out->insert(out->end(), data, data + length);
    return length;
}

// An encoder that appends to bytes; throws when giflib cannot make one.
inline GifFileType* OpenGifWriter(std::vector<uint8_t>& bytes)
{
    int error = 0;
    GifFileType* gif = EGifOpen(&bytes, WriteGifToVector, &error);
    if (gif == nullptr)
        throw std::runtime_error("EGifOpen failed");
    return gif;
}

// Writes the saved images, closes the encoder and frees the images with it
// (also when writing fails, which throws).
inline void SpewGif(GifFileType* gif)
{
    // EGifSpew frees the encoder itself, so the images are taken first.
    GifFileType images{};
    images.SavedImages = gif->SavedImages;
    images.ImageCount = gif->ImageCount;
    int error = 0;
    const bool written = EGifSpew(gif) == GIF_OK;
    if (!written)
        EGifCloseFile(gif, &error);
    GifFreeSavedImages(&images);
    if (!written)
        throw std::runtime_error("EGifSpew failed");
}

} // namespace EngineTest
