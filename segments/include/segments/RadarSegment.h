// The two radar screens: a radar mosaic over the map of the United States on
// the whole 640x480 screen, without the lower display line. One class serves
// both, chosen by m_curRadar:
// - current radar: the newest composed frame, shown still;
// - local radar: a loop of the composed frames, animated in steps whose end
//   times come from the running flavor (FrameTimings, see RadarAnimation.h).
//
// The frames themselves (download, decoding, colours, composition over the
// map tiles, and where the echoes lie in the view) belong to the locale's two
// RadarData sets; this screen decides which frame shows when and draws it
// whole at (0, 0), so the echoes keep the place the radar feed gave them. It
// adds the banner, the optional radar logo from the profile (or the "Logo
// failed" window) and, when there is no usable radar data, the bare map with
// the notice that radar data is unavailable.
//
// Needs: Segment::Config (the radar data sets, the home city, the radar map
// offset) and Segment::Profile (the radar logo path); the archive's banners
// and notice; FrameTimings for a local radar outside preview.
// Does not: download or decode frames; compose them other than the newest in
// Init and one a frame after it (PreRender) until the loop is complete; draw
// titles or the lower display line.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <glm/vec2.hpp>

#include "engine/Drawable.h"
#include "presentation/Segment.h"
#include "segments/RadarAnimation.h"

class RadarData;

namespace Quorin
{
class GLTexture;
}

// The end times, in seconds from the start of the local radar segment, of its
// animation steps: the played layout's radar times, pointed at by the
// simulation driver. Null until then.
extern const std::vector<double>* FrameTimings;

class RadarSegment : public Segment
{
public:
    static constexpr double DefaultDuration = 16.0;
    static constexpr glm::vec2 CurrentLogoPosition{34.0f, 20.0f};
    static constexpr glm::vec2 LocalLogoPosition{57.0f, 25.0f};
    static constexpr glm::vec2 UnavailablePosition{136.0f, 138.0f};
    static constexpr glm::vec2 FramePosition{0.0f, 0.0f};
    static constexpr unsigned LogoMaxWidth = 115;
    static constexpr unsigned LogoMaxHeight = 85;

    // For a saved flavor being read: the flag and the duration come from the
    // archive, which then calls ResetState.
    RadarSegment();
    // Empty titles, 16 s, then ResetState.
    explicit RadarSegment(bool current);
    ~RadarSegment() override;

    // Takes the radar data set, composes its frames (outside preview),
    // chooses banner, logo and frames. Throws ZephraException for a local
    // radar outside preview while FrameTimings is null.
    void Init(Quorin::RenderManager& renderer, bool preview) override;
    // Segment::Update, then one step of the local loop.
    void Update(const double& dt) override;
    // Composes one more frame of the loop, while frames are missing.
    void PreRender(Quorin::RenderManager& renderer, const double& t) override;
    // The frame (looking ahead by t on a copy of the loop), the unavailable
    // notice, the layers and the "Logo failed" window.
    void Draw(Quorin::RenderManager& renderer, const double& t) override;
    // "Current Radar 9/92" or "Local Radar 9/92".
    std::string GetName() override;
    BulletinUnderlay GetBulletinUnderlay() override { return BulletinUnderlay::Radar; }
    // A new RadarSegment of the same kind.
    std::shared_ptr<Segment> CreateNewDerived() override;
    // The locale's current or local radar data set.
    void CollectData(DataSetCollection& data) override;

    // Clears the preview, unavailable and loop flags and the animation,
    // hides the gradient and the title box, and offers the current ("CR") or
    // local ("LR") radar narrations.
    void ResetState();
    // A looping local radar restarts after its last step and never narrates.
    void SetLoop(bool loop);

    bool m_logoErrorReported = false;
    bool m_radarPreview = false;
    bool m_initialisedForPreview = false;
    std::shared_ptr<RadarData> m_radar;
    Quorin::Background m_radarLogo;
    Quorin::Background m_unavailableLayer;
    RadarAnimation m_animation;
    RadarAnimation m_drawState;
    bool m_curRadar = false;
    bool m_unavailable = false;
    bool m_loop = false;
    std::vector<std::shared_ptr<Quorin::GLTexture>> m_frames;
    std::shared_ptr<Quorin::GLTexture> m_crFrame;
    glm::vec2 m_logoPosition = CurrentLogoPosition;
    std::string m_logoError;

private:
    void LoadLogo(bool preview);
    void ChooseFrames(Quorin::RenderManager& renderer);
    // Whether Update and Draw step through the loop's frames.
    bool Animates() const;
    void StepAnimation(RadarAnimation& state, double dt) const;
};
