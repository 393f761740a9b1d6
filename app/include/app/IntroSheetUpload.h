// The intro's two picture sheets reach the GPU one band of frames at a time:
// the first intro frame needs only the top band of the first sheet, and each
// band is needed a sixth of a second after the one before, so the first
// frame does not wait for two whole sheets to upload, and the rest arrives
// a band per frame, ahead of the animation.
#pragma once

#include <array>
#include <cstddef>
#include <future>
#include <memory>
#include <vector>

#include "engine/GLTexture.h"

class IntroSheetUpload
{
public:
    // Takes the two decodings (bottom row first), waits for the first
    // picture and makes the first sheet's texture with storage for it; the
    // second gets its storage when its picture is ready. The two textures,
    // in sheet order, for the sprite. bandsPerSheet: rows of frames.
    std::vector<std::shared_ptr<Quorin::GLTexture>> Begin(
        std::array<std::future<Quorin::DecodedPicture>, 2>& decodings, unsigned bandsPerSheet);

    // Before drawing the band of frames `band` of sheet `sheet`: uploads it
    // and every band before it, waiting for a picture still being decoded;
    // when they are all there already, the next band, if its picture is
    // ready. A later sheet than the last means all of them. A picture that
    // failed to decode throws.
    void Advance(size_t sheet, unsigned band);

    // Drops what is not uploaded yet (the animation is over).
    void Release();

    unsigned UploadedBands() const { return m_uploaded; }
    unsigned TotalBands() const { return static_cast<unsigned>(m_sheets.size()) * m_bandsPerSheet; }

private:
    struct Sheet
    {
        std::future<Quorin::DecodedPicture> decoding;
        Quorin::DecodedPicture picture;
        bool decoded = false;
        std::shared_ptr<Quorin::GLTexture> texture;
    };

    // The next band; false when none is left or, without waiting, its
    // picture is not decoded yet.
    bool UploadNext(bool wait);
    void TakePicture(Sheet& sheet);

    std::array<Sheet, 2> m_sheets;
    unsigned m_bandsPerSheet = 1;
    // Bands uploaded so far, over both sheets in order.
    unsigned m_uploaded = 0;
};
