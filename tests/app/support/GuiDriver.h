// Drives the Simulator's GUI windows through Dear ImGui the way a user would,
// one frame at a time, without the window system's pointer: an item is
// pressed or a text field given text by its label, through Dear ImGui's own
// activation of an item by its identifier (Dear ImGui 1.86 has no input
// event queue, so the test's keys and pointer are set directly).
#pragma once

#include <functional>
#include <initializer_list>
#include <string>
#include <vector>

#include <imgui.h>

class Simulator;
struct ImGuiWindow;

namespace apptest
{

class GuiDriver
{
public:
    // tick moves the test's timer on by one frame's time.
    GuiDriver(Simulator& simulator, std::function<void()> tick);

    // One pass: the frame begins as the program's does, then the pointer is
    // moved away and the modifier keys released (input may set them), and
    // the window of the application state is drawn and presented.
    void Frame(const std::function<void(ImGuiIO&)>& input = {});
    void Frames(int count);

    // The window by its full name, or a child window by its own name (Dear
    // ImGui names a child "parent/name_XXXXXXXX"); null when none.
    ImGuiWindow* FindWindow(const std::string& name) const;
    // The identifier of the item at the end of the path of labels (the
    // labels before it are the ids pushed around it) in the window.
    ImGuiID ItemId(const std::string& window, std::initializer_list<std::string> path) const;
    // An item inside PushID(index) (a row of a list).
    ImGuiID IndexedItemId(const std::string& window, int index, const std::string& label) const;
    // One field of a multi-component field (DragInt2 and the like).
    ImGuiID ComponentId(const std::string& window, const std::string& label, int component) const;
    // A picture button of GuiPictureButton.
    ImGuiID PictureButtonId(const std::string& window, const std::string& id, ImTextureID texture) const;

    // Presses the item in the next frame (with the modifiers that input
    // sets); false when the window does not exist.
    bool Click(const std::string& window, std::initializer_list<std::string> path,
               const std::function<void(ImGuiIO&)>& input = {});
    bool ClickId(ImGuiID id, const std::function<void(ImGuiIO&)>& input = {});
    // Activates the text field (or a drag field for typing), deletes its
    // text, types the text and leaves it.
    bool Type(const std::string& window, std::initializer_list<std::string> path, const std::string& text);
    bool TypeId(ImGuiID id, const std::string& text);
    // Activates the text field with its text left as it is and presses the
    // keys (Dear ImGui's key indices) one after another; the field stays
    // active, unless a key leaves it.
    bool EditId(ImGuiID id, std::initializer_list<ImGuiKey> keys);

    // Opens the combo by its label and picks its row (shown as label).
    bool ChooseCombo(const std::string& window, const std::string& combo, int row, const std::string& label);
    // Opens or closes a collapsing header of the configuration window.
    void SetSectionOpen(const std::string& label, bool open);
    // A popup of that window name is open.
    bool PopupOpen(const std::string& title) const;
    // The texts that the window (by FindWindow's name) drew in the last
    // frame, read back from the glyphs of its draw list: a run of characters
    // on one line for each piece of text, top to bottom and left to right;
    // a run ends where the line does or the pen jumps past more than a few
    // blanks (to the next item). A glyph clipped away was not drawn and is
    // not there, so a text cut at the window's edge reads cut; a window not
    // drawn in the last frame drew nothing.
    std::vector<std::string> DrawnTexts(const std::string& window) const;

private:
    Simulator& m_simulator;
    std::function<void()> m_tick;
};

} // namespace apptest
