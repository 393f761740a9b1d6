#include "app/IntroSheetUpload.h"

#include <algorithm>
#include <chrono>

std::vector<std::shared_ptr<Quorin::GLTexture>> IntroSheetUpload::Begin(
    std::array<std::future<Quorin::DecodedPicture>, 2>& decodings, unsigned bandsPerSheet)
{
    m_bandsPerSheet = std::max(1u, bandsPerSheet);
    m_uploaded = 0;
    m_bands.clear();
    for (size_t i = 0; i < m_sheets.size(); ++i)
    {
        m_sheets[i] = Sheet();
        m_sheets[i].decoding = std::move(decodings[i]);
        for (unsigned band = 0; band < m_bandsPerSheet; ++band)
            m_bands.push_back(std::make_shared<Quorin::GLTexture>());
    }
    // The sprite takes its frame size from the first band.
    TakePicture(m_sheets[0]);
    const auto [top, rows] = BandRows(m_sheets[0], 0);
    m_bands[0]->Init(static_cast<int>(m_sheets[0].picture.width), rows, false, nullptr);
    return m_bands;
}

void IntroSheetUpload::Advance(size_t sheet, unsigned band)
{
    const unsigned needed = sheet >= m_sheets.size()
                                ? TotalBands()
                                : static_cast<unsigned>(sheet) * m_bandsPerSheet + std::min(band, m_bandsPerSheet - 1) + 1;
    if (m_uploaded >= needed)
    {
        UploadNext(false);
        return;
    }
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

void IntroSheetUpload::TakePicture(Sheet& sheet)
{
    sheet.picture = sheet.decoding.get();
    sheet.decoded = true;
}

std::pair<int, int> IntroSheetUpload::BandRows(const Sheet& sheet, unsigned band) const
{
    const int height = static_cast<int>(sheet.picture.height);
    const int bandRows = height / static_cast<int>(m_bandsPerSheet);
    const int top = static_cast<int>(band) * bandRows;
    const int bottom = band + 1 == m_bandsPerSheet ? height : top + bandRows;
    return {top, bottom - top};
}

bool IntroSheetUpload::UploadNext(bool wait)
{
    if (m_uploaded >= TotalBands() || m_uploaded >= m_bands.size())
        return false;
    Sheet& sheet = m_sheets[m_uploaded / m_bandsPerSheet];
    const unsigned band = m_uploaded % m_bandsPerSheet;
    if (!sheet.decoded)
    {
        if (!wait && sheet.decoding.wait_for(std::chrono::seconds(0)) != std::future_status::ready)
            return false;
        TakePicture(sheet);
    }

    // Bands count from the picture's top; the rows are stored bottom first,
    // in the picture as in each band's texture.
    const auto [top, rows] = BandRows(sheet, band);
    const int firstRow = static_cast<int>(sheet.picture.height) - top - rows;
    const size_t rowBytes = static_cast<size_t>(sheet.picture.width) * 4;
    Quorin::GLTexture& texture = *m_bands[m_uploaded];
    texture.Init(static_cast<int>(sheet.picture.width), rows, false, nullptr);
    texture.UploadRows(0, rows, sheet.picture.pixels.data() + rowBytes * firstRow);
    ++m_uploaded;
    if (band + 1 == m_bandsPerSheet)
        sheet.picture = Quorin::DecodedPicture();
    return true;
}
