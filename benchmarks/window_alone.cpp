// The bare window of the program in a fresh process, as the yardstick of the
// program's start: GLFW and the OpenGL loader only (none of the program's
// other libraries is mapped), the program's window hints and context, shown
// as the program shows it, one cleared frame presented. Prints the
// milliseconds from the moment given as its only argument (the parent's
// CLOCK_MONOTONIC in milliseconds when it started this process) to the
// presented frame, and exits 0; on failure prints the reason to the error
// stream and exits 1.
#include <cstdio>
#include <cstdlib>

#include <time.h>

#include <epoxy/gl.h>

#include "engine/WindowHints.h"

namespace
{

double MonotonicMs()
{
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<double>(now.tv_sec) * 1000.0 + static_cast<double>(now.tv_nsec) * 1e-6;
}

void ReportError(int code, const char* description)
{
    std::fprintf(stderr, "GLFW error %d: %s\n", code, description != nullptr ? description : "");
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2)
    {
        std::fprintf(stderr, "usage: %s <parent's start in monotonic ms>\n", argv[0]);
        return 2;
    }
    const double startedMs = std::strtod(argv[1], nullptr);
    glfwSetErrorCallback(ReportError);
    if (glfwInit() != GLFW_TRUE)
        return 1;
    // As Window::Init makes it: EGL, else the native context.
    Quorin::SetProgramWindowHints(false, Quorin::ContextApi::Egl);
    GLFWwindow* window = glfwCreateWindow(640, 480, "Zephra", nullptr, nullptr);
    if (window == nullptr)
    {
        Quorin::SetProgramWindowHints(false, Quorin::ContextApi::Native);
        window = glfwCreateWindow(640, 480, "Zephra", nullptr, nullptr);
    }
    if (window == nullptr)
    {
        glfwTerminate();
        return 1;
    }
    glfwRestoreWindow(window);
    glfwMakeContextCurrent(window);
    glClearColor(1.0f, 1.0f, 1.0f, 1.0f);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glfwShowWindow(window);
    glfwFocusWindow(window);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glfwSwapBuffers(window);
    std::printf("%f\n", MonotonicMs() - startedMs);
    std::fflush(stdout);
    glfwDestroyWindow(window);
    glfwTerminate();
    return 0;
}
