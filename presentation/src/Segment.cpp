// Segment: construction, the statics, Init and the default virtual operations.
// The layer list is in SegmentLayers.cpp, the text pass in SegmentText.cpp,
// narration in Narration.cpp.
#include "presentation/Segment.h"

#include <iterator>

#include "engine/RenderManager.h"
#include "engine/Sound.h"
#include "engine/SpriteFont.h"
#include "foundation/DataManager.h"
#include "foundation/Exceptions.h"
#include "foundation/Log.h"
#include "presentation/GraphicalComponent.h"

// ---------------------------------------------------------------------------
// GraphicalComponent defaults

void GraphicalComponent::RenderText(Quorin::RenderManager& /*renderer*/)
{
}

// These defaults do nothing, so components without a text pass or pre-render work need not
// override them.
void GraphicalComponent::EndRenderText(Quorin::RenderManager& /*renderer*/)
{
}

void GraphicalComponent::PreRender(Quorin::RenderManager& /*renderer*/, const double& /*t*/)
{
}

// ---------------------------------------------------------------------------
// Statics

ConfigData* Segment::Config = nullptr;
// Config and Profile must be set before any Init, which throws otherwise. Audio is needed only by
// a segment that has narration.
ProfileData* Segment::Profile = nullptr;
SoundEngine* Segment::Audio = nullptr;
Song* Segment::NarrationSettings = nullptr;
// Only UpdateShared advances this, not a segment's Update, so it keeps counting across segments.
double Segment::GlobalTime = 0.0;
Quorin::GLTexture Segment::TextTexture;
glm::vec4 Segment::TextCover{0.0f};
float Segment::NarrationVolumeScale = 1.0f;
// Atomic, so it can be read and switched from more than one thread.
std::atomic<bool> Segment::AllowNarration{true};

namespace
{

const char* const GradientPicture = "Layers/backgroundgradient";
constexpr glm::vec2 GradientPosition(0.0f, 16.0f);
constexpr glm::vec2 BannerPosition(0.0f, 30.0f);
constexpr glm::ivec2 TitleBoxSize(640, 90);
constexpr glm::ivec2 OneTile(1, 1);
constexpr glm::vec2 WholePicture(0.0f, 0.0f);

// Each call makes a new SpriteFont, so two title fonts with the same name still get separate
// objects. Only the single-font path in Init shares one font.
std::shared_ptr<Quorin::SpriteFont> LoadFont(const std::string& name, Quorin::RenderManager& renderer)
{
    auto font = std::make_shared<Quorin::SpriteFont>();
    font->Init(DataManager::GetFont(name), renderer);
    return font;
}

} // namespace

// ---------------------------------------------------------------------------
// Construction

Segment::Segment(const std::string& title1, const std::string& title2)
    : m_title{title1, title2}, m_titleColor{TitleColor, TitleColor}
{
    // The gradient, title box and banner open the layer list in that order, so Draw paints them
    // first, under anything AddLayerLast adds later.
    m_layers.push_back(&m_gradient);
    m_layers.push_back(&m_titleBox);
    m_layers.push_back(&m_banner);
}

Segment::~Segment()
{
    // Another segment may be made at this address.
    ForgetStillLayers();
}

// Only the duration and the narration name are copied. The layer list points at this object's own
// members, and copying it would make this segment draw the other's.
Segment& Segment::operator=(const Segment& other)
{
    LogLine("&Segment::operator=");
    if (this != &other)
    {
        m_duration = other.m_duration;
        m_narration = other.m_narration;
    }
    return *this;
}

// ---------------------------------------------------------------------------
// Init

void Segment::Init(Quorin::RenderManager& renderer, bool /*preview*/)
{
    // The statics are checked before anything is reset, so a failed check leaves the segment's
    // state as it was.
    if (Config == nullptr || Profile == nullptr)
        throw ZephraException(
            "Segment::Init: One or both of the static pointers Config and Profile is not initialized!");

    // m_narrationStarted stays: one segment object narrates at most once.
    m_elapsed = 0.0;
    // Clearing both flags lets the next RenderText begin a fresh pass into TextTexture.
    m_textBegun = false;
    m_textDone = false;
    // Its pictures may be others now, under the same texture names.
    ForgetStillLayers();
    // Set to zero so that Draw cannot use still layers that were prepared before this Init.
    m_stillLayerCount = 0;

    m_gradient.Init(DataManager::GetTexture(GradientPicture, WholePicture, WholePicture),
                    GradientPosition, OneTile);
    m_titleBox.m_size = TitleBoxSize;
    m_titleBox.m_color = TitleBoxColor;
    m_banner.Init(DataManager::GetTexture(m_bannerTexture, WholePicture, WholePicture), BannerPosition,
                  OneTile);

    // With a single font, both title lines share m_font. Otherwise each line loads its own font,
    // and m_font points at the first line's.
    if (m_singleTitleFont)
    {
        m_font = LoadFont(m_fontName, renderer);
        m_titleFont = {m_font, m_font};
    }
    else
    {
        m_titleFont[0] = LoadFont(m_titleFontName[0], renderer);
        m_titleFont[1] = LoadFont(m_titleFontName[1], renderer);
        m_font = m_titleFont[0];
    }

    // An empty narration name makes no sound and needs no Audio.
    if (!m_narration.empty())
    {
        if (Audio == nullptr)
            throw SegmentException("Narration specified but Sound engine pointer not initialized!");
        m_narrationSound = Audio->CreateSoundFromMemory(DataManager::GetAudio(m_narration));
    }
}

// ---------------------------------------------------------------------------
// Default operations

void Segment::Update(const double& dt)
{
    // Only Init resets m_elapsed, so IsDone and GetOverrun measure from the last Init.
    m_elapsed += dt;
    StartNarrationIfDue();
    for (Quorin::Drawable* layer : m_layers)
        layer->Update(dt);
}

void Segment::Draw(Quorin::RenderManager& renderer, const double& t)
{
    const glm::vec2 noOffset(0.0f, 0.0f);
    // Draws into the render manager's current batch, which must be set when Draw is called.
    Quorin::SpriteBatch& batch = *renderer.m_currentBatch;
    auto layer = m_layers.begin();
    // Only in the frame whose pre-render pass prepared them.
    if (m_stillLayerCount > 0 && m_stillLayerCount <= m_layers.size() && DrawStillLayers(batch))
        std::advance(layer, static_cast<std::ptrdiff_t>(m_stillLayerCount));
    // Reset in every frame, so the still texture stands in for the front layers only in a frame
    // right after PreRenderStillLayers set the count.
    m_stillLayerCount = 0;
    // Drawing starts at the first layer the texture does not cover. For example, with 5 layers and
    // a count of 3, only the last 2 are drawn one by one.
    for (; layer != m_layers.end(); ++layer)
        (*layer)->Draw(batch, t, noOffset);
}

void Segment::UpdateShared(const double& dt)
{
    GlobalTime += dt;
}

double Segment::GetDuration(int /*pages*/)
{
    return m_duration;
}

bool Segment::IsDone()
{
    // The test is strictly greater, so with a duration of 10, an elapsed time of exactly 10 is not
    // yet done.
    return m_elapsed > m_duration;
}

double Segment::GetOverrun()
{
    // Positive once done. For example, 10.25 elapsed against a duration of 10 gives 0.25.
    return m_elapsed - m_duration;
}

double Segment::GetShowingDuration()
{
    // The base GetDuration ignores the page argument, so here this equals m_duration.
    return GetDuration(-1);
}

Segment::BulletinUnderlay Segment::GetBulletinUnderlay()
{
    // Overrides may report other underlays, such as TravelRows or Radar, which
    // VerticalBulletinScroll acts on.
    return BulletinUnderlay::Plain;
}

void Segment::HoldForBulletin(bool /*hold*/)
{
}

// ---------------------------------------------------------------------------
// TextLine

void TextLine::Draw(Quorin::SpriteBatch& batch, Quorin::SpriteFont& font, const glm::vec2& offset) const
{
    // The position is relative to the given offset, and every line takes the segment-wide
    // ShadowColor.
    font.DrawString(batch, text, offset + position, spacing, color, false, false, Segment::ShadowColor);
}
