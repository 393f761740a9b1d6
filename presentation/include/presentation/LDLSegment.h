// The segment of every screen that shows the lower display line: the strip
// at the bottom where the home city's observations are typed out and the ad
// crawl runs, the clock in the title area and an optional station logo in
// the upper left. The line and the clock are process-wide (LDLSegment::LDL,
// LDLSegment::Clock) so that they run on without a break from one screen to
// the next; each LDL screen adds the boxes around them, forwards ticks and
// frames to them, and decides which of them it shows.
#pragma once

#include <string>

#include <glm/vec2.hpp>

#include "engine/Drawable.h"
#include "presentation/Clock.h"
#include "presentation/LDL.h"
#include "presentation/Segment.h"

class CityCC;
class Flavor;

class LDLSegment : public Segment
{
public:
    // ---- process-wide, main thread only ----
    static ::Clock Clock;
    static ::LDL LDL;
    // The flavor being played; its played layout's time lists drive the
    // line and the crawl. Null until the application points it at its idle
    // flavor.
    static Flavor* CurrentFlavor;

    static constexpr glm::vec2 LogoPosition{44.0f, 25.0f};
    static constexpr unsigned LogoMaxWidth = 115;
    static constexpr unsigned LogoMaxHeight = 90;
    static constexpr RGBAColor BackgroundColor{35, 50, 112, 255};
    static constexpr glm::vec2 BackgroundPosition{0.0f, 403.0f};
    static constexpr glm::ivec2 BackgroundSize{640, 277};
    static constexpr RGBAColor DividerDark{20, 20, 20, 255};
    static constexpr RGBAColor DividerLight{175, 175, 175, 255};

    // The layers, after the banner: divider top, middle, bottom, background.
    LDLSegment(const std::string& title1, const std::string& title2);
    // The line forgets a segment that goes, so that it never moves the
    // layers of a destroyed screen (a bulletin scroll that was replaced).
    ~LDLSegment() override;

    // Segment::Init, the clock, the line (unless hidden) and the logo.
    void Init(Quorin::RenderManager& renderer, bool preview) override;
    // Makes this the line's current segment, then Segment::Update.
    void Update(const double& dt) override;
    // The line's texture, unless the line is hidden here.
    void PreRender(Quorin::RenderManager& renderer, const double& t) override;
    // Layers, then the line, the clock and the "Logo failed" window.
    void Draw(Quorin::RenderManager& renderer, const double& t) override;
    // Presentation time, then the clock and the line unless hidden here.
    void UpdateShared(const double& dt) override;
    // The observations and precipitation of both current-conditions cities.
    void CollectData(DataSetCollection& data) override;

    // The primary current-conditions city when its report has current data,
    // else the backup city; null without a locale.
    static CityCC* GetLDLCity();
    // The flavor and its layout (0-3) that the line plays next.
    static void SetFlavor(int layout, Flavor* flavor);
    // Moves the strip's background box over every layer (on top) or back
    // behind the screen's own layers, right after the bottom divider.
    void SetLDLBackgroundOnTop(bool onTop);
    // The clock made anew and the line's GPU resources released, while the
    // GL context still exists (application teardown).
    static void ReleaseStatics();

    Quorin::Box m_ldlBackground;
    Quorin::Box m_dividerTop;
    Quorin::Box m_dividerMiddle;
    Quorin::Box m_dividerBottom;
    bool m_hideLDL = false;
    bool m_hideClock = false;
    bool m_hideLogo = false;
    bool m_resetClockOnInit = true;
    Quorin::Background m_logo;
    std::string m_logoError;

private:
    void LoadLogo(bool preview);
};
