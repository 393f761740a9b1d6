#include "app/IntroSheetUpload.h"

#include <algorithm>
#include <chrono>

std::vector<std::shared_ptr<Quorin::GLTexture>> IntroSheetUpload::Begin(
    std::array<std::future<Quorin::DecodedPicture>, 2>& decodings, unsigned bandsPerSheet)
{
    m_bandsPerSheet = std::max(1u, bandsPerSheet);
    m_uploaded = 0;
    std::vector<std::shared_ptr<Quorin::GLTexture>> textures;
    for (size_t i = 0; i < m_sheets.size(); ++i)
    {
        m_sheets[i] = Sheet();
        m_sheets[i].decoding = std::move(decodings[i]);
        m_sheets[i].texture = std::make_shared<Quorin::GLTexture>();
        textures.push_back(m_sheets[i].texture);
    }
    // The sprite takes its frame size from the first sheet.
    TakePicture(m_sheets[0]);
    return textures;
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
    m_uploaded = TotalBands();
}

void IntroSheetUpload::TakePicture(Sheet& sheet)
{
    sheet.picture = sheet.decoding.get();
    sheet.decoded = true;
    sheet.texture->Init(static_cast<int>(sheet.picture.width), static_cast<int>(sheet.picture.height), false,
                        nullptr);
}

bool IntroSheetUpload::UploadNext(bool wait)
{
    if (m_uploaded >= TotalBands())
        return false;
    Sheet& sheet = m_sheets[m_uploaded / m_bandsPerSheet];
    const unsigned band = m_uploaded % m_bandsPerSheet;
    if (!sheet.decoded)
    {
        if (!wait && sheet.decoding.wait_for(std::chrono::seconds(0)) != std::future_status::ready)
            return false;
        TakePicture(sheet);
    }

    // Bands count from the picture's top; the rows are stored bottom first.
    const int height = static_cast<int>(sheet.picture.height);
    const int bandRows = height / static_cast<int>(m_bandsPerSheet);
    const int top = static_cast<int>(band) * bandRows;
    const int bottom = band + 1 == m_bandsPerSheet ? height : top + bandRows;
    const int firstRow = height - bottom;
    const size_t rowBytes = static_cast<size_t>(sheet.picture.width) * 4;
    sheet.texture->UploadRows(firstRow, bottom - top, sheet.picture.pixels.data() + rowBytes * firstRow);
    ++m_uploaded;
    if (band + 1 == m_bandsPerSheet)
        sheet.picture = Quorin::DecodedPicture();
    return true;
}
