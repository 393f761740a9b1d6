// The window with its OpenGL 3.3 core context, the window-library error
// record, the GL check that turns recorded errors into fatal errors, and the
// 2D orthographic camera.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include <glm/mat4x4.hpp>
#include <glm/vec2.hpp>

#include "engine/QuorinException.h"

struct GLFWwindow;

namespace Quorin
{

// ---------------------------------------------------------------------------
// Window-library error record.
//
// Errors that the window library reports while the engine does OpenGL work
// (inside a GLWorkScope) are recorded for the rest of the run and make every
// later CheckGLError fatal. Errors reported outside OpenGL work (a paste from
// an empty clipboard, a monitor query, ...) are harmless to drawing: they are
// written to the log and not kept.

// Registered with the window library by Window::Init.
void GlfwErrorCallback(int code, const char* description);

// One line per recorded error, oldest first: code, ": ", the recorded text
// (itself "code: description"), "\n". Empty when nothing is recorded.
std::string GetGlfwErrorText();

// The codes of the recorded errors, oldest first.
const std::vector<int>& GetGlfwErrorCodes();

// Forgets every recorded error. The program never does this; tests do.
void ResetGlfwErrorRecord();

// When anything is recorded: FatalError("Fatal OpenGL error at " + label +
// ":\n" + GetGlfwErrorText()). Otherwise nothing. Called several times a
// frame, so a literal label costs no string.
void CheckGLError(std::string_view label);

// Marks the OpenGL work of the engine: window-library errors reported while
// at least one scope is alive are recorded (and so fatal at the next check).
class GLWorkScope
{
public:
    GLWorkScope();
    ~GLWorkScope();
    GLWorkScope(const GLWorkScope&) = delete;
    GLWorkScope& operator=(const GLWorkScope&) = delete;

    static bool Active();
};

// ---------------------------------------------------------------------------
// Size agreement between the requested window size and the framebuffer that
// the window system grants. Pure, so it can be run against a fake window.
struct SizeAgreement
{
    int width = 0;         // framebuffer size in use afterwards
    int height = 0;
    int resizes = 0;       // window resizes made
    bool settled = true;   // false when the tries ran out
};

// Most resizes that Window::Init makes while agreeing on a size.
constexpr int MaxSizeAgreementTries = 4;

// getFramebuffer(w, h) reads the framebuffer size; resize(w, h) resizes the
// window. Starts from the requested size; FatalError when the size cannot be
// changed at all, a log line and the size reached when it does not settle.
SizeAgreement AgreeFramebufferSize(int wantedWidth, int wantedHeight,
                                   const std::function<void(int&, int&)>& getFramebuffer,
                                   const std::function<void(int, int)>& resize);

// The program's window icon: a square RGBA picture (4 bytes a pixel) of the
// given side (16, 32 or 48 are used).
std::vector<uint8_t> MakeWindowIcon(int side);

// ---------------------------------------------------------------------------
class Window
{
public:
    Window() = default;
    ~Window();
    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;

    // Starts the window library; FatalError with its reasons when it cannot
    // (no display). Init does so first; a caller may do it earlier, before
    // it starts other work: the start loads and links the display's
    // libraries, which is slower beside busy threads. Once until the last
    // window is destroyed.
    static void StartLibrary();
    // Creates the hidden window and its context, makes it current, loads GL.
    // Where no context can be made, FatalError with the reasons of both ways
    // tried (EGL, then GLX), after the requirement of OpenGL 3.3 where one of
    // them refused the version. An EGL window that would leave the alpha of
    // its visual unwritten (src/WindowVisual.h) is made through GLX instead
    // where GLX can.
    void Init(const std::string& title, int width, int height);
    void SwapBuffers();
    void SetVSync(bool on);
    void SetFullscreen(bool fullscreen);
    void SetTitleSuffix(const std::string& suffix);
    void ResetTitle();

    // The title as last set through this class.
    const std::string& GetCurrentTitle() const;

    int m_width = 640;
    int m_height = 480;
    // Frames presented: counted wide, for a program that runs for months.
    uint64_t m_frameCount = 0;
    GLFWwindow* m_handle = nullptr;
    std::string m_title;
    bool m_autoIconify = false;
};

// ---------------------------------------------------------------------------
// Camera space runs from (0, 0) at the bottom left to (width, height) at the
// top right.
class OrthoCamera
{
public:
    void Init(int width, int height);
    void Resize(const glm::vec2& size);
    // Rebuilds the view-projection when dirty. dt is not used.
    void Update(double dt = 0.0);

    int m_width = 640;
    int m_height = 480;
    bool m_dirty = true;
    glm::vec2 m_position{0.0f, 0.0f};
    glm::mat4 m_viewProjection{1.0f};
    glm::mat4 m_projection{1.0f};
    float m_zoom = 1.0f;
};

} // namespace Quorin
