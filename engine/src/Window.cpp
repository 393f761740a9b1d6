#include "engine/Window.h"

#include <cmath>
#include <string>

#include <epoxy/gl.h>
#include <GLFW/glfw3.h>
#include <glm/gtc/matrix_transform.hpp>

#include "EngineLog.h"
#include "WindowVisual.h"
#include "engine/WindowHints.h"
#include "foundation/Text.h"

namespace Quorin
{

namespace
{

// The error record: codes and "code: description" texts, growing together.
std::vector<int> g_errorCodes;
std::vector<std::string> g_errorTexts;
int g_glWorkDepth = 0;

// Window::StartLibrary has started the library, and no window has ended it
// since.
bool g_libraryStarted = false;

// The window title as last composed; each change replaces it.
std::string g_titleText;

constexpr int UnavailableApiVersion = 65543; // GLFW_VERSION_UNAVAILABLE

constexpr const char* VersionRequirement =
    "OpenGL 3.3 or later is required. Your video card does not support OpenGL 3.3. You will need to either "
    "update your video drivers, or use a different GPU to run this program.";

// Takes the errors recorded after the first `from` out of the record, as
// GetGlfwErrorText tells them; versionUnavailable is set when one of them
// is the refusal of the context's version.
std::string TakeErrorsAfter(size_t from, bool& versionUnavailable)
{
    std::string out;
    for (size_t i = from; i < g_errorCodes.size(); ++i)
    {
        out += std::to_string(g_errorCodes[i]) + ": " + g_errorTexts[i] + "\n";
        versionUnavailable = versionUnavailable || g_errorCodes[i] == UnavailableApiVersion;
    }
    g_errorCodes.resize(from);
    g_errorTexts.resize(from);
    return out;
}

} // namespace

// ---------------------------------------------------------------------------
// Error record

void GlfwErrorCallback(int code, const char* description)
{
    std::string text = std::to_string(code) + ": " + (description != nullptr ? description : "");
    if (GLWorkScope::Active())
    {
        g_errorCodes.push_back(code);
        g_errorTexts.push_back(std::move(text));
        return;
    }
    // Outside OpenGL work the error says nothing about the context (a paste
    // from an empty clipboard, a monitor query): note it and move on.
    EngineLog("GLFW error outside OpenGL work, ignored: %s", text.c_str());
}

std::string GetGlfwErrorText()
{
    std::string out;
    for (size_t i = 0; i < g_errorCodes.size(); ++i)
        out += std::to_string(g_errorCodes[i]) + ": " + g_errorTexts[i] + "\n";
    return out;
}

const std::vector<int>& GetGlfwErrorCodes()
{
    return g_errorCodes;
}

void ResetGlfwErrorRecord()
{
    g_errorCodes.clear();
    g_errorTexts.clear();
}

void CheckGLError(std::string_view label)
{
    if (!g_errorCodes.empty())
        FatalError("Fatal OpenGL error at " + std::string(label) + ":\n" + GetGlfwErrorText());
}

GLWorkScope::GLWorkScope()
{
    ++g_glWorkDepth;
}

GLWorkScope::~GLWorkScope()
{
    --g_glWorkDepth;
}

bool GLWorkScope::Active()
{
    return g_glWorkDepth > 0;
}

// ---------------------------------------------------------------------------
// Size agreement

SizeAgreement AgreeFramebufferSize(int wantedWidth, int wantedHeight,
                                   const std::function<void(int&, int&)>& getFramebuffer,
                                   const std::function<void(int, int)>& resize)
{
    SizeAgreement result;
    getFramebuffer(result.width, result.height);
    while (result.width != wantedWidth || result.height != wantedHeight)
    {
        if (result.resizes >= MaxSizeAgreementTries)
        {
            EngineLog("Window::Init: frame buffer size did not settle after %d resizes, using %dx%d",
                      result.resizes, result.width, result.height);
            result.settled = false;
            break;
        }
        // The window size that gives the granted framebuffer at the same
        // scale: the framebuffer size, give or take the truncation.
        const float fw = static_cast<float>(wantedWidth);
        const float fh = static_cast<float>(wantedHeight);
        const int nextWidth = static_cast<int>(fw / (fw / static_cast<float>(result.width)));
        const int nextHeight = static_cast<int>(fh / (fh / static_cast<float>(result.height)));
        if (nextWidth == wantedWidth && nextHeight == wantedHeight)
        {
            FatalError("Window creation failed: Frame buffer size could not be set to " +
                       std::to_string(wantedWidth) + "x" + std::to_string(wantedHeight) + "!");
        }
        resize(nextWidth, nextHeight);
        ++result.resizes;
        getFramebuffer(result.width, result.height);
        wantedWidth = nextWidth;
        wantedHeight = nextHeight;
    }
    return result;
}

// ---------------------------------------------------------------------------
// Window icon: a yellow sun over a blue sky with a white cloud in front.

std::vector<uint8_t> MakeWindowIcon(int side)
{
    std::vector<uint8_t> pixels(static_cast<size_t>(side) * side * 4);
    const float s = static_cast<float>(side);
    auto inEllipse = [](float x, float y, float cx, float cy, float rx, float ry) {
        const float dx = (x - cx) / rx;
        const float dy = (y - cy) / ry;
        return dx * dx + dy * dy <= 1.0f;
    };
    for (int y = 0; y < side; ++y)
    {
        for (int x = 0; x < side; ++x)
        {
            const float px = (x + 0.5f) / s;
            const float py = (y + 0.5f) / s;
            uint8_t r = static_cast<uint8_t>(20 + 30 * py);
            uint8_t g = static_cast<uint8_t>(60 + 70 * py);
            uint8_t b = static_cast<uint8_t>(150 + 80 * py);
            if (inEllipse(px, py, 0.40f, 0.38f, 0.26f, 0.26f))
            {
                r = 250;
                g = 200;
                b = 40;
            }
            if (inEllipse(px, py, 0.62f, 0.72f, 0.30f, 0.16f) ||
                inEllipse(px, py, 0.55f, 0.62f, 0.16f, 0.14f) ||
                inEllipse(px, py, 0.74f, 0.64f, 0.13f, 0.12f))
            {
                r = 235;
                g = 238;
                b = 242;
            }
            uint8_t* p = &pixels[(static_cast<size_t>(y) * side + x) * 4];
            p[0] = r;
            p[1] = g;
            p[2] = b;
            p[3] = 255;
        }
    }
    return pixels;
}

// ---------------------------------------------------------------------------
// Window

Window::~Window()
{
    EngineLog("Window dtor");
    if (m_handle != nullptr)
    {
        glfwDestroyWindow(m_handle);
        m_handle = nullptr;
    }
    EngineLog("glfwTerminate");
    glfwTerminate();
    g_libraryStarted = false;
    EngineLog("Window dtor end");
}

void Window::StartLibrary()
{
    if (g_libraryStarted)
        return;
    EngineLog("Attempting to Initialize GLFW...");
    // Registered before the library starts, and the start counted as OpenGL
    // work, so that a failure to start (no display, no GLX) says why.
    glfwSetErrorCallback(GlfwErrorCallback);
    bool started = false;
    {
        GLWorkScope work;
        started = glfwInit() == GLFW_TRUE;
    }
    if (!started)
        FatalError("Failed to initialize GLFW!\n" + GetGlfwErrorText());
    g_libraryStarted = true;
    EngineLog("GLFW initialized.");
}

void Window::Init(const std::string& title, int width, int height)
{
    StartLibrary();

    m_title = title;
    m_frameCount = 0;
    g_titleText = title;
    EngineLog("Initializing OpenGL...");

    // EGL first. Where it fails, the window library's report says nothing
    // about the context that is then made through GLX, so it is not kept in
    // the record; but where GLX fails too (a display without GLX), EGL's
    // reason may be the one that tells why (a driver below OpenGL 3.3), and
    // both are told.
    SetProgramWindowHints(m_autoIconify, ContextApi::Egl);
    bool versionUnavailable = false;
    std::string eglErrors;
    {
        GLWorkScope work;
        const size_t recorded = g_errorCodes.size();
        m_handle = glfwCreateWindow(width, height, title.c_str(), nullptr, nullptr);
        eglErrors = TakeErrorsAfter(recorded, versionUnavailable);
    }
    if (m_handle != nullptr && LeavesVisualAlphaUnwritten(m_handle))
    {
        // Mesa's EGL offers a 15- or 16-bit screen 8-bit colour on the
        // screen's 32-bit visual without alpha bits, and the window library
        // takes it for its colour; the native context has alpha there, which
        // the drawing keeps opaque. Where GLX fails, the EGL window stays.
        EngineLog("Window::Init: the EGL context leaves its visual's alpha unwritten; making the native one");
        SetProgramWindowHints(m_autoIconify, ContextApi::Native);
        GLFWwindow* native = nullptr;
        std::string nativeErrors;
        {
            GLWorkScope work;
            const size_t recorded = g_errorCodes.size();
            bool ignored = false;
            native = glfwCreateWindow(width, height, title.c_str(), nullptr, nullptr);
            nativeErrors = TakeErrorsAfter(recorded, ignored);
        }
        if (native != nullptr)
        {
            glfwDestroyWindow(m_handle);
            m_handle = native;
        }
        else
        {
            TrimRight(nativeErrors, "\n");
            EngineLog("Window::Init: no native context (%s); keeping the EGL one", nativeErrors.c_str());
        }
    }
    if (m_handle == nullptr)
    {
        std::string reasons = eglErrors;
        TrimRight(reasons, "\n");
        EngineLog("Window::Init: no EGL context (%s); making the native one", reasons.c_str());
        SetProgramWindowHints(m_autoIconify, ContextApi::Native);
        GLWorkScope work;
        m_handle = glfwCreateWindow(width, height, title.c_str(), nullptr, nullptr);
    }
    if (m_handle == nullptr)
    {
        for (int code : g_errorCodes)
            versionUnavailable = versionUnavailable || code == UnavailableApiVersion;
        // The requirement before the window library's codes, which say
        // little to a user who started the program from a terminal.
        FatalError("Could not create GLFW window!\n" +
                   (versionUnavailable ? std::string(VersionRequirement) + "\n" : std::string()) + eglErrors +
                   GetGlfwErrorText());
    }

    EngineLog("OpenGL initialized.");
    GLFWwindow* handle = m_handle;
    SizeAgreement agreed = AgreeFramebufferSize(
        width, height, [handle](int& w, int& h) { glfwGetFramebufferSize(handle, &w, &h); },
        [handle](int w, int h) { glfwSetWindowSize(handle, w, h); });
    m_width = agreed.width;
    m_height = agreed.height;

    glfwRestoreWindow(m_handle);

    std::vector<uint8_t> icon16 = MakeWindowIcon(16);
    std::vector<uint8_t> icon32 = MakeWindowIcon(32);
    std::vector<uint8_t> icon48 = MakeWindowIcon(48);
    GLFWimage icons[3] = {{16, 16, icon16.data()}, {32, 32, icon32.data()}, {48, 48, icon48.data()}};
    glfwSetWindowIcon(m_handle, 3, icons);

    EngineLog("Created window.");
    {
        GLWorkScope work;
        glfwMakeContextCurrent(m_handle);
        // libepoxy resolves the 3.3 core entry points on first use through
        // the current context.
        CheckGLError("glfwMakeContextCurrent");

        glClearColor(0.058f, 0.058f, 0.058f, 1.0f);
        glEnable(GL_BLEND);
        // Colour blends by the source's alpha; alpha composes "over", so a
        // target stays opaque wherever something opaque lies under a
        // translucent texel. A picture drawn into a texture and that texture
        // drawn over the window then give the window what drawing the picture
        // straight into it gives.
        glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    }

    EngineLog("*** OpenGL version: %s", reinterpret_cast<const char*>(glGetString(GL_VERSION)));
    EngineLog("*** GLSL version: %s",
              reinterpret_cast<const char*>(glGetString(GL_SHADING_LANGUAGE_VERSION)));
}

void Window::SwapBuffers()
{
    GLWorkScope work;
    glfwSwapBuffers(m_handle);
    ++m_frameCount;
}

void Window::SetVSync(bool on)
{
    GLWorkScope work;
    glfwSwapInterval(on ? 1 : 0);
}

void Window::SetFullscreen(bool fullscreen)
{
    if (m_handle != nullptr)
    {
        if (fullscreen)
            glfwSetWindowMonitor(m_handle, glfwGetPrimaryMonitor(), 0, 0, m_width, m_height,
                                 GLFW_DONT_CARE);
        else
            glfwSetWindowMonitor(m_handle, nullptr, 20, 20, m_width, m_height, GLFW_DONT_CARE);
    }
    ResetTitle();
}

void Window::SetTitleSuffix(const std::string& suffix)
{
    g_titleText = m_title + " " + suffix;
    if (m_handle != nullptr)
        glfwSetWindowTitle(m_handle, g_titleText.c_str());
}

void Window::ResetTitle()
{
    g_titleText = m_title;
    if (m_handle != nullptr)
        glfwSetWindowTitle(m_handle, g_titleText.c_str());
}

const std::string& Window::GetCurrentTitle() const
{
    return g_titleText;
}

// ---------------------------------------------------------------------------
// OrthoCamera

void OrthoCamera::Init(int width, int height)
{
    m_width = width;
    m_height = height;
    m_projection = glm::ortho(0.0f, static_cast<float>(width), 0.0f, static_cast<float>(height),
                              -1.0f, 1.0f);
    m_dirty = true;
}

void OrthoCamera::Resize(const glm::vec2& size)
{
    const int width = static_cast<int>(size.x);
    const int height = static_cast<int>(size.y);
    if (width == m_width && height == m_height)
        return;
    m_width = width;
    m_height = height;
    m_projection = glm::ortho(0.0f, size.x, 0.0f, size.y, -1.0f, 1.0f);
    m_dirty = true;
}

void OrthoCamera::Update(double /*dt*/)
{
    if (!m_dirty)
        return;
    glm::mat4 view = glm::translate(glm::mat4(1.0f), glm::vec3(-m_position.x, -m_position.y, 0.0f));
    view = glm::scale(view, glm::vec3(m_zoom, m_zoom, 1.0f));
    m_viewProjection = m_projection * view;
    m_dirty = false;
}

} // namespace Quorin
