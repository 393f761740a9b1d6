/*
 * Drives the renderer's frames. Init sets up the window, camera, shaders, sprite batch and one
 * framebuffer object. Each pass then runs Begin, draws into the current batch, and ends with End
 * or Discard. A pass into a texture runs BeginFrameBuffer instead, which binds the framebuffer to
 * the texture, sizes camera and batch to the rectangle and calls Begin; EndFrameBuffer or
 * DiscardFrameBuffer then puts binding, clear colour, camera and batch back to the window. While
 * m_shadersPending is set, compiling waits: the sources are kept and the first draw of a batch
 * compiles and binds them.
 */
#include "engine/RenderManager.h"

#include <string>

#include <epoxy/gl.h>
#include <GLFW/glfw3.h>
#include <glm/gtc/type_ptr.hpp>

#include "engine/FrameChange.h"
#include "engine/QuorinException.h"
#include "EngineLog.h"

namespace Quorin
{

// Checking for the window's current context keeps glDeleteFramebuffers from acting on another
// context, where the id would not name this object.
RenderManager::~RenderManager()
{
    // Members go in reverse order of declaration: the sprite batch, the
    // camera, the program, then the window (which ends the window library).
    // The framebuffer object needs the context, which still lives here.
    if (m_frameBuffer != 0 && m_window.m_handle != nullptr &&
        glfwGetCurrentContext() == m_window.m_handle)
    {
        glDeleteFramebuffers(1, &m_frameBuffer);
        m_frameBuffer = 0;
    }
}

void RenderManager::Init(const std::string& title, int width, int height,
                         const std::string& vertexSource, const std::string& fragmentSource,
                         uint32_t clearColor)
{
    EngineLog("Init rendermanager...");
    // Red is packed in the lowest byte and alpha in the highest: 0x80FF0000 gives r 0, g 0, b 255,
    // a 128.
    m_clearColor = RGBAColor(static_cast<uint8_t>(clearColor & 0xFF),
                             static_cast<uint8_t>((clearColor >> 8) & 0xFF),
                             static_cast<uint8_t>((clearColor >> 16) & 0xFF),
                             static_cast<uint8_t>((clearColor >> 24) & 0xFF));
    m_width = width;
    m_height = height;
    m_camera.Init(width, height);
    m_camera.Update();
    m_window.Init(title, width, height);
    // With compiling deferred, the sources are kept for MakeShaders, which runs at the first draw
    // after a Begin.
    if (m_shadersPending)
    {
        m_vertexSource = vertexSource;
        m_fragmentSource = fragmentSource;
    }
    else
    {
        InitShaders(vertexSource, fragmentSource);
    }
    glClearColor(m_clearColor.r / 255.0f, m_clearColor.g / 255.0f, m_clearColor.b / 255.0f,
                 m_clearColor.a / 255.0f);
    // SwitchToMainContext sets m_currentBatch, so it must run before the batch is initialised
    // through it.
    SwitchToMainContext();
    m_currentBatch->Init(width, height, 100);
    // BeginFrameBuffer refuses to run while this id is still zero.
    glGenFramebuffers(1, &m_frameBuffer);
    CheckGLError("RenderManager::Init gfb main");
}

void RenderManager::InitShaders(const std::string& vertexSource, const std::string& fragmentSource)
{
    // AddAttribute binds each name to the next location, so vPos, vColor and vUV get 0, 1 and 2;
    // the binding must come before Link to take effect.
    m_shaders.CreateShaders(vertexSource, fragmentSource);
    m_shaders.AddAttribute("vPos");
    m_shaders.AddAttribute("vColor");
    m_shaders.AddAttribute("vUV");
    m_shaders.Link();
    // A new program has its own uniform locations.
    m_samplerUniform = -1;
    m_projectionUniform = -1;
}

void RenderManager::MakeShaders()
{
    if (!m_shadersPending)
        return;
    // The flag is cleared first, so the compile runs at most once even when several passes
    // installed the hook.
    m_shadersPending = false;
    InitShaders(m_vertexSource, m_fragmentSource);
    m_vertexSource.clear();
    m_fragmentSource.clear();
}

void RenderManager::SwitchToMainContext()
{
    EngineLog("**** Switching to main context ****");
    {
        GLWorkScope work;
        glfwMakeContextCurrent(m_window.m_handle);
    }
    m_currentBatch = &m_spriteBatch;
    m_activeFrameBuffer = &m_frameBuffer;
    GLTexture::SetOwnerThread();
}

void RenderManager::ClearScreen()
{
    // Colour only: nothing tests depth, and under a software renderer every
    // buffer cleared is a pass over the whole frame.
    glClear(GL_COLOR_BUFFER_BIT);
    CheckGLError("RenderManager::ClearScreen c");
}

void RenderManager::Begin(const glm::vec4* viewport, SpriteBatch* batch, bool clear)
{
    if (clear)
        ClearScreen();
    // A batch passed in is used for this pass only; m_currentBatch stays as it was.
    SpriteBatch* beginning = batch != nullptr ? batch : m_currentBatch;
    if (viewport != nullptr)
    {
        // A given viewport is (x, y, width, height); the caller sizes camera and batch for it, as
        // BeginFrameBuffer does.
        glViewport(static_cast<GLint>(viewport->x), static_cast<GLint>(viewport->y),
                   static_cast<GLsizei>(viewport->z), static_cast<GLsizei>(viewport->w));
    }
    else
    {
        glViewport(0, 0, m_width, m_height);
        // The window may have changed its size since a pass into a texture
        // last set the camera and the batch back to it.
        m_camera.Resize(glm::vec2(static_cast<float>(m_width), static_cast<float>(m_height)));
        m_camera.Update();
        beginning->SetTargetSize(m_width, m_height);
    }
    CheckGLError("RenderManager::Begin vp");
    // With shaders still pending nothing is bound now: the hook below compiles and binds them when
    // the batch first draws, setting uniforms from the camera as it is then.
    if (!m_shadersPending)
        UseShaders();
    beginning->Begin(SpriteSortMode::None);
    if (m_shadersPending)
    {
        beginning->SetBeforeDraw([this] {
            MakeShaders();
            UseShaders();
        });
    }
}

void RenderManager::UseShaders()
{
    m_shaders.Use();
    // Looked up at the first pass (FindUniform never returns -1) and kept.
    if (m_samplerUniform < 0)
        m_samplerUniform = m_shaders.FindUniform("tSampler");
    // The sampler reads texture unit 0.
    glUniform1i(m_samplerUniform, 0);
    CheckGLError("RenderManager::Begin u1i");
    if (m_projectionUniform < 0)
        m_projectionUniform = m_shaders.FindUniform("pm");
    // The projection is uploaded at every pass, since the camera is resized between window passes
    // and texture passes.
    glUniformMatrix4fv(m_projectionUniform, 1, GL_FALSE, glm::value_ptr(m_camera.m_viewProjection));
    CheckGLError("RenderManager::Begin um4fv");
}

void RenderManager::End()
{
    // The batch is ended before it is rendered, and the program is unbound only after its draws.
    m_currentBatch->End();
    m_currentBatch->RenderBatches();
    m_shaders.StopUsing();
}

void RenderManager::Discard()
{
    // Discarding drops what the pass queued without drawing it.
    m_currentBatch->Discard();
    m_shaders.StopUsing();
}

void RenderManager::BeginFrameBuffer(const glm::vec4& rect, GLTexture& target, SpriteBatch* batch,
                                     const RGBAColor& clear)
{
    FrameChange::TexturesWritten();
    // The clear colour is the texture's until LeaveFrameBuffer restores the window's.
    glClearColor(clear.r / 255.0f, clear.g / 255.0f, clear.b / 255.0f, clear.a / 255.0f);
    CheckGLError("RenderManager::BeginFrameBuffer glcc");
    if (m_activeFrameBuffer == nullptr || *m_activeFrameBuffer == 0)
        FatalError("RenderManage::BeginFrameBuffer: There is no active framebuffer created!");
    glBindFramebuffer(GL_FRAMEBUFFER, *m_activeFrameBuffer);
    CheckGLError("RenderManager::BeginFrameBuffer bfb");
    // The target becomes colour attachment 0 and the only draw buffer, so the pass writes into it
    // alone.
    glFramebufferTexture2D(GL_DRAW_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, target.m_id, 0);
    CheckGLError("RenderManager::BeginFrameBuffer fbt2d");
    const GLenum drawBuffer = GL_COLOR_ATTACHMENT0;
    glDrawBuffers(1, &drawBuffer);
    CheckGLError("RenderManager::BeginFrameBuffer gdb");
    // An incomplete framebuffer stops the program through FatalError rather than letting the pass
    // draw nowhere.
    const GLenum status = glCheckFramebufferStatus(GL_FRAMEBUFFER);
    if (status != GL_FRAMEBUFFER_COMPLETE)
        FatalError("RenderManager::BeginFrameBuffer gdb: Frame buffer failed: " +
                   std::to_string(status));
    // rect.z and rect.w are the width and height of the target area; Begin gets the same rect as
    // viewport, so it skips its reset to the window size.
    m_camera.Resize(glm::vec2(rect.z, rect.w));
    m_camera.Update();
    m_currentBatch->SetTargetSize(static_cast<int>(rect.z), static_cast<int>(rect.w));
    Begin(&rect, batch);
}

void RenderManager::EndFrameBuffer(SpriteBatch* batch)
{
    // This ends the batch given to BeginFrameBuffer, if one was, since Begin started that batch
    // rather than m_currentBatch.
    SpriteBatch* ending = batch != nullptr ? batch : m_currentBatch;
    ending->End();
    ending->RenderBatches();
    LeaveFrameBuffer();
}

void RenderManager::DiscardFrameBuffer()
{
    m_currentBatch->Discard();
    LeaveFrameBuffer();
}

void RenderManager::LeaveFrameBuffer()
{
    // The texture is detached before the default framebuffer is rebound, so the framebuffer object
    // keeps no reference to it between passes.
    glFramebufferTexture2D(GL_DRAW_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, 0, 0);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    // This checks the default framebuffer, which is now bound.
    const GLenum status = glCheckFramebufferStatus(GL_FRAMEBUFFER);
    if (status != GL_FRAMEBUFFER_COMPLETE)
        FatalError("Frame buffer failed: " + std::to_string(status));
    m_shaders.StopUsing();
    glClearColor(m_clearColor.r / 255.0f, m_clearColor.g / 255.0f, m_clearColor.b / 255.0f,
                 m_clearColor.a / 255.0f);
    // Camera and batch go back to the window size for the passes after this one.
    m_camera.Resize(glm::vec2(static_cast<float>(m_width), static_cast<float>(m_height)));
    m_camera.Update();
    m_currentBatch->SetTargetSize(m_width, m_height);
}

} // namespace Quorin
