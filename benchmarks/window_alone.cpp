// The bare window of the program in a fresh process, as the yardstick of the
// program's start: GLFW and the OpenGL loader only (none of the program's
// other libraries is mapped), the program's window hints and context, shown
// as the program shows it, one cleared frame presented. Prints the
// milliseconds from the moment given as its last argument (the parent's
// CLOCK_MONOTONIC in milliseconds when it started this process) to the
// presented frame, and exits 0; on failure prints the reason to the error
// stream and exits 1.
//
// With "--draw" before the moment, the frame is the least that a first
// frame of the program that draws costs the OpenGL driver: the program's
// shaders compiled and linked, one picture the size of a row of the intro's
// frames uploaded, and one quad of it drawn over the cleared window.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include <time.h>

#include <epoxy/gl.h>

#include "engine/Shaders.h"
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

GLuint CompiledShader(GLenum kind, const char* source)
{
    const GLuint shader = glCreateShader(kind);
    glShaderSource(shader, 1, &source, nullptr);
    glCompileShader(shader);
    return shader;
}

// The program's shaders and one textured quad: false when the shaders do not
// link.
bool DrawOneQuad()
{
    const GLuint program = glCreateProgram();
    const GLuint vertex = CompiledShader(GL_VERTEX_SHADER, Quorin::DefaultVertexShaderSource);
    const GLuint fragment = CompiledShader(GL_FRAGMENT_SHADER, Quorin::DefaultFragmentShaderSource);
    glAttachShader(program, vertex);
    glAttachShader(program, fragment);
    glBindAttribLocation(program, 0, "vPos");
    glBindAttribLocation(program, 1, "vColor");
    glBindAttribLocation(program, 2, "vUV");
    glLinkProgram(program);
    GLint linked = GL_FALSE;
    glGetProgramiv(program, GL_LINK_STATUS, &linked);
    if (linked != GL_TRUE)
    {
        std::fprintf(stderr, "the program's shaders do not link\n");
        return false;
    }
    glUseProgram(program);
    // A row of the intro's frames: five frames of 350 x 420, half opaque.
    constexpr int Width = 1750;
    constexpr int Height = 420;
    std::vector<unsigned char> pixels(static_cast<size_t>(Width) * Height * 4);
    for (size_t i = 0; i < pixels.size(); i += 4)
        std::memset(&pixels[i], (i / 4) % 2 == 0 ? 0xFF : 0x00, 4);
    GLuint texture = 0;
    glGenTextures(1, &texture);
    glBindTexture(GL_TEXTURE_2D, texture);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, Width, Height, 0, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    // Two triangles over the middle of the window: position, colour, texel.
    const float vertices[] = {
        -0.5f, -0.5f, 1, 1, 1, 1, 0, 0, 0.5f, -0.5f, 1, 1, 1, 1, 0.2f, 0, 0.5f, 0.5f, 1, 1, 1, 1, 0.2f, 1,
        -0.5f, -0.5f, 1, 1, 1, 1, 0, 0, 0.5f, 0.5f, 1, 1, 1, 1, 0.2f, 1, -0.5f, 0.5f, 1, 1, 1, 1, 0, 1,
    };
    GLuint arrays = 0;
    GLuint buffer = 0;
    glGenVertexArrays(1, &arrays);
    glBindVertexArray(arrays);
    glGenBuffers(1, &buffer);
    glBindBuffer(GL_ARRAY_BUFFER, buffer);
    glBufferData(GL_ARRAY_BUFFER, sizeof vertices, vertices, GL_STATIC_DRAW);
    constexpr GLsizei Stride = 8 * sizeof(float);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, Stride, nullptr);
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 4, GL_FLOAT, GL_FALSE, Stride, reinterpret_cast<void*>(2 * sizeof(float)));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, Stride, reinterpret_cast<void*>(6 * sizeof(float)));
    const float identity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    glUniformMatrix4fv(glGetUniformLocation(program, "pm"), 1, GL_FALSE, identity);
    glUniform1i(glGetUniformLocation(program, "tSampler"), 0);
    glDrawArrays(GL_TRIANGLES, 0, 6);
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    const bool draw = argc == 3 && std::strcmp(argv[1], "--draw") == 0;
    if (argc != 2 && !draw)
    {
        std::fprintf(stderr, "usage: %s [--draw] <parent's start in monotonic ms>\n", argv[0]);
        return 2;
    }
    const double startedMs = std::strtod(argv[argc - 1], nullptr);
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
    if (draw && !DrawOneQuad())
    {
        glfwTerminate();
        return 1;
    }
    glfwSwapBuffers(window);
    std::printf("%f\n", MonotonicMs() - startedMs);
    std::fflush(stdout);
    glfwDestroyWindow(window);
    glfwTerminate();
    return 0;
}
