#include "feeds/RadarData.h"

#include <algorithm>
#include <cmath>
#include <iostream>
#include <optional>
#include <unordered_set>

#include <re2/re2.h>

#include "engine/GLTexture.h"
#include "engine/GifReader.h"
#include "engine/RenderManager.h"
#include "feeds/Endpoints.h"
#include "foundation/Exceptions.h"
#include "foundation/Log.h"
#include "foundation/RegexOptions.h"
#include "foundation/SaturatingTime.h"
#include "zephra/BuildSettings.h"

namespace {

// Diagnostics of the radar feed go to the standard error stream, one flushed
// line each.
void ErrorLine(const std::string& text)
{
    std::cerr << text << std::endl;
}

const RGBAColor White(255, 255, 255, 255);

// A mosaic colour and the own palette entry that replaces it.
struct Recolour
{
    RGBAColor source;
    size_t own;
};

// The echoes below 5, 5, 10 and 15 dBZ: shown from the floor up.
const Recolour FloorRows[4] = {
    {RGBAColor(227, 227, 227, 255), 0},
    {RGBAColor(4, 233, 231, 255), 0},
    {RGBAColor(1, 159, 244, 255), 0},
    {RGBAColor(3, 0, 244, 255), 0},
};

const Recolour FixedRows[12] = {
    {RGBAColor(2, 253, 2, 255), 1},   {RGBAColor(1, 197, 1, 255), 1},   {RGBAColor(0, 142, 0, 255), 2},
    {RGBAColor(253, 248, 2, 255), 3}, {RGBAColor(229, 188, 0, 255), 4}, {RGBAColor(253, 139, 0, 255), 5},
    {RGBAColor(253, 0, 0, 255), 5},   {RGBAColor(212, 0, 0, 255), 6},   {RGBAColor(188, 0, 0, 255), 7},
    {RGBAColor(248, 0, 253, 255), 7}, {RGBAColor(152, 84, 198, 255), 7}, {RGBAColor(253, 253, 253, 255), 7},
};

void ApplyRow(std::vector<RGBAColor>& colors, const Recolour& row)
{
    for (RGBAColor& color : colors)
    {
        if (color == row.source)
            color = RadarData::Palette[row.own];
    }
}

} // namespace

// ---------------------------------------------------------------------------
// Process-wide state

RadarCache RadarData::Cache;
std::vector<AtlasTile> RadarData::BackgroundTiles;
std::vector<AtlasTile> RadarData::OverlayTiles;
const uint8_t* RadarData::DBZ_Hide = nullptr;
const std::vector<RGBAColor> RadarData::Palette = {
    RGBAColor(49, 210, 22, 255),  RGBAColor(28, 138, 18, 255), RGBAColor(20, 90, 15, 255),
    RGBAColor(10, 40, 10, 255),   RGBAColor(196, 179, 70, 255), RGBAColor(190, 72, 19, 255),
    RGBAColor(171, 14, 14, 255),  RGBAColor(115, 31, 4, 255),
};

// ---------------------------------------------------------------------------
// Construction

RadarData::RadarData() : RadarData(false)
{
}

RadarData::RadarData(bool current) : RadarData(current, nullptr)
{
}

RadarData::RadarData(bool current, const glm::vec2* loc)
    : MapAtlas(MapWidth, MapHeight, ViewWidth, ViewHeight, TilesDown, TilesAcross, MapDefinitions::RadarTopLeft,
               MapDefinitions::RadarBottomRight),
      m_current(current)
{
    m_loc = loc;
    MapDefinitions::AddRadarCalibration(m_longLatMap);
    m_frames.reserve(LoopFrames);
}

RadarData::~RadarData() = default;

std::string RadarData::GetName() const
{
    return "CONUS Radar echo data";
}

std::string RadarData::BaseUrl()
{
    return GetEndpoints().radar + "/ridge/Conus/RadarImg/";
}

// ---------------------------------------------------------------------------
// Cache

std::shared_ptr<std::vector<uint8_t>> RadarData::GetCachedFrame(TimePoint time)
{
    const auto found = Cache.find(time);
    if (found == Cache.end())
        return nullptr;
    return found->second;
}

void RadarData::PruneCache()
{
    PruneCache(Clock::now());
}

void RadarData::PruneCache(TimePoint now)
{
    const TimePoint oldest = SaturatingSubtract(now, MaxFrameAge);
    const TimePoint newest = SaturatingAdd(now, MaxFrameAge);
    Cache.erase(Cache.begin(), Cache.lower_bound(oldest));
    Cache.erase(Cache.upper_bound(newest), Cache.end());
}

OpResult RadarData::LoadCache(const std::string& path)
{
    OpResult result;
    try
    {
        result = LoadHMACArchive<RadarCache>(path, Cache, BuildSettings::SeedRadarCache, nullptr);
    }
    catch (const std::exception& exception)
    {
        result = OpResult::Fail("Failure deserializing " + path + ": " + exception.what());
    }
    if (!result.success)
    {
        // A missing file is the first run; anything else is worth a line.
        if (FileExists(path))
            LogLine("Failed to load radar cache! %s", result.errorText.c_str());
        Cache.clear();
    }
    return result;
}

OpResult RadarData::SaveCache(const std::string& path)
{
    OpResult result = SaveHMACArchive<RadarCache>(path, Cache, BuildSettings::SeedRadarCache, nullptr);
    if (!result.success)
        LogLine("Failed to save radar cache! %s", result.errorText.c_str());
    return result;
}

// ---------------------------------------------------------------------------
// Download thread

std::vector<RadarData::ListEntry> RadarData::ParseMosaicList(const std::string& text)
{
    static const RE2 pattern("((\\d{4})(\\d\\d)(\\d\\d)_(\\d\\d)(\\d\\d))", ByteRegexOptions());
    // The stamp alone names an entry: its address and its time both come
    // from it. A set keeps the check for a stamp seen before cheap on a long
    // list.
    std::vector<std::string> stamps;
    std::unordered_set<std::string> seen;
    re2::StringPiece input(text);
    std::string stamp;
    while (RE2::FindAndConsume(&input, pattern, &stamp))
    {
        if (seen.insert(stamp).second)
            stamps.push_back(stamp);
    }
    // The list runs oldest first: the newest stamps are its last.
    size_t first = 0;
    if (stamps.size() > MaxListEntries)
    {
        first = stamps.size() - MaxListEntries;
        LogLine("RadarData::ParseMosaicList: %zu mosaics listed, keeping the newest %zu", stamps.size(),
                MaxListEntries);
    }

    std::vector<ListEntry> list;
    list.reserve(stamps.size() - first);
    const std::string base = BaseUrl();
    for (size_t i = first; i < stamps.size(); ++i)
    {
        const std::string& kept = stamps[i];
        auto field = [&](size_t at, size_t count) { return std::stoi(kept.substr(at, count)); };
        const DateTime time(static_cast<int16_t>(field(0, 4)), static_cast<uint8_t>(field(4, 2)),
                            static_cast<uint8_t>(field(6, 2)), static_cast<uint8_t>(field(9, 2)),
                            static_cast<uint8_t>(field(11, 2)), 0);
        // Beyond the clock's range the time would wrap to an unrelated one.
        if (!time.IsInClockRange())
        {
            LogLine("RadarData: mosaic stamp %s lies outside the representable range, skipped", kept.c_str());
            continue;
        }
        ListEntry entry;
        entry.time = time.timePoint;
        entry.url = base + "Conus_" + kept + "_N0Ronly.gif";
        list.push_back(std::move(entry));
    }
    return list;
}

void RadarData::InternalUpdate()
{
    PruneCache();
    m_framePhase = false;
    // The transfers of the last update are gone (Update emptied the list).
    m_currentFrame.pendingTransfer = nullptr;
    for (const std::unique_ptr<Frame>& frame : m_frames)
        frame->pendingTransfer = nullptr;

    auto download = std::make_shared<WebDownload>();
    m_downloads.push_back(download);
    download->Download(BaseUrl() + "mosaic_times.txt", WebDownload::ModeText, MaxListSize);
    LogLine("%s %s", m_current ? "Current" : "Local", "Radar InternalUpdate()");
}

void RadarData::ProcessDownload()
{
    if (!m_framePhase)
        ProcessList();
    else
        ProcessFrames();
}

void RadarData::ProcessList()
{
    m_downloadState = 1;
    downloadAt = Clock::now();

    if (m_downloads.empty())
    {
        m_badData = true;
        m_downloadState = 2;
        return;
    }
    std::shared_ptr<WebDownload> listTransfer = m_downloads.front();
    if (!listTransfer->Succeeded())
    {
        m_errorText = "failed to download radar txt file: " + listTransfer->GetErrorText();
        ErrorLine(m_errorText);
        m_badData = true;
        m_downloadState = 2;
        return;
    }

    const std::string text = listTransfer->GetText();
    std::vector<ListEntry> list = ParseMosaicList(text);
    if (list.empty())
    {
        m_badData = true;
        m_errorText = "Could not parse urls from text file: \n" + text;
        m_downloadState = 2;
        return;
    }

    // Newest first by time, not by line: mosaics finished out of turn are
    // listed out of turn. Equal times keep the later line first.
    std::reverse(list.begin(), list.end());
    std::stable_sort(list.begin(), list.end(),
                     [](const ListEntry& a, const ListEntry& b) { return a.time > b.time; });
    m_expiresAt = SaturatingAdd(list.front().time, ExpiryAfterNewest);

    if (m_current)
    {
        // The picture shown so far stays aside until the newest is read: one
        // that the reader refuses leaves it on screen.
        m_previousFrames.clear();
        m_previousFrames.push_back(std::make_unique<Frame>(m_currentFrame));
        const ListEntry& newest = list.front();
        m_currentFrame.time = newest.time;
        m_currentFrame.pendingTransfer = nullptr;
        // The picture held is of the time before: the new time has none
        // until its own mosaic is read. Were it kept, a failed transfer
        // would leave the older picture under the newer time, and a refused
        // mosaic at the next update would keep it on screen and put its
        // bytes in the cache as the newer time's.
        m_currentFrame.pixels.clear();
        m_currentFrame.bytes.reset();
        m_currentFrame.rejected = false;
        std::shared_ptr<std::vector<uint8_t>> cached = GetCachedFrame(newest.time);
        if (cached && TryDecodeFrame(m_currentFrame, cached))
        {
            m_previousFrames.clear();
            m_downloadState = 2;
            m_badData = false;
        }
        else
        {
            // Cached bytes that the reader refuses are fetched again.
            if (cached)
                Cache.erase(newest.time);
            listTransfer->Download(newest.url, WebDownload::ModeBinary, MaxMosaicSize);
            m_currentFrame.pendingTransfer = listTransfer.get();
        }
    }
    else
    {
        SelectFrames(list);
        if (BatchGivenUp())
            m_downloadState = 2;
    }
    m_framePhase = true;
}

void RadarData::SelectFrames(const std::vector<ListEntry>& list)
{
    const TimePoint now = Clock::now();
    std::optional<TimePoint> last;
    uint8_t taken = 0;

    m_downloads.clear();
    m_previousFrames = std::move(m_frames);
    m_frames.clear();
    m_droppedFrames = 0;
    m_frames.reserve(LoopFrames);

    for (const ListEntry& entry : list)
    {
        // Cached mosaics are decoded here: a close, or a start given up,
        // does not wait for them.
        if (BatchGivenUp())
        {
            m_badData = true;
            break;
        }
        const bool present = std::any_of(m_frames.begin(), m_frames.end(),
                                         [&](const std::unique_ptr<Frame>& frame) { return frame->time == entry.time; });
        // Stamps of a hostile list may lie centuries apart: saturate.
        if (present || taken >= LoopFrames || !(SaturatingDifference(now, entry.time) < MaxFrameAge))
            continue;
        if (last && !(SaturatingDifference(*last, entry.time) > FrameSpacing))
            continue;

        auto frame = std::make_unique<Frame>();
        frame->time = entry.time;
        std::shared_ptr<std::vector<uint8_t>> cached = GetCachedFrame(entry.time);
        if (!cached || !TryDecodeFrame(*frame, cached))
        {
            if (cached)
            {
                // The reader refused the cached bytes: fetch them again.
                Cache.erase(entry.time);
                frame->rejected = false;
            }
            LogLine("adding %s to download list.", entry.url.c_str());
            auto download = std::make_shared<WebDownload>();
            m_downloads.push_back(download);
            download->Download(entry.url, WebDownload::ModeBinary, MaxMosaicSize);
            frame->pendingTransfer = download.get();
        }
        m_frames.push_back(std::move(frame));
        last = entry.time;
        ++taken;
    }
    std::reverse(m_frames.begin(), m_frames.end());
}

void RadarData::ProcessFrames()
{
    try
    {
        if (m_current)
        {
            m_badData = !SetupFrame(m_currentFrame);
            // A newest mosaic that the reader refused leaves the picture shown
            // before on screen; the next update tries the newest again.
            if (m_badData && m_currentFrame.rejected && KeepPreviousCurrentFrame())
            {
                m_badData = false;
                // The picture kept is older than the list's newest time: it
                // is current only as long as its own time allows.
                m_expiresAt = std::min(m_expiresAt, SaturatingAdd(m_currentFrame.time, ExpiryAfterNewest));
            }
        }
        else
        {
            m_badData = false;
            size_t index = 0;
            while (index < m_frames.size())
            {
                // Each mosaic takes a while to decode: a close, or a start
                // given up, does not wait for the rest of the loop.
                if (BatchGivenUp())
                {
                    m_badData = true;
                    break;
                }
                if (SetupFrame(*m_frames[index]))
                {
                    ++index;
                    continue;
                }
                if (!m_frames[index]->rejected)
                {
                    m_badData = true;
                    break;
                }
                // A mosaic the reader refused spoils only its own frame: the
                // others are still taken into the cache, and the frame shows
                // the picture held for its time where there is one. Without
                // one it leaves the loop: a picture of another time would show
                // that time twice or out of order.
                if (KeepPreviousFrame(index))
                {
                    ++index;
                    continue;
                }
                LogLine("RadarData: frame %zu has no picture and leaves the loop", index);
                m_frames.erase(m_frames.begin() + static_cast<std::ptrdiff_t>(index));
                ++m_droppedFrames;
            }
            // Nothing left to show.
            if (m_frames.empty() && m_droppedFrames > 0)
                m_badData = true;
            // Without the newest mosaics the loop ends earlier than the
            // list: it is current only as long as its own newest frame
            // allows.
            if (!m_frames.empty())
                m_expiresAt = std::min(m_expiresAt, SaturatingAdd(m_frames.back()->time, ExpiryAfterNewest));
        }
    }
    catch (const RadarException& exception)
    {
        m_badData = true;
        m_errorText = exception.what();
    }
    m_previousFrames.clear();
    m_downloadState = 2;
    m_framePhase = false;
}

bool RadarData::KeepPreviousFrame(size_t index)
{
    const TimePoint time = m_frames[index]->time;
    const auto sameTime = [&](const std::unique_ptr<Frame>& frame) { return frame && frame->time == time; };
    const auto previous = std::find_if(m_previousFrames.begin(), m_previousFrames.end(), sameTime);
    if (previous == m_previousFrames.end() || !CanStandIn(**previous))
        return false;
    LogLine("RadarData: frame %zu keeps the picture of the previous update", index);
    m_frames[index] = std::move(*previous);
    return true;
}

bool RadarData::KeepPreviousCurrentFrame()
{
    if (m_previousFrames.empty() || !m_previousFrames.front() || !CanStandIn(*m_previousFrames.front()))
        return false;
    LogLine("RadarData: the current radar keeps the picture of the previous update");
    m_currentFrame = std::move(*m_previousFrames.front());
    m_previousFrames.clear();
    return true;
}

bool RadarData::CanStandIn(const Frame& previous)
{
    if (previous.rejected || !DecodedForThisView(previous))
        return false;
    if (GetCachedFrame(previous.time))
        return true;
    // The prune let the bytes go by their age: so does the picture.
    if (!previous.bytes || previous.time < SaturatingSubtract(Clock::now(), MaxFrameAge))
        return false;
    Cache[previous.time] = previous.bytes;
    return true;
}

bool RadarData::SetupFrame(Frame& frame)
{
    if (frame.pendingTransfer == nullptr)
        return true;
    WebDownload& transfer = *frame.pendingTransfer;
    if (!transfer.Succeeded())
    {
        m_errorText = "Radar download failed: " + transfer.GetErrorText();
        ErrorLine(m_errorText);
        return false;
    }
    std::shared_ptr<std::vector<uint8_t>> bytes = transfer.GetBinary();
    if (!bytes)
    {
        ErrorLine(std::string("RadarData::SetupFrame: ") + " Null pointer for bytes returned by webdownload");
        return false;
    }
    if (bytes->size() <= MinimumGifBytes)
        throw RadarException("Malformed image data from radar server");

    LogLine("Processing %s", transfer.m_url.c_str());
    frame.pendingTransfer = nullptr;
    if (!TryDecodeFrame(frame, bytes))
        return false;
    // Only a mosaic that decodes is kept.
    Cache[frame.time] = bytes;
    return true;
}

bool RadarData::TryDecodeFrame(Frame& frame, const std::shared_ptr<std::vector<uint8_t>>& bytes) const
{
    try
    {
        DecodeFrame(frame, *bytes);
        frame.bytes = bytes;
        frame.rejected = false;
        return true;
    }
    catch (const GifException& exception)
    {
        ErrorLine(std::string("RadarData: radar image rejected: ") + exception.what());
        frame.rejected = true;
        frame.pixels.clear();
        frame.bytes.reset();
        return false;
    }
}

void RadarData::DecodeFrame(Frame& frame, const std::vector<uint8_t>& bytes) const
{
    static const Quorin::GifReader::Limits mosaicLimits{MaxMosaicWidth, MaxMosaicHeight,
                                                         uint64_t(MaxMosaicWidth) * MaxMosaicHeight};
    Quorin::GifReader reader(&bytes, mosaicLimits);
    const auto [origin, size] = GetViewRect();
    // The mosaic is the GIF's whole screen, of which the image may cover
    // only a part (the rest holds no echoes). A screen that does not hold
    // the image, or is larger than a mosaic that is decoded, is not taken
    // for the mosaic: the image alone is.
    const glm::vec2 image = reader.GetSize();
    glm::vec2 picture = reader.GetScreenSize();
    glm::vec2 imageAt = reader.GetPosition();
    if (imageAt.x + image.x > picture.x || imageAt.y + image.y > picture.y || picture.x > MaxMosaicWidth ||
        picture.y > MaxMosaicHeight)
    {
        picture = image;
        imageAt = glm::vec2(0.0f);
    }
    frame.viewOrigin = origin;

    // The requested crop in picture pixels.
    const double sx = picture.x / MosaicWidth;
    const double sy = picture.y / MosaicHeight;
    const double x = std::round(origin.x * sx);
    const double y = std::round((origin.y - MosaicTop) * sy);
    const double width = std::max(1.0, std::round(size.x * sx));
    const double height = std::max(1.0, std::round(size.y * sy));

    // The image is drawn in its own colour table where it has one, else in
    // the global one: both are recoloured.
    std::vector<RGBAColor> colors = reader.GetGlobalColorMap();
    RemapPalette(colors);
    reader.SetGlobalColorMap(colors);
    std::vector<RGBAColor> imageColors = reader.GetLocalColorMap();
    RemapPalette(imageColors);
    reader.SetLocalColorMap(imageColors);

    // The crop is kept inside the image: the view may reach above the
    // mosaic (north of it) or past its right edge, where there are no echoes.
    const double left = std::max(x, static_cast<double>(imageAt.x));
    const double top = std::max(y, static_cast<double>(imageAt.y));
    const double right = std::min(x + width, static_cast<double>(imageAt.x + image.x));
    const double bottom = std::min(y + height, static_cast<double>(imageAt.y + image.y));

    frame.pixels.clear();
    if (right <= left || bottom <= top)
    {
        // No part of the view lies on the mosaic: one clear pixel.
        frame.pixels.assign(4, 0);
        frame.cropWidth = 1.0f;
        frame.cropHeight = 1.0f;
        frame.scaleX = 1.0f;
        frame.scaleY = 1.0f;
        frame.origin = glm::vec2(0.0f);
        return;
    }

    glm::vec4 rect(static_cast<float>(left - imageAt.x), static_cast<float>(top - imageAt.y),
                   static_cast<float>(right - left), static_cast<float>(bottom - top));
    reader.DecodeRGBA(frame.pixels, rect, &Palette);
    rect.x += imageAt.x;
    rect.y += imageAt.y;

    // The rectangle as decoded; where it starts later or ends sooner than the
    // requested crop, the echoes cover only that part of the view.
    frame.cropWidth = rect.z;
    frame.cropHeight = rect.w;
    frame.scaleX = static_cast<float>(rect.z / width);
    frame.scaleY = static_cast<float>(rect.w / height);
    frame.origin = glm::vec2(static_cast<float>((rect.x - x) / width), static_cast<float>((rect.y - y) / height));
}

void RadarData::RemapPalette(std::vector<RGBAColor>& colors)
{
    if (DBZ_Hide == nullptr)
        throw RadarException("DBZ_Hide pointer has not been set!");
    size_t first = 4;
    switch (*DBZ_Hide)
    {
    case 0:
        first = 0;
        break;
    case 5:
        first = 1;
        break;
    case 10:
        first = 2;
        break;
    case 15:
        first = 3;
        break;
    default:
        break;
    }
    for (size_t row = first; row < 4; ++row)
        ApplyRow(colors, FloorRows[row]);
    for (const Recolour& row : FixedRows)
        ApplyRow(colors, row);
}

bool RadarData::DecodedForThisView(const Frame& frame) const
{
    if (frame.pixels.empty())
        return false;
    // Not yet pointed at a place: there is no other view to compare with.
    if (m_loc == nullptr || m_offset == nullptr)
        return true;
    return frame.viewOrigin == GetViewRect().first;
}

bool RadarData::NeedsUpdate() const
{
    if (m_current)
        return DownloadableData::NeedsUpdate() || !GetCachedFrame(m_currentFrame.time) ||
               (!m_badData && !DecodedForThisView(m_currentFrame));
    // A good loop without frames is one read back from the locale, which
    // keeps the update's time but not the frames: only an update fills it.
    if (m_frames.empty() && !m_badData)
        return true;
    for (const std::unique_ptr<Frame>& frame : m_frames)
    {
        if (!GetCachedFrame(frame->time) || (!frame->rejected && !DecodedForThisView(*frame)))
            return true;
    }
    return DownloadableData::NeedsUpdate();
}

// ---------------------------------------------------------------------------
// Main thread

void RadarData::LoadMapTiles()
{
    ClearMapTiles();
    if (m_cacheTiles)
    {
        // The map centre window moves the view at every drag: whole tiles
        // from the tile cache serve every position without decoding again.
        GetVisibleTiles(BackgroundPrefix, BackgroundTiles);
        GetVisibleTiles(OverlayPrefix, OverlayTiles);
        return;
    }
    // The broadcast's view stays put: of its tiles, about four times the
    // view's pixels, only the parts under the view are kept.
    GetVisibleTileParts(BackgroundPrefix, BackgroundTiles);
    GetVisibleTileParts(OverlayPrefix, OverlayTiles);
}

bool RadarData::MapTilesEmpty()
{
    return BackgroundTiles.empty();
}

void RadarData::ResetMapTiles()
{
    ClearMapTiles();
}

void RadarData::ClearMapTiles()
{
    BackgroundTiles.clear();
    OverlayTiles.clear();
}

void RadarData::DrawTiles(const std::vector<AtlasTile>& tiles, Quorin::RenderManager& renderer) const
{
    Quorin::SpriteBatch& batch = *renderer.m_currentBatch;
    for (const AtlasTile& tile : tiles)
        batch.DrawTexture(tile.texture, White, tile.offset, 0.0f, 1.0f);
}

void RadarData::ComposeFrame(Frame& frame, Quorin::RenderManager& renderer)
{
    // Decoding a mosaic takes far longer than a frame: it is the download
    // thread's work, never done here.
    if (!DecodedForThisView(frame) || !GetCachedFrame(frame.time))
        return;

    // The upload turns the rows over in place: the frame keeps its own the
    // right way up, for every loop of the broadcast composes it again.
    std::vector<uint8_t> rows = frame.pixels;
    Quorin::GLTexture echoes;
    echoes.InitFromPixels(static_cast<int>(frame.cropWidth), static_cast<int>(frame.cropHeight), rows, true);

    frame.texture = std::make_shared<Quorin::GLTexture>();
    frame.texture->Init(ViewWidth, ViewHeight, false, nullptr);

    const float width = static_cast<float>(ViewWidth);
    const float height = static_cast<float>(ViewHeight);
    renderer.BeginFrameBuffer(glm::vec4(0.0f, 0.0f, width, height), *frame.texture, nullptr,
                              RGBAColor(0, 0, 0, 0));
    DrawTiles(BackgroundTiles, renderer);
    if (echoes.m_id != 0)
        renderer.m_currentBatch->DrawTextureStretched(echoes.m_id, White,
                                                      glm::vec2(frame.origin.x * width, frame.origin.y * height),
                                                      glm::vec2(width * frame.scaleX, height * frame.scaleY), 0.0f,
                                                      1.0f);
    DrawTiles(OverlayTiles, renderer);
    renderer.EndFrameBuffer();
    echoes.Delete();
}

void RadarData::Load(Quorin::RenderManager& renderer)
{
    if (BackgroundTiles.empty())
        LoadMapTiles();
    if (m_badData)
        return;
    if (m_current)
    {
        LogLine("RadarData::Load: frame %u", static_cast<unsigned>(renderer.m_window.m_frameCount));
        ComposeFrame(m_currentFrame, renderer);
        LogLine("END RadarData::Load");
    }
    else
    {
        for (const std::unique_ptr<Frame>& frame : m_frames)
            ComposeFrame(*frame, renderer);
    }
}

void RadarData::Load(Quorin::RenderManager& renderer, size_t frameLimit)
{
    if (m_current)
    {
        Load(renderer);
        return;
    }
    if (BackgroundTiles.empty())
        LoadMapTiles();
    if (m_badData)
        return;
    ComposeMissingFrames(renderer, frameLimit);
}

size_t RadarData::ComposeMissingFrames(Quorin::RenderManager& renderer, size_t limit)
{
    size_t composed = 0;
    if (m_badData || BackgroundTiles.empty())
        return composed;
    for (auto frame = m_frames.rbegin(); frame != m_frames.rend() && composed < limit; ++frame)
    {
        if ((*frame)->texture || !DecodedForThisView(**frame) || !GetCachedFrame((*frame)->time))
            continue;
        ComposeFrame(**frame, renderer);
        ++composed;
    }
    return composed;
}

std::shared_ptr<Quorin::GLTexture> RadarData::RenderMap(Quorin::RenderManager& renderer)
{
    auto texture = std::make_shared<Quorin::GLTexture>();
    texture->Init(ViewWidth, ViewHeight, false, nullptr);
    renderer.BeginFrameBuffer(glm::vec4(0.0f, 0.0f, static_cast<float>(ViewWidth), static_cast<float>(ViewHeight)),
                              *texture, nullptr, RGBAColor(0, 0, 0, 0));
    DrawTiles(BackgroundTiles, renderer);
    DrawTiles(OverlayTiles, renderer);
    renderer.EndFrameBuffer();
    return texture;
}

std::shared_ptr<Quorin::GLTexture> RadarData::ReloadAndRenderMap(Quorin::RenderManager& renderer)
{
    LoadMapTiles();
    return RenderMap(renderer);
}

bool RadarData::AllFramesReady() const
{
    for (const std::unique_ptr<Frame>& frame : m_frames)
    {
        if (!GetCachedFrame(frame->time))
            return false;
        const bool composed = frame->texture && frame->texture->m_id != 0;
        if (!composed && !DecodedForThisView(*frame))
            return false;
    }
    return true;
}

bool RadarData::BadData() const
{
    if (m_badData)
        ErrorLine("RadarData::BadData: m_badData already true");

    bool bad = false;
    if (m_current)
    {
        if (!m_currentFrame.texture)
            return true;
        bad = m_currentFrame.texture->m_id == 0 || !GetCachedFrame(m_currentFrame.time) || m_badData;
    }
    else
    {
        const bool ready = AllFramesReady();
        // Frames dropped for a refused mosaic do not make the loop short.
        if (m_frames.empty() || m_frames.size() + m_droppedFrames < LoopFrames)
        {
            bad = true;
            ErrorLine("RadarData::BadData: not enough frames");
        }
        else
        {
            bad = m_badData || !ready;
        }
        if (!ready)
            ErrorLine("RadarData::BadData: not all frames are ready");
    }
    return bad ? true : IsExpired();
}

std::vector<std::shared_ptr<Quorin::GLTexture>> RadarData::GetFrameTextures() const
{
    std::vector<std::shared_ptr<Quorin::GLTexture>> textures;
    textures.reserve(m_frames.size());
    for (const std::unique_ptr<Frame>& frame : m_frames)
        textures.push_back(frame->texture);
    return textures;
}

void RadarData::ReleaseFrameTextures()
{
    for (const std::unique_ptr<Frame>& frame : m_frames)
        frame->texture.reset();
}
