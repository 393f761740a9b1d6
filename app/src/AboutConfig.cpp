// The "About the simulator/Credits" section: the program's version, its
// credits, and the licences of the libraries it is built with.
#include "app/Simulator.h"

#include <array>
#include <cstdint>
#include <memory>

#include <imgui.h>

#include "app/GuiWidgets.h"
#include "app/ProgramVersion.h"
#include "engine/GLTexture.h"

namespace
{

// Left margin of the section's text, put on at the start and taken off before the Licenses window.
constexpr float SectionIndent = 24.0f;
// The popup is opened and begun under this one title, and the two calls find the same popup only
// while they use the same string.
constexpr const char* SupportersTitle = "Past supporters";
constexpr const char* LicencesTitle = "Licenses";
// Gold for names and headings, grey for the lines beside or beneath them; the rows of the Licenses
// window use both as well.
const ImVec4 CreditHighlight{1.0f, 0.8f, 0.2f, 1.0f};
const ImVec4 CreditDim{0.7f, 0.7f, 0.7f, 1.0f};
const ImVec4 WordmarkCard{1.0f, 1.0f, 1.0f, 1.0f};
constexpr float WordmarkCardRounding = 4.0f;
// Made for the full intro screen; a little smaller here, where they are
// credits among the text.
constexpr float WordmarkScale = 0.75f;

// One row of the Licenses window: the library in gold, what it does here in grey brackets beside
// it, then its licence wrapped on the lines below.
struct LibraryLicence
{
    const char* library;
    const char* use;
    const char* licence;
};

// The libraries the program links, each with what it does here and the
// licence it is used under.
constexpr std::array<LibraryLicence, 16> Licences{{
    {"GLFW 3", "window, context and input", "zlib/libpng License. Copyright (c) Marcus Geelnard, Camilla Loewy."},
    {"libepoxy", "OpenGL function loading", "MIT License. Copyright (c) Intel Corporation and contributors."},
    {"Dear ImGui 1.86", "configuration window", "MIT License. Copyright (c) Omar Cornut."},
    {"OpenGL Mathematics (GLM)", "vector and matrix maths", "MIT License (The Happy Bunny License alternative). "
                                                            "Copyright (c) G-Truc Creation."},
    {"libcurl", "weather downloads", "curl License (MIT/X derivative). Copyright (c) Daniel Stenberg and "
                                     "contributors."},
    {"RE2", "text patterns", "BSD 3-Clause License. Copyright (c) The RE2 Authors."},
    {"Crypto++", "keyed digests of the settings files", "Boost Software License 1.0 (compilation). Copyright (c) "
                                                         "Wei Dai and contributors."},
    {"cereal", "settings file archives", "BSD 3-Clause License. Copyright (c) Randolph Voorhies, Shane Grant."},
    {"date", "calendar and time zones", "MIT License. Copyright (c) Howard Hinnant and contributors."},
    {"GIFLIB", "radar pictures", "MIT License. Copyright (c) Eric S. Raymond and contributors."},
    {"LodePNG", "PNG pictures", "zlib License. Copyright (c) Lode Vandevenne."},
    {"SDL2", "sound output (our sound layer)", "zlib License. Copyright (c) Sam Lantinga."},
    {"libsndfile", "sound files (our sound layer)", "GNU Lesser General Public License 2.1. Copyright (c) Erik de "
                                                    "Castro Lopo and contributors."},
    {"libopenmpt", "tracker music (our sound layer)", "BSD 3-Clause License. Copyright (c) OpenMPT Project "
                                                      "Developers and Contributors."},
    {"FluidSynth", "MIDI music (our sound layer)", "GNU Lesser General Public License 2.1. Copyright (c) Peter "
                                                   "Hanappe and others."},
    {"FFmpeg (libavformat, libavcodec)", "compressed audio (our sound layer)",
     "GNU Lesser General Public License 2.1 or later. Copyright (c) the FFmpeg developers."},
}};

constexpr std::array<const char*, 4> Supporters{{
    "Everyone who sent in a forecast office's quirks so that the screens read right.",
    "The testers who kept the program running through the storm seasons.",
    "The people who recorded and checked the narration.",
    "Every viewer who wrote in about a city that was missing.",
}};

// The library wordmarks are made for the intro, which shows them on white:
// dark text on a clear background, next to invisible on this window's dark
// grey. Here each stands on a white card of its own size, as in the intro.
void Wordmark(const std::shared_ptr<Quorin::GLTexture>& picture)
{
    // With no texture there is no card and no image: nothing is drawn and the cursor does not
    // move.
    if (picture == nullptr)
        return;
    // The card takes the cursor's screen position before ImGui::Image moves the cursor, so card
    // and picture share their top-left corner.
    const ImVec2 at = ImGui::GetCursorScreenPos();
    // Drawn at three quarters of the texture's pixel size, so a 200 by 80 texture becomes a 150 by
    // 60 card and picture.
    const ImVec2 size(static_cast<float>(picture->m_width) * WordmarkScale,
                      static_cast<float>(picture->m_height) * WordmarkScale);
    // Filled into the window's draw list before the image is added, so the card lies beneath the
    // picture.
    ImGui::GetWindowDrawList()->AddRectFilled(at, ImVec2(at.x + size.x, at.y + size.y),
                                              ImGui::GetColorU32(WordmarkCard), WordmarkCardRounding);
    // The v coordinates run from 1 at the top to 0 at the bottom, so the texture is shown flipped
    // vertically against ImGui's usual 0-to-1 mapping.
    ImGui::Image(reinterpret_cast<ImTextureID>(picture->GetHandle()), size, ImVec2(0.0f, 1.0f),
                 ImVec2(1.0f, 0.0f));
}

} // namespace

// Draws the whole section on each call. Once opened, the Licenses window is drawn as a window of
// its own that covers the render area.
void Simulator::AboutConfig()
{
    // Static so the Licenses window stays open from frame to frame: the button sets it, and the
    // window's close button clears it through Begin.
    static bool licencesOpen = false;

    GuiPicture(m_textures.information);
    ImGui::SameLine();
    // The header stays open: it has no collapse arrow.
    ImGui::CollapsingHeader("About the simulator/Credits", ImGuiTreeNodeFlags_Leaf);
    ImGui::Indent(SectionIndent);
    ImGui::Text("Version %s (%x)%s", GetVersionString().c_str(), GetVersion(), "");
    ImGui::TextWrapped("Zephra recreates the local weather display of a cable channel as it looked in the early "
                       "nineties: every picture, font, sound and voice in it is our own.");
    ImGui::TextColored(CreditHighlight, "Programming, pictures and fonts:");
    ImGui::SameLine();
    ImGui::Text("the Zephra developers");
    ImGui::TextColored(CreditHighlight, "Weather data:");
    ImGui::SameLine();
    ImGui::Text("the National Weather Service and its forecast offices");
    ImGui::TextColored(CreditDim, "Sound, pictures and windows through the libraries listed under Licenses.");
    // Two wordmarks a line: four side by side pass the narrowest window.
    Wordmark(m_textures.logoFmod);
    // SameLine keeps the second wordmark of each pair beside the first; without it, the next
    // wordmark starts a new line.
    ImGui::SameLine();
    Wordmark(m_textures.logoOpenGL);
    Wordmark(m_textures.logoCurl);
    ImGui::SameLine();
    Wordmark(m_textures.logoCpp);

    // The supporters popup is modal and opened by name, while the licences use a plain flag
    // because their window is not a popup.
    if (ImGui::Button("Past supporters..."))
        ImGui::OpenPopup(SupportersTitle);
    ImGui::SameLine();
    if (ImGui::Button("Licenses..."))
        licencesOpen = true;

    // Applies to the supporters modal begun next: half the render width and height, set again on
    // every frame.
    ImGui::SetNextWindowSize(ImVec2(m_renderWidth * 0.5f, m_renderHeight * 0.5f), ImGuiCond_Always);
    // True on each frame so the modal shows a close button; ImGui clears it and closes the popup
    // when that button is pressed.
    bool supportersOpen = true;
    if (ImGui::BeginPopupModal(SupportersTitle, &supportersOpen, ImGuiWindowFlags_NoMove | ImGuiWindowFlags_NoResize))
    {
        for (const char* line : Supporters)
            ImGui::TextWrapped("%s", line);
        ImGui::EndPopup();
    }
    // Matches the Indent above; the Licenses window below is a separate window and is not
    // indented.
    ImGui::Unindent(SectionIndent);

    if (licencesOpen)
    {
        // Pinned to the top-left corner and sized to the whole render area on every frame, and its
        // flags stop it being moved, resized or collapsed.
        ImGui::SetNextWindowPos(ImVec2(0.0f, 0.0f), ImGuiCond_Always);
        ImGui::SetNextWindowSize(ImVec2(static_cast<float>(m_renderWidth), static_cast<float>(m_renderHeight)),
                                 ImGuiCond_Always);
        if (ImGui::Begin(LicencesTitle, &licencesOpen,
                         ImGuiWindowFlags_NoMove | ImGuiWindowFlags_NoResize | ImGuiWindowFlags_NoCollapse))
        {
            for (const LibraryLicence& entry : Licences)
            {
                ImGui::TextColored(CreditHighlight, "%s", entry.library);
                ImGui::SameLine();
                ImGui::TextColored(CreditDim, "(%s)", entry.use);
                ImGui::TextWrapped("%s", entry.licence);
                ImGui::Separator();
            }
        }
        // Every Begin needs an End, also when Begin returns false because the window is hidden or
        // clipped.
        ImGui::End();
    }
}
