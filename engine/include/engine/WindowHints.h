// The window hints of the program's window and OpenGL context, in one place
// so that the window alone that the start-up benchmark measures against is
// made exactly as the program's own. Header only, on GLFW alone.
#pragma once

// The OpenGL declarations come from the loader (libepoxy), never from GLFW.
#ifndef GLFW_INCLUDE_NONE
#define GLFW_INCLUDE_NONE
#endif
#include <GLFW/glfw3.h>

namespace Quorin
{

// How the OpenGL context is made. EGL is tried first: Mesa makes an EGL
// context on X11 without GLX's scan of every framebuffer configuration,
// which costs 60 to 160 ms of a start (about 80 ms measured under Xvfb with
// llvmpipe). GLX is the fallback where EGL fails (no libEGL, a driver
// without EGL on X11).
enum class ContextApi
{
    Egl,
    Native, // GLX on X11
};

// Hidden, not resizable, an OpenGL 3.3 core context through api;
// autoIconify as the window's auto-iconify flag.
inline void SetProgramWindowHints(bool autoIconify, ContextApi api)
{
    glfwWindowHint(GLFW_CONTEXT_CREATION_API,
                   api == ContextApi::Egl ? GLFW_EGL_CONTEXT_API : GLFW_NATIVE_CONTEXT_API);
    glfwWindowHint(GLFW_AUTO_ICONIFY, autoIconify ? GLFW_TRUE : GLFW_FALSE);
    glfwWindowHint(GLFW_CONTEXT_VERSION_MAJOR, 3);
    glfwWindowHint(GLFW_CONTEXT_VERSION_MINOR, 3);
    glfwWindowHint(GLFW_OPENGL_PROFILE, GLFW_OPENGL_CORE_PROFILE);
    glfwWindowHint(GLFW_VISIBLE, GLFW_FALSE);
    glfwWindowHint(GLFW_RESIZABLE, GLFW_FALSE);
}

} // namespace Quorin
