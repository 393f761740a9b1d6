/*
 * Uploads the two decoded pictures of the logo animation to textures one band at a time, in order
 * across both pictures, so that each band is on the card by the time the sprite draws it. Begin
 * takes the two decodings, makes one empty texture per band, waits for the first picture and sizes
 * its first band; each Advance then uploads up to the band a frame needs, waiting on a decoding
 * only then. TakePicture marks the frames whose pixels are all transparent. Release drops
 * pictures, decodings and textures and counts every band as uploaded, so later Advance calls
 * upload nothing.
 */
#include "app/IntroSheetUpload.h"

#include <algorithm>
#include <chrono>

std::vector<std::shared_ptr<Quorin::GLTexture>> IntroSheetUpload::Begin(
    std::array<std::future<Quorin::DecodedPicture>, 2>& decodings, unsigned bandsPerSheet,
    unsigned framesPerBand)
{
    // Zero bands or frames would divide by zero in BandRows and in the index arithmetic, so each
    // counts as at least one.
    m_bandsPerSheet = std::max(1u, bandsPerSheet);
    m_framesPerBand = std::max(1u, framesPerBand);
    m_uploaded = 0;
    m_bands.clear();
    // One flag per frame, the bands of both pictures in order and then their frame columns; all
    // start false, so a frame not yet examined is never treated as blank.
    m_blankFrames.assign(static_cast<size_t>(TotalBands()) * m_framesPerBand, false);
    for (size_t i = 0; i < m_sheets.size(); ++i)
    {
        m_sheets[i] = Sheet();
        m_sheets[i].decoding = std::move(decodings[i]);
        for (unsigned band = 0; band < m_bandsPerSheet; ++band)
            m_bands.push_back(std::make_shared<Quorin::GLTexture>());
    }
    // The sprite takes its frame size from the first band, whose storage
    // waits for its upload: the first frame may be blank and need none.
    TakePicture(0);
    // Only the row count is used: a 1000-row picture in 3 bands gives band 0 333 rows.
    const auto [top, rows] = BandRows(m_sheets[0], 0);
    m_bands[0]->m_width = static_cast<int>(m_sheets[0].picture.width);
    m_bands[0]->m_height = rows;
    return m_bands;
}

void IntroSheetUpload::Advance(size_t sheet, unsigned band)
{
    // The count of bands through the requested one: with 4 bands a sheet, sheet 1 band 2 needs 1 *
    // 4 + 2 + 1 = 7 uploaded; a band past the last is taken as the last, a sheet past the end as
    // every band.
    const unsigned needed = sheet >= m_sheets.size()
                                ? TotalBands()
                                : static_cast<unsigned>(sheet) * m_bandsPerSheet + std::min(band, m_bandsPerSheet - 1) + 1;
    // With the band already there, at most one more is uploaded, and only if its picture is
    // decoded, so a drawn frame never waits for work ahead of it.
    if (m_uploaded >= needed)
    {
        UploadNext(false);
        return;
    }
    // UploadNext returns false once everything is uploaded or the textures are gone, which ends
    // the loop.
    while (m_uploaded < needed && UploadNext(true))
    {
    }
}

void IntroSheetUpload::Release()
{
    for (Sheet& sheet : m_sheets)
    {
        sheet.picture = Quorin::DecodedPicture();
        sheet.decoding = std::future<Quorin::DecodedPicture>();
    }
    m_bands.clear();
    m_uploaded = TotalBands();
}

void IntroSheetUpload::TakePicture(size_t index)
{
    Sheet& sheet = m_sheets[index];
    // get() blocks until the decoding ends and may be called once per future, hence the decoded
    // flag.
    sheet.picture = sheet.decoding.get();
    sheet.decoded = true;

    // A frame is blank when every pixel's alpha is 0; most frames show
    // something near their first rows, so the look ends early.
    const Quorin::DecodedPicture& picture = sheet.picture;
    const size_t frameWidth = picture.width / m_framesPerBand;
    // A picture narrower than its frame count, or with fewer bytes than width * height * 4, is not
    // examined and its frames stay not blank.
    if (frameWidth == 0 || picture.pixels.size() < static_cast<size_t>(picture.width) * picture.height * 4)
        return;
    for (unsigned band = 0; band < m_bandsPerSheet; ++band)
    {
        const auto [top, rows] = BandRows(sheet, band);
        for (unsigned column = 0; column < m_framesPerBand; ++column)
        {
            bool blank = true;
            // Stored bottom row first: the band's first row from the top is
            // the highest stored row.
            for (int row = 0; row < rows && blank; ++row)
            {
                // Height 1000, top 333, row 0: stored row 666.
                const size_t storedRow = picture.height - 1 - static_cast<size_t>(top + row);
                const uint8_t* pixel = picture.pixels.data() + (storedRow * picture.width + column * frameWidth) * 4;
                for (size_t x = 0; x < frameWidth; ++x, pixel += 4)
                {
                    if (pixel[3] != 0)
                    {
                        blank = false;
                        break;
                    }
                }
            }
            m_blankFrames[(index * m_bandsPerSheet + band) * m_framesPerBand + column] = blank;
        }
    }
}

std::pair<int, int> IntroSheetUpload::BandRows(const Sheet& sheet, unsigned band) const
{
    const int height = static_cast<int>(sheet.picture.height);
    const int bandRows = height / static_cast<int>(m_bandsPerSheet);
    const int top = static_cast<int>(band) * bandRows;
    // The last band also takes the rows the division left over: 1000 rows in 3 bands give 333, 333
    // and 334.
    const int bottom = band + 1 == m_bandsPerSheet ? height : top + bandRows;
    return {top, bottom - top};
}

bool IntroSheetUpload::UploadNext(bool wait)
{
    if (m_uploaded >= TotalBands() || m_uploaded >= m_bands.size())
        return false;
    const size_t index = m_uploaded / m_bandsPerSheet;
    Sheet& sheet = m_sheets[index];
    const unsigned band = m_uploaded % m_bandsPerSheet;
    if (!sheet.decoded)
    {
        // Without waiting, an unfinished decoding ends the call with nothing uploaded.
        if (!wait && sheet.decoding.wait_for(std::chrono::seconds(0)) != std::future_status::ready)
            return false;
        TakePicture(index);
    }

    // Bands count from the picture's top; the rows are stored bottom first,
    // in the picture as in each band's texture.
    const auto [top, rows] = BandRows(sheet, band);
    // Band 0 of a 1000-row picture, 333 rows, starts at stored row 667: the band is the last rows
    // stored.
    const int firstRow = static_cast<int>(sheet.picture.height) - top - rows;
    const size_t rowBytes = static_cast<size_t>(sheet.picture.width) * 4;
    Quorin::GLTexture& texture = *m_bands[m_uploaded];
    texture.Init(static_cast<int>(sheet.picture.width), rows, false, nullptr);
    texture.UploadRows(0, rows, sheet.picture.pixels.data() + rowBytes * firstRow);
    ++m_uploaded;
    // The picture's last band is up, so its pixels are needed no more and are freed.
    if (band + 1 == m_bandsPerSheet)
        sheet.picture = Quorin::DecodedPicture();
    return true;
}
