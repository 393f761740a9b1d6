// Test helper: a frame of Dear ImGui around a call, for the small windows
// that screens open over the broadcast ("Logo failed"), and the check of that
// window. Tests that include it link Dear ImGui.
#pragma once

#include <gtest/gtest.h>
#include <glm/vec2.hpp>
#include <imgui.h>
#include <imgui_internal.h>

namespace PresentationTest
{

// A GUI context of the screen's size for one frame around body.
template <class Body>
void InGuiFrame(Body body)
{
    ImGui::CreateContext();
    ImGuiIO& io = ImGui::GetIO();
    io.DisplaySize = ImVec2(640.0f, 480.0f);
    io.IniFilename = nullptr;
    unsigned char* fontPixels = nullptr;
    int fontWidth = 0;
    int fontHeight = 0;
    io.Fonts->GetTexDataAsRGBA32(&fontPixels, &fontWidth, &fontHeight);
    ImGui::NewFrame();
    body();
    ImGui::EndFrame();
    ImGui::DestroyContext();
}

// Inside InGuiFrame, after the frame was drawn: the "Logo failed" window at
// the logo's place, 115 x 85, fixed and not remembered.
inline void ExpectLogoFailureWindow(const glm::vec2& at)
{
    const ImGuiWindow* window = ImGui::FindWindowByName("Logo failed");
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->Pos.x, at.x);
    EXPECT_EQ(window->Pos.y, at.y);
    EXPECT_EQ(window->Size.x, 115.0f);
    EXPECT_EQ(window->Size.y, 85.0f);
    EXPECT_TRUE(window->Flags & ImGuiWindowFlags_NoMove);
    EXPECT_TRUE(window->Flags & ImGuiWindowFlags_NoResize);
    EXPECT_TRUE(window->Flags & ImGuiWindowFlags_NoCollapse);
    EXPECT_TRUE(window->Flags & ImGuiWindowFlags_NoSavedSettings);
}

} // namespace PresentationTest
