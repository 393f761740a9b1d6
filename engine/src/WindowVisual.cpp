#include "WindowVisual.h"

#include <bit>

// Before GLFW's native header, which would include EGL's own.
#include <epoxy/egl.h>
#define GLFW_INCLUDE_NONE
#include <GLFW/glfw3.h>
#define GLFW_EXPOSE_NATIVE_X11
#define GLFW_EXPOSE_NATIVE_EGL
#include <GLFW/glfw3native.h>

namespace Quorin
{

bool LeavesVisualAlphaUnwritten(GLFWwindow* window)
{
    Display* display = glfwGetX11Display();
    const ::Window native = glfwGetX11Window(window);
    XWindowAttributes attributes;
    if (display == nullptr || native == 0 || XGetWindowAttributes(display, native, &attributes) == 0 ||
        attributes.visual == nullptr)
        return false;
    // The bits of a pixel that no colour mask takes are its alpha, as the
    // X server's picture formats (and so compositing managers) read them.
    const unsigned long colourMask =
        attributes.visual->red_mask | attributes.visual->green_mask | attributes.visual->blue_mask;
    if (attributes.depth <= std::popcount(colourMask))
        return false;

    const EGLDisplay eglDisplay = glfwGetEGLDisplay();
    const EGLSurface surface = glfwGetEGLSurface(window);
    EGLint id = 0;
    if (eglDisplay == EGL_NO_DISPLAY || surface == EGL_NO_SURFACE ||
        eglQuerySurface(eglDisplay, surface, EGL_CONFIG_ID, &id) != EGL_TRUE)
        return false;
    const EGLint wanted[] = {EGL_CONFIG_ID, id, EGL_NONE};
    EGLConfig config = nullptr;
    EGLint count = 0;
    EGLint alphaBits = 0;
    if (eglChooseConfig(eglDisplay, wanted, &config, 1, &count) != EGL_TRUE || count < 1 ||
        eglGetConfigAttrib(eglDisplay, config, EGL_ALPHA_SIZE, &alphaBits) != EGL_TRUE)
        return false;
    return alphaBits == 0;
}

} // namespace Quorin
