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

// Hidden, not resizable, an OpenGL 3.3 core context; autoIconify as the
// window's auto-iconify flag.
inline void SetProgramWindowHints(bool autoIconify)
{
    glfwWindowHint(GLFW_AUTO_ICONIFY, autoIconify ? GLFW_TRUE : GLFW_FALSE);
    glfwWindowHint(GLFW_CONTEXT_VERSION_MAJOR, 3);
    glfwWindowHint(GLFW_CONTEXT_VERSION_MINOR, 3);
    glfwWindowHint(GLFW_OPENGL_PROFILE, GLFW_OPENGL_CORE_PROFILE);
    glfwWindowHint(GLFW_VISIBLE, GLFW_FALSE);
    glfwWindowHint(GLFW_RESIZABLE, GLFW_FALSE);
}

} // namespace Quorin
