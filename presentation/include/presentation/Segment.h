// A segment: one full-screen broadcast screen of the presentation library.
//
// The presentation library (presentation/) plays a broadcast as a sequence
// of segments that fill the 640x480 logical screen: a title area (gradient,
// dark title box, banner, two title lines in a bitmap font), an ordered list
// of named drawables ("layers"), an optional narration, and the bookkeeping
// of one showing. Concrete screens (segments/) derive from Segment, most of
// them through LDLSegment (the lower display line) and DataSegment.
//
// Needs: the engine (fonts, textures, sprite batch, sounds), the asset
// archive (pictures, fonts, narrations by name), the locale and the profile
// (reached through the statics below, which the application sets).
// Does not: choose which segments play (flavors and the simulation driver
// do), download anything (screens read their data sets once, in Init), or
// run on any thread but the one that owns the OpenGL context.
//
// Static text is drawn once per showing into one shared 640x480 texture
// (TextTexture) by the text pass, and every frame paints that texture as one
// quad; a screen whose text changes (a page turn) clears m_textDone to run
// the pass again.
#pragma once

#include <array>
#include <atomic>
#include <list>
#include <memory>
#include <string>
#include <vector>

#include <glm/vec2.hpp>
#include <glm/vec4.hpp>

#include "engine/Drawable.h"
#include "engine/GLTexture.h"
#include "foundation/Color.h"
#include "locations/City.h"
#include "presentation/GraphicalComponent.h"

class ConfigData;
class ProfileData;
class Song;
class Sound;
class SoundEngine;

namespace Quorin
{
class RenderManager;
class SpriteBatch;
class SpriteFont;
}

class Segment : public GraphicalComponent
{
public:
    using LayerList = std::list<Quorin::Drawable*>;
    using LayerPosition = LayerList::iterator;

    // ---- process-wide, main thread only ----
    // The locale and the profile; set by the application before any Init.
    static ConfigData* Config;
    static ProfileData* Profile;
    // The engine through which narration sounds are made.
    static SoundEngine* Audio;
    // The current playlist entry's song: its narration switch and volume.
    static Song* NarrationSettings;
    // Presentation time across all segments; the lower display line runs on it.
    static double GlobalTime;
    // The 640x480 texture that holds the static text of the segment shown.
    static Quorin::GLTexture TextTexture;
    // The part of TextTexture that the last text pass drew into (x, y,
    // width, height from the top left); the rest is transparent.
    static glm::vec4 TextCover;
    static constexpr RGBAColor TitleColor{205, 185, 0, 255};
    // Multiplied into every narration volume (the warning crawl lowers it).
    static float NarrationVolumeScale;
    // When false no narration starts (the vertical bulletin scroll clears it).
    // Atomic: a bulletin scroll built on the download thread reads it while
    // the main thread may write it.
    static std::atomic<bool> AllowNarration;
    // Letter spacings of the data screens' body text and of the bulletin scroll.
    static constexpr float DataTextSpacing = -0.582f;
    static constexpr float BulletinTextSpacing = -0.6f;

    // Colour of the dark title box.
    static constexpr RGBAColor TitleBoxColor{28, 10, 87, 255};
    // The plain shadow under body text.
    static constexpr RGBAColor ShadowColor{20, 20, 20, 255};

    Segment(const std::string& title1, const std::string& title2);
    ~Segment() override;
    // Layers point into the object: a segment is never copied whole. Clones
    // are CreateNewDerived followed by operator=.
    Segment(const Segment&) = delete;
    // Logs "&Segment::operator=" and copies the duration and the narration
    // id only; titles, layers, fonts and state stay.
    Segment& operator=(const Segment& other);

    // ---- the virtual interface, in the order the application relies on ----
    // Resets the showing, loads the title area's pictures and fonts and the
    // narration. Throws ZephraException without Config or Profile, and
    // SegmentException for a narration without a sound engine.
    void Init(Quorin::RenderManager& renderer, bool preview) override;
    // Advances the elapsed time, starts the narration when due, updates the layers.
    void Update(const double& dt) override;
    // The two title lines, unless hidden.
    void RenderText(Quorin::RenderManager& renderer) override;
    // Ends this showing's text pass.
    void EndRenderText(Quorin::RenderManager& renderer) override;
    // Every layer in list order into the current sprite batch.
    void Draw(Quorin::RenderManager& renderer, const double& t) override;
    // Advances the presentation time; LDL screens also run the line and clock.
    virtual void UpdateShared(const double& dt);
    // m_duration whatever the page count (-1 stands for the whole segment).
    virtual double GetDuration(int pages);
    virtual bool IsDone();
    virtual double GetOverrun();
    // Display name of the segment kind.
    virtual std::string GetName() = 0;
    // A new default-constructed segment of the same concrete type.
    virtual std::shared_ptr<Segment> CreateNewDerived() = 0;
    // Inserts every data set that the screen will read.
    virtual void CollectData(DataSetCollection& data) = 0;
    // Seconds from Init until the showing ends (IsDone): what a narration
    // must fit into. A paged screen counts all its pages.
    virtual double GetShowingDuration();

    // How a vertical bulletin scroll that begins over this screen opens: the
    // radar screens and a travel forecast showing its rows have intros of
    // their own.
    enum class BulletinUnderlay
    {
        Plain,
        Radar,
        TravelRows,
    };
    virtual BulletinUnderlay GetBulletinUnderlay();
    // Stops the screen's own motion under a bulletin scroll (the travel
    // forecast's rows); nothing for other screens.
    virtual void HoldForBulletin(bool hold);

    // ---- layers ----
    // Every add writes the name into the drawable (also when it is already
    // in the list, which is then left as it is); a null drawable throws
    // std::invalid_argument. At, Before and After return the new entry, or
    // the end of the list when the drawable was there already.
    void AddLayerFirst(Quorin::Drawable* item, const std::string& name);
    void AddLayerLast(Quorin::Drawable* item, const std::string& name);
    LayerPosition AddLayerAt(Quorin::Drawable* item, const std::string& name, LayerPosition position);
    // Before the first entry that is what; at the back when what is absent.
    LayerPosition AddLayerBefore(Quorin::Drawable* what, Quorin::Drawable* item, const std::string& name);
    // After the first entry that is what; at the back when what is absent.
    LayerPosition AddLayerAfter(Quorin::Drawable* what, Quorin::Drawable* item, const std::string& name);
    // Every entry that is item; an absent item is ignored.
    void RemoveLayer(Quorin::Drawable* item);
    LayerList& GetLayers() { return m_layers; }

    // ---- text pass ----
    // Draws one string into TextTexture during this showing's text pass,
    // beginning the pass (which clears the texture) at the first string.
    // Nothing when hidden or when the pass of this showing has ended.
    void DrawText(const std::string& text, Quorin::SpriteFont& font, Quorin::RenderManager& renderer,
                  const glm::vec2& position, const float& spacing, const RGBAColor& color,
                  bool titleShadow);
    // Deletes the GPU texture of TextTexture (application teardown).
    static void DeleteTextTexture();
    // Paints TextTexture at the origin, only over TextCover: the rest is
    // transparent and would cost a full screen of fragments for nothing.
    static void DrawTextTexture(Quorin::SpriteBatch& batch);

    // ---- still layers ----
    // Before the frame's pass begins: when the layers at the front of the
    // list are still (Drawable::IsStill) and make the same quads as in the
    // frame before, they are drawn once into StillLayers, and this frame's
    // Draw paints that one texture in their place (again in later frames,
    // until their quads change or the segment is initialised again).
    // Nothing is drawn for layers that change from frame to frame.
    void PreRenderStillLayers(Quorin::RenderManager& renderer);
    // The 640x480 texture that holds the front still layers of the segment
    // shown (when any).
    static Quorin::GLTexture StillLayers;
    // Deletes the GPU texture of StillLayers (application teardown).
    static void DeleteStillLayers();

    // ---- narration ----
    // Offers the empty id and every catalogue id of the kind code ("CC", "LF", ...).
    void AddNarrationChoices(const std::string& kindCode);
    void StopNarration();
    // Stores the scale and applies it to a loaded narration.
    void SetNarrationVolume(float scale);

    double m_duration = 10.0;
    std::vector<std::string> m_narrationChoices;
    std::string m_narration;
    std::array<std::string, 2> m_title;
    std::array<glm::vec2, 2> m_titlePos{glm::vec2(168.0f, 23.0f), glm::vec2(168.0f, 50.0f)};
    std::shared_ptr<Quorin::SpriteFont> m_font;
    std::array<std::shared_ptr<Quorin::SpriteFont>, 2> m_titleFont;
    Quorin::Background m_banner;
    Quorin::Background m_gradient;
    Quorin::Box m_titleBox;
    std::string m_fontName = "tarnixp";
    std::array<std::string, 2> m_titleFontName{"tarnixp", "tarnixp"};
    std::array<float, 2> m_titleSpacing{0.0f, 0.0f};
    bool m_titleShadow = true;
    bool m_singleTitleFont = true;
    bool m_noNarration = false;
    std::array<RGBAColor, 2> m_titleColor;
    bool m_textDone = false;
    bool m_textBegun = false;
    bool m_hidden = false;
    std::string m_bannerTexture = "Layers/banner";
    std::unique_ptr<Sound> m_narrationSound;
    bool m_narrationStarted = false;
    LayerList m_layers;

private:
    // Paints StillLayers for the first count layers when it holds this
    // segment's; false when it does not.
    bool DrawStillLayers(Quorin::SpriteBatch& batch) const;
    // Forgets StillLayers' content when it is this segment's.
    void ForgetStillLayers() const;

    // Layers at the front that the next Draw paints from StillLayers.
    size_t m_stillLayerCount = 0;
    // The narration start rule, checked after each Update's time step.
    void StartNarrationIfDue();
    static void CheckLayerItem(const Quorin::Drawable* item, const char* operation);
    // AddLayerBefore and AddLayerAfter.
    LayerPosition AddLayerNear(Quorin::Drawable* what, Quorin::Drawable* item, const std::string& name, bool after,
                               const char* operation);
};

// A line of text with its own place, colour and spacing (the extended
// forecast's boxes).
struct TextLine
{
    std::string text;
    glm::vec2 position{0.0f, 0.0f};
    RGBAColor color;
    float spacing = 0.0f;

    // At offset + position, plain shadow in (20,20,20,255).
    void Draw(Quorin::SpriteBatch& batch, Quorin::SpriteFont& font, const glm::vec2& offset) const;
};
