// The intro's two picture sheets reach the GPU one band of frames at a time,
// each band a texture of its own: the animation's first frame needs at most
// the top band of the first sheet (nothing, when it is blank), and each band
// is needed a sixth of a second after the one before, so the first frame
// waits neither for two whole sheets to upload nor for the storage of a
// whole sheet to be made (a software renderer clears every byte of a new
// texture), and the rest arrives a band per frame, ahead of the animation.
#pragma once

#include <array>
#include <cstddef>
#include <future>
#include <memory>
#include <utility>
#include <vector>

#include "engine/GLTexture.h"

class IntroSheetUpload
{
public:
    // Takes the two decodings (bottom row first) and waits for the first
    // picture. The textures of the bands, top band of the first sheet first,
    // then down, then on to the second sheet: for the sprite, sheets of one
    // row of frames each. Each gets its storage when it is uploaded; the
    // first has its size already, which the sprite takes its frames' from.
    // bandsPerSheet: rows of frames; framesPerBand: frames in a row.
    std::vector<std::shared_ptr<Quorin::GLTexture>> Begin(
        std::array<std::future<Quorin::DecodedPicture>, 2>& decodings, unsigned bandsPerSheet,
        unsigned framesPerBand);

    // True when frame `frame` (counted over both sheets, along each row,
    // then down, then on to the second sheet) is wholly transparent, so that
    // drawing it would change nothing; false while its picture is not taken.
    bool FrameIsBlank(unsigned frame) const { return frame < m_blankFrames.size() && m_blankFrames[frame]; }

    // Before drawing the band of frames `band` of sheet `sheet` (the band
    // texture sheet * bandsPerSheet + band): uploads it
    // and every band before it, waiting for a picture still being decoded;
    // when they are all there already, the next band, if its picture is
    // ready. A later sheet than the last means all of them. A picture that
    // failed to decode throws.
    void Advance(size_t sheet, unsigned band);

    // Drops what is not uploaded yet (the animation is over).
    void Release();

    unsigned UploadedBands() const { return m_uploaded; }
    unsigned BandsPerSheet() const { return m_bandsPerSheet; }
    unsigned TotalBands() const { return static_cast<unsigned>(m_sheets.size()) * m_bandsPerSheet; }

private:
    struct Sheet
    {
        std::future<Quorin::DecodedPicture> decoding;
        Quorin::DecodedPicture picture;
        bool decoded = false;
    };

    // The next band; false when none is left or, without waiting, its
    // picture is not decoded yet.
    bool UploadNext(bool wait);
    // Waits for the picture of sheet `index` and notes its blank frames.
    void TakePicture(size_t index);
    // The band's first row from the picture's top and its row count.
    std::pair<int, int> BandRows(const Sheet& sheet, unsigned band) const;

    std::array<Sheet, 2> m_sheets;
    // One per band, over both sheets in order.
    std::vector<std::shared_ptr<Quorin::GLTexture>> m_bands;
    unsigned m_bandsPerSheet = 1;
    unsigned m_framesPerBand = 1;
    // One per frame over both sheets; set as each picture is taken.
    std::vector<bool> m_blankFrames;
    // Bands uploaded so far, over both sheets in order.
    unsigned m_uploaded = 0;
};
