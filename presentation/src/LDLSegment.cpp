// LDLSegment: the strip's layers, the shared line and clock, and the logo.
#include "presentation/LDLSegment.h"

#include <iostream>
#include <memory>

#include "engine/GLTexture.h"
#include "foundation/Log.h"
#include "locations/ConfigData.h"
#include "locations/ProfileData.h"
#include "presentation/Flavor.h"
#include "presentation/LogoFailureWindow.h"

::Clock LDLSegment::Clock;
::LDL LDLSegment::LDL(&Segment::GlobalTime);
// Held as a bare pointer shared by every LDL segment; only SetFlavor changes it, and nothing here
// frees it.
Flavor* LDLSegment::CurrentFlavor = nullptr;

namespace
{

// Layer names are reused whenever the same layer is put back, as SetLDLBackgroundOnTop and
// LoadLogo do.
const char* const DividerTopName = "LDL segment divider top";
const char* const DividerMiddleName = "LDL segment divider middle";
const char* const DividerBottomName = "LDL segment divider bottom";
const char* const BackgroundName = "LDL segment LDL background";
const char* const LogoName = "LDL segment logo";

// Each divider is 640 by 2 pixels. The dark top one sits at y 399. The middle and bottom ones
// share y 401 and the same light colour, so the bottom one covers the middle one.
constexpr glm::ivec2 DividerSize(640, 2);
constexpr glm::vec2 DividerTopPosition(0.0f, 399.0f);
constexpr glm::vec2 DividerLowerPosition(0.0f, 401.0f);

} // namespace

LDLSegment::LDLSegment(const std::string& title1, const std::string& title2)
    : Segment(title1, title2),
      m_ldlBackground(BackgroundPosition, BackgroundSize, BackgroundColor),
      m_dividerTop(DividerTopPosition, DividerSize, DividerDark),
      m_dividerMiddle(DividerLowerPosition, DividerSize, DividerLight),
      m_dividerBottom(DividerLowerPosition, DividerSize, DividerLight)
{
    // Each call anchors on the layer added just before it, building the chain banner, top divider,
    // middle divider, bottom divider, background. The logo is later put after the background.
    AddLayerAfter(&m_banner, &m_dividerTop, DividerTopName);
    AddLayerAfter(&m_dividerTop, &m_dividerMiddle, DividerMiddleName);
    AddLayerAfter(&m_dividerMiddle, &m_dividerBottom, DividerBottomName);
    AddLayerAfter(&m_dividerBottom, &m_ldlBackground, BackgroundName);
}

// LDL is static and outlives every segment. Update points it at the playing segment, so a
// destroyed segment must not stay there.
LDLSegment::~LDLSegment()
{
    if (LDL.m_currentSegment == this)
        LDL.m_currentSegment = nullptr;
}

// Clock and LDL are statics shared by every LDL segment, so each segment's Init sets them up again
// for itself.
void LDLSegment::Init(Quorin::RenderManager& renderer, bool preview)
{
    Segment::Init(renderer, preview);
    Clock.Init(renderer, preview);
    if (m_resetClockOnInit)
        Clock.Reset();
    // Previews never show the clock, and the object remembers it.
    if (preview)
        m_hideClock = true;
    if (!m_hideLDL)
    {
        // The city is fixed here at Init: the primary city when its report has current data,
        // otherwise the backup.
        LDL.m_city = GetLDLCity();
        LDL.Init(renderer, preview);
    }
    if (!m_hideLogo)
        LoadLogo(preview);
}

// Three outcomes: no path removes the logo, an already loaded texture is reused, and otherwise the
// file is loaded with the size limits.
void LDLSegment::LoadLogo(bool preview)
{
    const std::string& path = Profile->m_logoPath;
    if (path.empty())
    {
        // An empty path also clears any earlier error, so no failure window stays up for a logo no
        // longer wanted.
        m_logoError.clear();
        m_logo.m_texture.reset();
        RemoveLayer(&m_logo);
        return;
    }
    // A logo loaded once stays: a changed path shows on segment objects that
    // have not loaded one yet.
    if (m_logo.m_texture && m_logo.m_texture->m_id != 0)
    {
        // A texture with a nonzero id counts as loaded; it is only put back after the background.
        AddLayerAfter(&m_ldlBackground, &m_logo, LogoName);
        return;
    }
    std::shared_ptr<Quorin::GLTexture> texture;
    // The load is bounded by LogoMaxWidth and LogoMaxHeight.
    const OpResult result = Quorin::TextureCache::GetTextureFromFile(path, texture, LogoMaxWidth, LogoMaxHeight);
    if (result.success)
    {
        LogLine("load logo success, initializing");
        m_logo.Init(texture, LogoPosition, glm::ivec2(1, 1));
        m_logoError.clear();
        AddLayerAfter(&m_ldlBackground, &m_logo, LogoName);
        return;
    }
    // A preview keeps no error, so Draw shows no failure window there. The message still goes to
    // standard error in every case.
    if (!preview)
        m_logoError = result.errorText;
    std::cerr << result.errorText << "\n";
}

// The LDL is marked as belonging to this segment before the base update runs.
void LDLSegment::Update(const double& dt)
{
    LDL.m_currentSegment = this;
    Segment::Update(dt);
}

void LDLSegment::PreRender(Quorin::RenderManager& renderer, const double& t)
{
    // A segment that hides the LDL leaves the shared LDL unprepared for this frame.
    if (!m_hideLDL)
        LDL.PreRender(renderer, t);
}

void LDLSegment::Draw(Quorin::RenderManager& renderer, const double& t)
{
    // Drawing order: the segment's own layers, then the LDL, the clock and, last, any logo failure
    // window.
    Segment::Draw(renderer, t);
    if (!m_hideLDL)
        LDL.Draw(renderer, t);
    if (!m_hideClock)
        Clock.Draw(renderer, t);
    // The window needs the logo to be shown and an error to be recorded; only a failed non-preview
    // load records one.
    if (!m_hideLogo && !m_logoError.empty())
        DrawLogoFailureWindow(LogoPosition, m_logoError);
}

void LDLSegment::UpdateShared(const double& dt)
{
    // The shared clock and LDL advance only through segments that show them.
    Segment::UpdateShared(dt);
    if (!m_hideClock)
        Clock.Update(dt);
    if (!m_hideLDL)
        LDL.Update(dt);
}

void LDLSegment::CollectData(DataSetCollection& data)
{
    // Without a configuration nothing is requested.
    if (Config == nullptr)
        return;
    // Both cities' data sets are requested, whichever one is shown, so the backup is ready when
    // GetLDLCity falls back to it.
    for (CityCC* city : {&Config->m_ccPrimary, &Config->m_ccBackup})
    {
        data.insert(&city->m_precip);
        data.insert(&city->m_report);
    }
}

CityCC* LDLSegment::GetLDLCity()
{
    if (Config == nullptr)
        return nullptr;
    // The backup is returned even when it has no current data either.
    return Config->m_ccPrimary.m_report.HasCurrentData() ? &Config->m_ccPrimary : &Config->m_ccBackup;
}

void LDLSegment::SetFlavor(int layout, Flavor* flavor)
{
    CurrentFlavor = flavor;
    // The layout goes to the shared LDL, so it applies to every LDL segment.
    LDL.SetLayout(layout);
}

void LDLSegment::SetLDLBackgroundOnTop(bool onTop)
{
    // The background is taken out first, then put either at the end of the layer list or back in
    // its constructor slot after the bottom divider.
    RemoveLayer(&m_ldlBackground);
    if (onTop)
        AddLayerLast(&m_ldlBackground, BackgroundName);
    else
        AddLayerAfter(&m_dividerBottom, &m_ldlBackground, BackgroundName);
}

void LDLSegment::ReleaseStatics()
{
    // The clock is replaced by a default-constructed one, and the LDL gives up its resources.
    Clock = ::Clock();
    LDL.ReleaseResources();
}
