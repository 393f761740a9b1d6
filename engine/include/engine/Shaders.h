// The engine's one shader program, and the program's own shader sources.
#pragma once

#include <cstdint>
#include <string>

namespace Quorin
{

// GLSL 150 sources with the inputs "vPos", "vColor", "vUV", the uniforms
// "pm" and "tSampler" and the output "color"; texels of alpha 0 are dropped.
// In the header so that a program without the engine can compile them too.
inline constexpr const char* DefaultVertexShaderSource = R"(#version 150
in vec2 vPos;
in vec4 vColor;
in vec2 vUV;

out vec4 fColor;
out vec2 fUV;

uniform mat4 pm;

void main()
{
    gl_Position.xy = (pm * vec4(vPos.x, vPos.y, 0.0, 1.0)).xy;
    gl_Position.z = 0.0;
    gl_Position.w = 1.0;
    fColor = vColor;
    fUV = vUV;
}
)";

inline constexpr const char* DefaultFragmentShaderSource = R"(#version 150
in vec4 fColor;
in vec2 fPos;
in vec2 fUV;

out vec4 color;

uniform sampler2D tSampler;

void main()
{
    vec4 texel = texture(tSampler, fUV);
    if (texel.a > 0.0)
        color = fColor * texel;
    else
        discard;
}
)";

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
