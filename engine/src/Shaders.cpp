/*
 * Builds and runs one GLSL program from a vertex and a fragment source. Calls go in order:
 * CreateShaders, AddAttribute for each input, then Link; FindUniform and Use follow on the linked
 * program, and StopUsing unbinds any program. Compile and link failures log the driver's message,
 * delete the objects that failed and end in FatalError. The destructor deletes the program, the
 * only object kept after linking.
 */
#include "engine/Shaders.h"

#include <vector>

#include <epoxy/gl.h>

#include "engine/QuorinException.h"
#include "engine/Window.h"
#include "EngineLog.h"

namespace Quorin
{

GLSLProgram::~GLSLProgram()
{
    if (m_program != 0)
        glDeleteProgram(m_program);
}

void GLSLProgram::CreateShaders(const std::string& vertexSource, const std::string& fragmentSource)
{
    m_program = glCreateProgram();
    m_vertexShader = glCreateShader(GL_VERTEX_SHADER);
    if (m_vertexShader == 0)
        FatalError("Failed to create vertex shader!");
    m_fragmentShader = glCreateShader(GL_FRAGMENT_SHADER);
    if (m_fragmentShader == 0)
        FatalError("Failed to create fragment shader!");
    CompileShaderSource(vertexSource, m_vertexShader);
    CompileShaderSource(fragmentSource, m_fragmentShader);
}

void GLSLProgram::CompileShaderSource(const std::string& source, uint32_t shader)
{
    const char* text = source.c_str();
    glShaderSource(shader, 1, &text, nullptr);
    glCompileShader(shader);
    GLint status = GL_FALSE;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &status);
    if (status == GL_TRUE)
        return;

    GLint length = 0;
    glGetShaderiv(shader, GL_INFO_LOG_LENGTH, &length);
    // The buffer is one byte longer than the reported length and all zero, so the text is
    // terminated even when the driver reports no log.
    std::vector<char> log(static_cast<size_t>(length > 0 ? length : 0) + 1, '\0');
    glGetShaderInfoLog(shader, length, &length, log.data());
    // The failed shader is deleted and its member zeroed, so no later call reuses the id.
    glDeleteShader(shader);
    if (shader == m_vertexShader)
        m_vertexShader = 0;
    if (shader == m_fragmentShader)
        m_fragmentShader = 0;
    EngineLog("%s", log.data());
    FatalError("Shader id " + std::to_string(shader) + " failed to compile - " + log.data());
}

void GLSLProgram::AddAttribute(const std::string& name)
{
    // Locations follow the order of calls from 0; they take effect at Link, so every AddAttribute
    // must come before it.
    glBindAttribLocation(m_program, static_cast<GLuint>(m_attributeCount), name.c_str());
    ++m_attributeCount;
    CheckGLError("GLSLProgram::AddAttribute: " + name);
}

void GLSLProgram::Link()
{
    glAttachShader(m_program, m_vertexShader);
    glAttachShader(m_program, m_fragmentShader);
    glLinkProgram(m_program);
    GLint status = GL_FALSE;
    glGetProgramiv(m_program, GL_LINK_STATUS, &status);
    if (status != GL_TRUE)
    {
        GLint length = 0;
        glGetProgramiv(m_program, GL_INFO_LOG_LENGTH, &length);
        std::vector<char> log(static_cast<size_t>(length > 0 ? length : 0) + 1, '\0');
        glGetProgramInfoLog(m_program, length, &length, log.data());
        glDeleteProgram(m_program);
        glDeleteShader(m_vertexShader);
        glDeleteShader(m_fragmentShader);
        m_program = 0;
        m_vertexShader = 0;
        m_fragmentShader = 0;
        EngineLog("%s", log.data());
        FatalError(std::string("Shaders failed to link - ") + log.data());
    }
    // Once linked, the program keeps the compiled code, so the shaders are detached and deleted
    // and only m_program remains to free.
    glDetachShader(m_program, m_vertexShader);
    glDetachShader(m_program, m_fragmentShader);
    glDeleteShader(m_vertexShader);
    glDeleteShader(m_fragmentShader);
    m_vertexShader = 0;
    m_fragmentShader = 0;
}

int GLSLProgram::FindUniform(const std::string& name)
{
    const GLint location = glGetUniformLocation(m_program, name.c_str());
    // -1 means the program has no active uniform by that name, which includes one the compiler
    // dropped as unused.
    if (location == -1)
        FatalError("Uniform " + name + " was not found in shader!");
    return location;
}

void GLSLProgram::Use()
{
    glUseProgram(m_program);
    CheckGLError("GLSLProgram::Use");
}

void GLSLProgram::StopUsing()
{
    // Program 0 unbinds whatever program was in use.
    glUseProgram(0);
}

} // namespace Quorin
