// Everything timed that the presentation shows: the clock, the crawls and
// every full-screen broadcast screen. The application calls the operations
// in a fixed order: Init once per showing, Update on every fixed tick of
// 1/32 s, and on every frame PreRender, RenderText and EndRenderText (passes
// into textures) before Draw inside the pass on the 640x480 frame target.
// Main thread only: it owns the OpenGL context that the passes need.
#pragma once

namespace Quorin
{
class RenderManager;
}

class GraphicalComponent
{
public:
    GraphicalComponent() = default;
    // Virtual, although every owner holds a shared pointer made for the
    // concrete type: a component deleted through its base is then still safe.
    virtual ~GraphicalComponent() = default;

    virtual void Init(Quorin::RenderManager& renderer, bool preview) = 0;
    // dt: seconds of this tick.
    virtual void Update(const double& dt) = 0;
    virtual void RenderText(Quorin::RenderManager& renderer);
    virtual void EndRenderText(Quorin::RenderManager& renderer);
    // t: the part of a tick not simulated yet (0 to 1/32 s), so that moving
    // things are drawn between two ticks.
    virtual void PreRender(Quorin::RenderManager& renderer, const double& t);
    virtual void Draw(Quorin::RenderManager& renderer, const double& t) = 0;

    // Seconds since the component was last initialised; Update advances it.
    double m_elapsed = 0.0;

protected:
    GraphicalComponent(const GraphicalComponent&) = default;
    GraphicalComponent& operator=(const GraphicalComponent&) = default;
};
