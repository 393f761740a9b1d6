// The engine's one shader program, and the program's own shader sources.
#pragma once

#include <cstdint>
#include <string>

namespace Quorin
{

// GLSL 150 sources with the inputs "vPos", "vColor", "vUV", the uniforms
// "pm" and "tSampler" and the output "color"; texels of alpha 0 are dropped.
extern const char* const DefaultVertexShaderSource;
extern const char* const DefaultFragmentShaderSource;

class GLSLProgram
{
public:
    GLSLProgram() = default;
    ~GLSLProgram();
    GLSLProgram(const GLSLProgram&) = delete;
    GLSLProgram& operator=(const GLSLProgram&) = delete;

    void CreateShaders(const std::string& vertexSource, const std::string& fragmentSource);
    void CompileShaderSource(const std::string& source, uint32_t shader);
    void AddAttribute(const std::string& name);
    void Link();
    int FindUniform(const std::string& name);
    void Use();
    void StopUsing();

    int m_attributeCount = 0;
    uint32_t m_program = 0;
    uint32_t m_vertexShader = 0;
    uint32_t m_fragmentShader = 0;
};

} // namespace Quorin
