#include "engine/GifReader.h"

#include <algorithm>
#include <cmath>
#include <iostream>
#include <new>
#include <sstream>

#include "foundation/Exceptions.h"

namespace
{
// Where the block at p of a GIF's data stream ends, when it is a run of
// sub-blocks ended by an empty one; the end of the data when it is cut short.
// Past the sub-blocks that start at p; counts them into blocks when given.
const uint8_t* SkipSubBlocks(const uint8_t* p, const uint8_t* end, uint64_t* blocks = nullptr)
{
    while (p < end)
    {
        const uint8_t length = *p++;
        if (length == 0)
            return p;
        if (blocks != nullptr)
            ++*blocks;
        if (static_cast<size_t>(end - p) < length)
            return end;
        p += length;
    }
    return end;
}

uint16_t Read16(const uint8_t* p)
{
    return static_cast<uint16_t>(p[0] | (p[1] << 8));
}

std::string Decimal(double value)
{
    // Whole numbers without a fraction, others as printed by the stream.
    if (std::isfinite(value) && value == std::trunc(value) && std::fabs(value) < 1e15)
        return std::to_string(static_cast<long long>(value));
    std::ostringstream out;
    out << value;
    return out.str();
}
} // namespace

namespace Quorin
{

GifReader::GifReader(const std::vector<uint8_t>* bytes) : GifReader(bytes, Limits())
{
}

GifReader::GifReader(const std::vector<uint8_t>* bytes, const Limits& limits)
    : m_source(bytes)
{
    m_gcb.DisposalMode = DISPOSAL_UNSPECIFIED;
    m_gcb.UserInputFlag = false;
    m_gcb.DelayTime = 0;
    m_gcb.TransparentColor = NO_TRANSPARENT_COLOR;
    m_error = 0;
    m_imageIndex = 0;
    m_localColorMap = nullptr;
    m_readPosition = m_source ? m_source->data() : nullptr;

    int error = 0;
    m_handle = DGifOpen(this, &GifReader::ReadCallback, &error);
    if (m_handle == nullptr || error != 0)
    {
        m_error = error;
        CloseHandle();
        throw GifException("Fatal error opening GIF data: " + GetErrorString());
    }

    try
    {
        CheckDeclaredSizes(limits);
    }
    catch (...)
    {
        CloseHandle();
        throw;
    }

    if (DGifSlurp(m_handle) != GIF_OK)
    {
        m_error = m_handle->Error;
        CloseHandle();
        throw GifException("Fatal error decoding remaining GIF data: " + GetErrorString());
    }

    SelectImage(0);
    m_globalColorMap = m_handle->SColorMap;
}

GifReader::~GifReader()
{
    CloseHandle();
}

void GifReader::CloseHandle()
{
    if (m_handle != nullptr)
    {
        int error = 0;
        DGifCloseFile(m_handle, &error);
        m_handle = nullptr;
    }
}

int GifReader::ReadCallback(GifFileType* handle, GifByteType* destination, int length)
{
    auto* reader = static_cast<GifReader*>(handle->UserData);
    if (reader == nullptr || reader->m_source == nullptr || length <= 0)
        return 0;
    const uint8_t* end = reader->m_source->data() + reader->m_source->size();
    const size_t left = static_cast<size_t>(end - reader->m_readPosition);
    const size_t count = std::min(static_cast<size_t>(length), left);
    std::copy_n(reader->m_readPosition, count, destination);
    reader->m_readPosition += count;
    return static_cast<int>(count);
}

// giflib allocates each image's pixels at the size its descriptor declares,
// before it knows whether the compressed data is there. A few hundred bytes
// can declare 65535 x 65535, so the descriptors are walked first and an
// oversized picture is refused before anything is allocated for it. The
// images of one file are summed too: a constant picture compresses to a few
// kilobytes, so a small file of many frames could otherwise take gigabytes
// and many seconds to decode. A damaged block structure ends the walk;
// giflib then reports it itself.
void GifReader::CheckDeclaredSizes(const Limits& limits) const
{
    const uint32_t maxWidth = std::min(limits.maxWidth, MaxSide);
    const uint32_t maxHeight = std::min(limits.maxHeight, MaxSide);
    const uint64_t maxPixels = std::min(limits.maxPixels, MaxPixels);
    const uint8_t* p = m_readPosition; // just after the global colour table
    const uint8_t* end = m_source->data() + m_source->size();
    uint64_t totalPixels = 0;
    uint32_t imageCount = 0;
    uint64_t extensionBlocks = 0;
    while (p < end)
    {
        const uint8_t introducer = *p;
        if (introducer == 0x2C)
        {
            if (end - p < 10)
                return;
            const uint32_t width = Read16(p + 5);
            const uint32_t height = Read16(p + 7);
            const uint8_t flags = p[9];
            if (width > maxWidth || height > maxHeight ||
                static_cast<uint64_t>(width) * height > maxPixels)
            {
                throw GifException("GIF image of " + std::to_string(width) + "x" +
                                   std::to_string(height) +
                                   " pixels is larger than the reader accepts (at most " +
                                   (maxWidth == maxHeight ? std::to_string(maxWidth) + " a side"
                                                          : std::to_string(maxWidth) + "x" +
                                                                std::to_string(maxHeight)) +
                                   " and " +
                                   std::to_string(maxPixels) + " pixels)");
            }
            totalPixels += static_cast<uint64_t>(width) * height;
            ++imageCount;
            if (totalPixels > maxPixels)
            {
                throw GifException("GIF images 1 to " + std::to_string(imageCount) + " declare " +
                                   std::to_string(totalPixels) +
                                   " pixels together, more than the reader accepts (at most " +
                                   std::to_string(maxPixels) + " pixels in all)");
            }
            p += 10;
            if (flags & 0x80)
            {
                const size_t tableBytes = 3u * (1u << ((flags & 0x07) + 1));
                if (static_cast<size_t>(end - p) < tableBytes)
                    return;
                p += tableBytes;
            }
            if (p >= end)
                return;
            ++p; // LZW minimum code size
            p = SkipSubBlocks(p, end);
        }
        else if (introducer == 0x21)
        {
            if (end - p < 2)
                return;
            // The function code is kept as a block too.
            ++extensionBlocks;
            p = SkipSubBlocks(p + 2, end, &extensionBlocks);
            if (extensionBlocks > MaxExtensionBlocks)
            {
                throw GifException("GIF extensions of more than " + std::to_string(MaxExtensionBlocks) +
                                   " blocks together, more than the reader accepts");
            }
        }
        else
        {
            return; // trailer or damage
        }
    }
}

void GifReader::SelectImage(uint8_t index)
{
    if (m_handle == nullptr || static_cast<int>(index) >= m_handle->ImageCount)
        return;
    m_imageIndex = index;
    m_localColorMap = m_handle->SavedImages[index].ImageDesc.ColorMap;
    DGifSavedExtensionToGCB(m_handle, index, &m_gcb);
}

glm::vec2 GifReader::GetSize() const
{
    if (m_handle == nullptr || m_handle->ImageCount <= 0)
        return {0.0f, 0.0f};
    const GifImageDesc& desc = m_handle->SavedImages[m_imageIndex].ImageDesc;
    return {static_cast<float>(desc.Width), static_cast<float>(desc.Height)};
}

glm::vec2 GifReader::GetScreenSize() const
{
    if (m_handle == nullptr)
        return {0.0f, 0.0f};
    return {static_cast<float>(m_handle->SWidth), static_cast<float>(m_handle->SHeight)};
}

glm::vec2 GifReader::GetPosition() const
{
    if (m_handle == nullptr || m_handle->ImageCount <= 0)
        return {0.0f, 0.0f};
    const GifImageDesc& desc = m_handle->SavedImages[m_imageIndex].ImageDesc;
    return {static_cast<float>(desc.Left), static_cast<float>(desc.Top)};
}

std::vector<RGBAColor> GifReader::ToColors(const ColorMapObject* map)
{
    std::vector<RGBAColor> colors;
    if (map == nullptr)
        return colors;
    colors.reserve(static_cast<size_t>(std::max(map->ColorCount, 0)));
    for (int i = 0; i < map->ColorCount; ++i)
        colors.emplace_back(map->Colors[i].Red, map->Colors[i].Green, map->Colors[i].Blue, 255);
    return colors;
}

void GifReader::FromColors(ColorMapObject* map, const std::vector<RGBAColor>& colors)
{
    if (map == nullptr)
        return;
    const size_t count = std::min(static_cast<size_t>(std::max(map->ColorCount, 0)), colors.size());
    for (size_t i = 0; i < count; ++i)
    {
        map->Colors[i].Red = colors[i].r;
        map->Colors[i].Green = colors[i].g;
        map->Colors[i].Blue = colors[i].b;
    }
}

std::vector<RGBAColor> GifReader::GetGlobalColorMap() const
{
    return ToColors(m_globalColorMap);
}

std::vector<RGBAColor> GifReader::GetLocalColorMap() const
{
    return ToColors(m_localColorMap);
}

void GifReader::SetGlobalColorMap(const std::vector<RGBAColor>& colors)
{
    FromColors(m_globalColorMap, colors);
}

void GifReader::SetLocalColorMap(const std::vector<RGBAColor>& colors)
{
    FromColors(m_localColorMap, colors);
}

void GifReader::DecodeRGBA(std::vector<uint8_t>& rgbaOut, glm::vec4& rect,
                           const std::vector<RGBAColor>* palette)
{
    if (m_handle == nullptr || m_handle->ImageCount <= 0 || m_handle->SavedImages == nullptr)
        throw GifException("This gif does not have any images!");

    const SavedImage& image = m_handle->SavedImages[m_imageIndex];
    const int64_t W = image.ImageDesc.Width;
    const int64_t H = image.ImageDesc.Height;

    // The rectangle is narrowed to the picture. Its origin may lie above or
    // left of the picture (a view that reaches past the mosaic's edge): the
    // part outside holds nothing and is dropped, and the origin written back
    // tells the caller where the decoded part begins. A rectangle that does
    // not touch the picture at all cannot be decoded.
    auto outside = [&](const std::string& why) {
        return GifException("Cannot decode the rectangle (" + Decimal(rect.x) + ", " +
                            Decimal(rect.y) + ", " + Decimal(rect.z) + ", " + Decimal(rect.w) +
                            ") of the " + std::to_string(W) + "x" + std::to_string(H) +
                            " picture: " + why);
    };
    for (int k = 0; k < 4; ++k)
        if (!std::isfinite(rect[k]))
            throw outside("not a finite rectangle");
    if (rect.z < 0.0f || rect.w < 0.0f)
        throw outside("negative size");

    // Truncation toward zero, with values far beyond any picture held back
    // so that the conversion is defined.
    auto truncate = [](float value) {
        const double limit = 4.0e9;
        return static_cast<int64_t>(std::clamp(static_cast<double>(value), -limit, limit));
    };
    int64_t x = truncate(rect.x);
    int64_t y = truncate(rect.y);
    int64_t w = truncate(rect.z);
    int64_t h = truncate(rect.w);

    if (x < 0)
    {
        if (w != 0)
        {
            w += x;
            if (w <= 0)
                throw outside("it lies left of the picture");
        }
        x = 0;
    }
    if (y < 0)
    {
        if (h != 0)
        {
            h += y;
            if (h <= 0)
                throw outside("it lies above the picture");
        }
        y = 0;
    }
    if (x >= W)
        throw outside("it lies right of the picture");
    if (y >= H)
        throw outside("it lies below the picture");

    if (w == 0 || x + w > W)
        w = W - x;
    if (h == 0 || y + h > H)
        h = H - y;

    rect.x = static_cast<float>(x);
    rect.y = static_cast<float>(y);
    rect.z = static_cast<float>(w);
    rect.w = static_cast<float>(h);

    const uint64_t byteCount = static_cast<uint64_t>(w) * static_cast<uint64_t>(h) * 4u;
    try
    {
        rgbaOut.resize(byteCount);
    }
    catch (const std::bad_alloc&)
    {
    }
    catch (const std::length_error&)
    {
    }
    if (rgbaOut.size() < byteCount)
        throw GifException("rgbaOut resize failed to allocate " + std::to_string(byteCount) +
                           " bytes!");

    const ColorMapObject* map = m_localColorMap ? m_localColorMap : m_globalColorMap;
    if (map == nullptr)
        throw GifException("Cannot decode because there is no color map!");

    // Alpha per colour index: the transparent index and, with a palette,
    // every colour outside it are hidden.
    const int colorCount = std::max(map->ColorCount, 0);
    std::vector<uint8_t> alpha(static_cast<size_t>(colorCount), 255);
    for (int i = 0; i < colorCount; ++i)
    {
        if (i == m_gcb.TransparentColor)
        {
            alpha[i] = 0;
            continue;
        }
        if (palette != nullptr)
        {
            const RGBAColor c(map->Colors[i].Red, map->Colors[i].Green, map->Colors[i].Blue, 255);
            if (std::find(palette->begin(), palette->end(), c) == palette->end())
                alpha[i] = 0;
        }
    }

    uint8_t* out = rgbaOut.data();
    for (int64_t r = y; r < y + h; ++r)
    {
        const GifByteType* row = image.RasterBits + r * W;
        for (int64_t c = x; c < x + w; ++c)
        {
            const unsigned index = row[c];
            if (static_cast<int>(index) >= colorCount)
                throw GifException("Bad byte index in gif: " + std::to_string(index) +
                                   ". Index count is: " + std::to_string(colorCount));
            const GifColorType& color = map->Colors[index];
            *out++ = color.Red;
            *out++ = color.Green;
            *out++ = color.Blue;
            *out++ = alpha[index];
        }
    }
}

std::string GifReader::GetErrorString() const
{
    const char* text = GifErrorString(m_error);
    if (text == nullptr)
        return "Unknown giflib error code: " + std::to_string(m_error);
    return text;
}

void GifReader::PrintColorMap(const ColorMapObject* map)
{
    if (map == nullptr)
    {
        std::cout << "No color map to print!" << std::endl;
        return;
    }
    std::cout << map->ColorCount << " colors in color map" << std::endl;
    for (int i = 0; i < map->ColorCount; ++i)
    {
        std::cout << "Color map index " << i << ": " << static_cast<int>(map->Colors[i].Red)
                  << ", " << static_cast<int>(map->Colors[i].Green) << ", "
                  << static_cast<int>(map->Colors[i].Blue) << std::endl;
    }
}

void GifReader::PrintLocalColorMap() const
{
    PrintColorMap(m_localColorMap);
}

void GifReader::PrintGlobalColorMap() const
{
    PrintColorMap(m_globalColorMap);
}

} // namespace Quorin
