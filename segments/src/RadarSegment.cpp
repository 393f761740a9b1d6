// RadarSegment: the radar data set of a showing, its frames, banner, logo and
// unavailable notice, and the loop's steps.
#include "segments/RadarSegment.h"

#include <algorithm>

#include "engine/GLTexture.h"
#include "engine/FrameChange.h"
#include "engine/RenderManager.h"
#include "engine/SpriteBatch.h"
#include "feeds/RadarData.h"
#include "foundation/DataManager.h"
#include "foundation/Exceptions.h"
#include "foundation/Log.h"
#include "locations/ConfigData.h"
#include "locations/ProfileData.h"
#include "presentation/LogoFailureWindow.h"

const std::vector<double>* FrameTimings = nullptr;

namespace
{

const char* const CurrentBanner = "Layers/RadarBannerCurrent";
const char* const LocalBanner = "Layers/RadarBannerLocal";
const char* const UnavailablePicture = "Layers/RadarUnavailable";
const char* const LogoLayerName = "radar logo";
const char* const CurrentNarrations = "CR";
const char* const LocalNarrations = "LR";

constexpr RGBAColor FrameColor{255, 255, 255, 255};
constexpr glm::vec2 BannerPosition(0.0f, 0.0f);
constexpr glm::ivec2 OneTile(1, 1);
constexpr glm::vec2 WholePicture(0.0f, 0.0f);

} // namespace

// ---------------------------------------------------------------------------
// Construction

RadarSegment::RadarSegment() : Segment("", "")
{
}

RadarSegment::RadarSegment(bool current) : Segment("", ""), m_curRadar(current)
{
    m_duration = DefaultDuration;
    ResetState();
}

RadarSegment::~RadarSegment() = default;

void RadarSegment::ResetState()
{
    m_radarPreview = false;
    m_animation = RadarAnimation();
    m_unavailable = false;
    m_loop = false;
    m_gradient.m_visible = false;
    m_titleBox.m_visible = false;
    // Run again after a load: the choices are offered once, not twice.
    m_narrationChoices.clear();
    AddNarrationChoices(m_curRadar ? CurrentNarrations : LocalNarrations);
}

void RadarSegment::SetLoop(bool loop)
{
    m_loop = loop;
    if (loop)
        m_noNarration = true;
}

// ---------------------------------------------------------------------------
// Init

void RadarSegment::Init(Quorin::RenderManager& renderer, bool preview)
{
    m_initialisedForPreview = preview;
    LogLine("m_curRadar %d", m_curRadar ? 1 : 0);
    if (Config == nullptr || Profile == nullptr)
        throw ZephraException(
            "Segment::Init: One or both of the static pointers Config and Profile is not initialized!");

    m_radar = m_curRadar ? Config->m_currentRadar : Config->m_localRadar;
    if (!m_radar)
        throw ZephraException("RadarSegment::Init: the locale holds no radar data set");
    const bool sample = m_radarPreview || preview;
    if (!m_curRadar && !preview && FrameTimings == nullptr)
        throw ZephraException("RadarSegment::Init: Cannot init Local Radar segment when FrameTimings pointer is null!");

    // The view must be centred before the tiles are loaded for it; only the
    // preview, re-initialised at every drag of the offset, keeps its tiles.
    m_radar->m_loc = &Config->m_home.m_longLat;
    m_radar->m_offset = &Config->m_radarMapOffset;
    m_radar->SetTileCache(m_radarPreview);

    // A loop's start composes only its newest frame, which shows first; the
    // others follow one a frame (PreRender), long before the first sweep.
    if (!sample)
        m_radar->Load(renderer, 1);
    m_unavailable = !sample && m_radar->BadData();

    const bool loops = !m_curRadar && !m_unavailable;
    m_logoPosition = loops ? LocalLogoPosition : CurrentLogoPosition;
    m_bannerTexture = loops ? LocalBanner : CurrentBanner;

    Segment::Init(renderer, preview);
    m_banner.m_position = BannerPosition;

    LoadLogo(preview);
    ChooseFrames(renderer);

    if (m_unavailable)
    {
        m_noNarration = true;
        m_unavailableLayer.Init(DataManager::GetTexture(UnavailablePicture, WholePicture, WholePicture),
                                UnavailablePosition, OneTile);
    }
}

void RadarSegment::LoadLogo(bool preview)
{
    const std::string& path = Profile->m_radarLogoPath;
    if (path.empty())
    {
        RemoveLayer(&m_radarLogo);
        m_logoError.clear();
        return;
    }
    // The preview is initialised at every drag of the map offset: a failure
    // reported once stays in its window instead of being loaded again.
    if (m_radarPreview && m_logoErrorReported)
    {
        RemoveLayer(&m_radarLogo);
        return;
    }
    std::shared_ptr<Quorin::GLTexture> texture;
    const OpResult result = Quorin::TextureCache::GetTextureFromFile(path, texture, LogoMaxWidth, LogoMaxHeight);
    if (result.success)
    {
        m_radarLogo.Init(texture, m_logoPosition, OneTile);
        AddLayerLast(&m_radarLogo, LogoLayerName);
        m_logoError.clear();
        return;
    }
    // The window shows instead of the logo: a logo of an earlier path must
    // not stay beside it.
    RemoveLayer(&m_radarLogo);
    if (!preview)
    {
        m_logoError = result.errorText;
        m_logoErrorReported = true;
    }
    LogLine("RadarSegment::Init: radar logo: %s", result.errorText.c_str());
}

void RadarSegment::ChooseFrames(Quorin::RenderManager& renderer)
{
    if (m_radarPreview || m_initialisedForPreview)
    {
        m_crFrame = m_radar->ReloadAndRenderMap(renderer);
        m_animation.currentFrame = m_crFrame.get();
        return;
    }
    if (m_curRadar || m_unavailable)
    {
        if (m_unavailable)
        {
            // The bare map: the same tiles under either data set.
            const std::shared_ptr<RadarData>& current = Config->m_currentRadar ? Config->m_currentRadar : m_radar;
            m_crFrame = current->RenderMap(renderer);
        }
        else
        {
            m_crFrame = m_radar->m_currentFrame.texture;
        }
        LogLine("Got m_crFrame %p", static_cast<const void*>(m_crFrame.get()));
        m_animation.currentFrame = m_crFrame.get();
        return;
    }
    if (!FrameTimings->empty())
        m_animation.restartOffset = RadarAnimation::RestartOffsetFor(*FrameTimings);
    m_frames = m_radar->GetFrameTextures();
    // The old list is gone; the next step points into the new one.
    m_animation.currentFrame = nullptr;
}

// ---------------------------------------------------------------------------
// Showing

bool RadarSegment::Animates() const
{
    return !m_curRadar && !m_unavailable && !m_initialisedForPreview;
}

void RadarSegment::StepAnimation(RadarAnimation& state, double dt) const
{
    static const std::vector<double> noTimings;
    state.Step(dt, FrameTimings != nullptr ? *FrameTimings : noTimings, m_frames.size(), m_duration, m_loop);
    state.currentFrame = m_frames.empty() ? nullptr : m_frames[state.frameIndex].get();
}

void RadarSegment::Update(const double& dt)
{
    Segment::Update(dt);
    if (Animates())
        StepAnimation(m_animation, dt);
}

void RadarSegment::PreRender(Quorin::RenderManager& renderer, const double& t)
{
    Segment::PreRender(renderer, t);
    if (!Animates() || !m_radar)
        return;
    const bool missing = std::any_of(m_frames.begin(), m_frames.end(),
                                     [](const std::shared_ptr<Quorin::GLTexture>& frame) { return !frame; });
    if (!missing)
        return;
    // Another showing of the same loop (a layout may hold it twice) may have
    // composed the missing frames already: the list is taken again either
    // way. The textures already held stay the same objects, so the
    // animation's pointer into the list stays good.
    m_radar->ComposeMissingFrames(renderer, 1);
    m_frames = m_radar->GetFrameTextures();
}

void RadarSegment::Draw(Quorin::RenderManager& renderer, const double& t)
{
    Quorin::SpriteBatch& batch = *renderer.m_currentBatch;
    const Quorin::GLTexture* frame = m_animation.currentFrame;
    if (Animates())
    {
        // Drawing looks ahead to the frame's moment without moving the loop.
        m_drawState = m_animation;
        StepAnimation(m_drawState, t);
        frame = m_drawState.currentFrame;
        Quorin::FrameChange::StillUntil(t);
    }
    // A frame without a texture would draw as the batch's white texture.
    if (frame != nullptr && frame->m_id != 0)
        batch.DrawTexture(*frame, FrameColor, FramePosition, 0.0f, 1.0f);
    if (m_unavailable)
        m_unavailableLayer.Draw(batch, t, glm::vec2(0.0f, 0.0f));
    Segment::Draw(renderer, t);
    if (!m_logoError.empty())
        DrawLogoFailureWindow(m_logoPosition, m_logoError);
}

// ---------------------------------------------------------------------------
// Kind

std::string RadarSegment::GetName()
{
    return m_curRadar ? "Current Radar 9/92" : "Local Radar 9/92";
}

std::shared_ptr<Segment> RadarSegment::CreateNewDerived()
{
    return std::make_shared<RadarSegment>(m_curRadar);
}

void RadarSegment::CollectData(DataSetCollection& data)
{
    if (Config == nullptr)
        return;
    RadarData* radar = m_curRadar ? Config->m_currentRadar.get() : Config->m_localRadar.get();
    if (radar != nullptr)
        data.insert(radar);
}
