// The radar data sets behind the two radar screens: the National Weather
// Service's continental base-reflectivity mosaics, cut to the radar map's
// view, recoloured to our own eight colours above the user's echo floor, and
// composed over the radar map's tiles into 640 x 480 frame textures.
//
// The locale holds two: the current radar keeps only the newest frame, the
// local radar a loop of up to six frames (oldest first), shown only with all
// six, less those whose mosaic the reader refused. A refused mosaic leaves
// the picture held for the same time (or, for the current radar, the one
// shown before) on screen, and is tried again at the next update.
// Downloads and decoding run on the download thread; composing, availability
// checks and the tile lists belong to the main (GL) thread, which touches a
// data set only between batches.
//
// Process-wide set-up, before the first update: DBZ_Hide (the profile's echo
// floor byte), and per object m_loc / m_offset (the home city's position and
// the locale's radar map offset).
#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <cereal/cereal.hpp>
#include <cereal/types/base_class.hpp>
#include <glm/vec2.hpp>

#include "feeds/ArchiveReading.h"
#include "feeds/DownloadableData.h"
#include "feeds/RadarCache.h"
#include "feeds/WebDownload.h"
#include "foundation/Color.h"
#include "locations/MapAtlas.h"

namespace Quorin
{
class GLTexture;
class RenderManager;
} // namespace Quorin

class RadarData : public DownloadableData, public MapAtlas
{
public:
    // One frame of a loop (or the current radar's newest frame).
    struct Frame
    {
        // The finished 640 x 480 frame, or null.
        std::shared_ptr<Quorin::GLTexture> texture;
        // The recoloured crop as 8-bit RGBA rows, top row first. Decoded on
        // the download thread and kept after upload, so that a later showing
        // composes the frame again without decoding the mosaic on the main
        // thread.
        std::vector<uint8_t> pixels;
        // The GIF bytes that the pixels were decoded from (the cache's own
        // vector), or null. A frame that stands in for a refused one puts
        // them back under its time when the cache lost them.
        std::shared_ptr<std::vector<uint8_t>> bytes;
        // The mosaic's time (UTC).
        TimePoint time{};
        // The transfer that fetches this frame's GIF (owned by m_downloads),
        // or null.
        WebDownload* pendingTransfer = nullptr;
        // Pixels of the crop actually decoded.
        float cropWidth = 0.0f;
        float cropHeight = 0.0f;
        // The decoded crop's share of the view: the echoes are drawn
        // 640 x scaleX by 480 x scaleY, from origin (a fraction of the view).
        // Less than the whole view where the view reaches past the mosaic.
        float scaleX = 1.0f;
        float scaleY = 1.0f;
        glm::vec2 origin{0.0f};
        // The view's origin on the map when the pixels were decoded: a frame
        // cut for another view (the home city or the offset changed since)
        // is not composed, and asks for an update that cuts it anew.
        glm::ivec2 viewOrigin{0};
        // Its GIF was rejected by the reader.
        bool rejected = false;
    };

    // One listed mosaic: its address and time.
    struct ListEntry
    {
        std::string url;
        TimePoint time{};
    };

    // The radar map.
    static constexpr uint16_t MapWidth = MapDefinitions::RadarMapWidth;
    static constexpr uint16_t MapHeight = MapDefinitions::RadarMapHeight;
    static constexpr uint16_t ViewWidth = 640;
    static constexpr uint16_t ViewHeight = 480;
    static constexpr uint16_t TilesAcross = MapDefinitions::RadarTilesAcross;
    static constexpr uint16_t TilesDown = MapDefinitions::RadarTilesDown;
    // Where a mosaic lies on the radar map: from map pixel (0, MosaicTop),
    // MosaicWidth x MosaicHeight map pixels.
    static constexpr int MosaicTop = 194;
    static constexpr double MosaicWidth = 7066.0;
    static constexpr double MosaicHeight = 4248.0;
    // The largest mosaic picture decoded: the map's own resolution, twice a
    // real mosaic's a side. A finer picture would show nothing more on the
    // map, and decoding the reader's own limit (2^27 pixels, from a file of a
    // hundred kilobytes) would take seconds and a hundred megabytes.
    static constexpr uint32_t MaxMosaicWidth = 7066;
    static constexpr uint32_t MaxMosaicHeight = 4248;
    // A mosaic reply of at most this many bytes is malformed.
    static constexpr size_t MinimumGifBytes = 99999;
    // Byte limits of the transfers: a mosaic takes a few hundred kilobytes,
    // the list a line per mosaic.
    static constexpr uint64_t MaxMosaicSize = uint64_t(8) << 20;
    static constexpr uint64_t MaxListSize = uint64_t(2) << 20;
    // The most mosaics of a list that are kept, the newest: the loop reaches
    // back about two hours, and the service lists a few hours at most.
    static constexpr size_t MaxListEntries = 1000;
    // Frames of the local loop.
    static constexpr size_t LoopFrames = 6;
    // Frames of the loop are more than this far apart.
    static constexpr std::chrono::seconds FrameSpacing{420};
    // The oldest frame that the loop takes, and the age at which the cache
    // drops a frame: one limit, so a frame chosen for the loop is still in
    // the cache when the loop is shown.
    static constexpr std::chrono::seconds MaxFrameAge{7500};
    // The data expires this long after the newest listed frame (the current
    // radar: after the picture it shows, when that is an older one).
    static constexpr std::chrono::seconds ExpiryAfterNewest{1800};

    static constexpr const char* BackgroundPrefix = "Radar/RadarMapBG_";
    static constexpr const char* OverlayPrefix = "Radar/RadarMapOverlay_";

    // A local radar (as the locale file loads them).
    RadarData();
    explicit RadarData(bool current);
    // The same with the view centred on loc.
    RadarData(bool current, const glm::vec2* loc);
    ~RadarData() override;
    RadarData(const RadarData&) = delete;
    RadarData& operator=(const RadarData&) = delete;

    // "CONUS Radar echo data"
    std::string GetName() const override;
    // Prunes the cache and starts the transfer of the mosaic list.
    void InternalUpdate() override;
    // The list, then the frames; see RadarData.cpp.
    void ProcessDownload() override;
    // Current radar: the base rule, or the newest frame's bytes are not
    // cached. Local radar: a good loop without frames, or a loop frame's
    // bytes are not cached, else the base rule. Both: also when a frame was
    // cut for another view than the present one (the update decodes it again
    // on the download thread).
    bool NeedsUpdate() const override;

    // Main thread. Fills the tile lists when empty, then (unless the data is
    // bad) composes the current frame or every loop frame from the pixels
    // that the download thread decoded; it never decodes a mosaic itself.
    // With a frame limit, the loop composes only that many of its frames
    // that have no texture, newest first, and leaves the rest to
    // ComposeMissingFrames: a showing's start then costs less than a frame.
    void Load(Quorin::RenderManager& renderer);
    void Load(Quorin::RenderManager& renderer, size_t frameLimit);
    // Composes at most limit loop frames without a texture, newest first;
    // returns how many it composed.
    size_t ComposeMissingFrames(Quorin::RenderManager& renderer, size_t limit);
    // True when the data cannot be shown or has expired; writes its reasons
    // to the standard error stream.
    bool BadData() const;
    // The loop's composed textures, oldest first (null where none).
    std::vector<std::shared_ptr<Quorin::GLTexture>> GetFrameTextures() const;
    // A new 640 x 480 texture of the map tiles without echoes.
    std::shared_ptr<Quorin::GLTexture> RenderMap(Quorin::RenderManager& renderer);
    // Rebuilds the tile lists for the present view, then RenderMap.
    std::shared_ptr<Quorin::GLTexture> ReloadAndRenderMap(Quorin::RenderManager& renderer);
    void SetTileCache(bool cache) { m_cacheTiles = cache; }
    // Drops the composed texture of every loop frame (not the current frame).
    void ReleaseFrameTextures();
    // True when the background tile list is empty.
    static bool MapTilesEmpty();
    // Release both tile lists (the first when the home position changes, the
    // second at shutdown while the GL context still exists).
    void ResetMapTiles();
    static void ClearMapTiles();

    // Empties both tile lists and fills them for the present view: with the
    // tile cache (the map centre window) whole tiles, else only the parts of
    // the tiles that the view shows.
    void LoadMapTiles();
    // Takes a finished frame transfer into the cache and decodes it; true
    // when the frame is ready. Throws RadarException for a reply too small
    // to be a mosaic.
    bool SetupFrame(Frame& frame);
    // Cuts the view's part out of the mosaic into frame.pixels, recoloured.
    // Throws GifException for bytes the reader rejects, RadarException
    // without DBZ_Hide.
    void DecodeFrame(Frame& frame, const std::vector<uint8_t>& bytes) const;
    // Replaces the mosaic's colours by our own by the echo floor (*DBZ_Hide).
    static void RemapPalette(std::vector<RGBAColor>& colors);
    // Composes the frame's texture: tiles, echoes, overlay tiles. A frame
    // without decoded pixels, decoded for another view, or whose bytes left
    // the cache, is left as it is.
    void ComposeFrame(Frame& frame, Quorin::RenderManager& renderer);
    // Every loop frame has cached bytes and a composed texture, or pixels cut
    // for the present view that wait to be composed.
    bool AllFramesReady() const;
    // The cached bytes of that time, or null; adds nothing.
    static std::shared_ptr<std::vector<uint8_t>> GetCachedFrame(TimePoint time);
    // Erases every cache entry older than now - MaxFrameAge, and every one
    // later than now + MaxFrameAge: frames stamped ahead of the clock (a
    // clock set back, or a list that runs ahead) would otherwise never age
    // out, and every update would add its own.
    static void PruneCache();
    static void PruneCache(TimePoint now);

    // The mosaic list's frames in text order (duplicates dropped), at most
    // the last MaxListEntries of them.
    static std::vector<ListEntry> ParseMosaicList(const std::string& text);
    // The radar server's directory of mosaics, ending with "/".
    static std::string BaseUrl();

    // The process-wide cache, loaded from and saved to "radar.cache" by the
    // application (LoadCache / SaveCache).
    static RadarCache Cache;
    // Start-up: an unreadable cache file is logged and leaves the cache empty.
    static OpResult LoadCache(const std::string& path);
    // Shutdown: a failure is logged.
    static OpResult SaveCache(const std::string& path);

    // The tiles under the view, shared by both radar objects.
    static std::vector<AtlasTile> BackgroundTiles;
    static std::vector<AtlasTile> OverlayTiles;
    // Our own eight echo colours.
    static const std::vector<RGBAColor> Palette;
    // The profile's echo floor in dBZ (0, 5, 10 or 15); set once at start-up.
    static const uint8_t* DBZ_Hide;

    // Saved form (class version 1, inside the locale file): the
    // DownloadableData part, then the current flag as one byte.
    template <class Archive>
    void save(Archive& archive, const std::uint32_t /*version*/) const
    {
        archive(cereal::base_class<DownloadableData>(this));
        archive(m_current);
    }

    template <class Archive>
    void load(Archive& archive, const std::uint32_t /*version*/)
    {
        archive(cereal::base_class<DownloadableData>(this));
        archive_reading::LoadBool(archive, m_current);
    }

    Frame m_currentFrame;
    bool m_current = false;
    // False while the mosaic list is awaited, true while frames are.
    bool m_framePhase = false;
    std::vector<std::unique_ptr<Frame>> m_frames;

private:
    // The loop of the update before (for the current radar, its one frame),
    // held while the new one's frames arrive: a frame that the new update
    // could not read keeps its picture from it.
    std::vector<std::unique_ptr<Frame>> m_previousFrames;
    // Loop frames that this update dropped: the reader refused their mosaic
    // and no picture of their time was held. They count towards a whole loop.
    size_t m_droppedFrames = 0;

    void ProcessList();
    void ProcessFrames();
    void SelectFrames(const std::vector<ListEntry>& list);
    // For loop frame `index` that could not be read: the previous update's
    // frame of the same time, when it can still be shown. True when it took
    // the place.
    bool KeepPreviousFrame(size_t index);
    // For the current frame that could not be read: the frame shown before,
    // when it can still be shown. True when it took the place.
    bool KeepPreviousCurrentFrame();
    // The frame still holds a picture cut for the present view, and its bytes
    // are cached; bytes that the cache lost are put back while the frame's
    // time is younger than the cache's age limit.
    bool CanStandIn(const Frame& previous);
    // Decodes cached or downloaded bytes into the frame; false (the frame
    // marked rejected) when the reader refuses them.
    bool TryDecodeFrame(Frame& frame, const std::shared_ptr<std::vector<uint8_t>>& bytes) const;
    // The frame holds pixels cut for the present view.
    bool DecodedForThisView(const Frame& frame) const;
    void DrawTiles(const std::vector<AtlasTile>& tiles, Quorin::RenderManager& renderer) const;
};

CEREAL_CLASS_VERSION(RadarData, 1);
