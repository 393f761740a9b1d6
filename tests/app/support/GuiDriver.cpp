/*
 * Drives the Simulator's Dear ImGui windows from tests without real input. Each Frame ticks the
 * caller's clock, advances the Simulator and starts an ImGui frame. It then clears mouse and
 * modifier state, applies an optional input callback, and draws and renders the editing windows.
 * Items are addressed by recomputing ImGui IDs from a window's ID and its labels, with the same
 * hashes ImGui uses for nested IDs; ActivateItem followed by one Frame acts as a click. Typing and
 * keys are fed across several frames. DrawnTexts reads the text a window drew back out of its
 * vertex buffer.
 */
#include "GuiDriver.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <map>
#include <utility>

#include <backends/imgui_impl_glfw.h>
#include <backends/imgui_impl_opengl3.h>
#include <imgui_internal.h>

#include "app/Simulator.h"

namespace apptest
{

GuiDriver::GuiDriver(Simulator& simulator, std::function<void()> tick) : m_simulator(simulator), m_tick(std::move(tick))
{
}

void GuiDriver::Frame(const std::function<void(ImGuiIO&)>& input)
{
    if (m_tick)
        m_tick();
    m_simulator.AdvanceTime();
    ImGui_ImplOpenGL3_NewFrame();
    ImGui_ImplGlfw_NewFrame();
    ImGuiIO& io = ImGui::GetIO();
    // Set after the backends' NewFrame calls, so these values override any real mouse or modifier
    // state; a test sees only what its input callback adds.
    io.MousePos = ImVec2(-FLT_MAX, -FLT_MAX);
    for (bool& down : io.MouseDown)
        down = false;
    io.KeyCtrl = false;
    io.KeyShift = false;
    io.KeyAlt = false;
    io.KeySuper = false;
    // The callback runs before ImGui::NewFrame, which is where io is read for this frame.
    if (input)
        input(io);
    ImGui::NewFrame();
    m_simulator.EditingWindows();
    m_simulator.Render(0.0);
}

void GuiDriver::Frames(int count)
{
    for (int i = 0; i < count; ++i)
        Frame();
}

ImGuiWindow* GuiDriver::FindWindow(const std::string& name) const
{
    ImGuiContext& g = *GImGui;
    for (ImGuiWindow* window : g.Windows)
    {
        // A window matches by its full name, or by the part after the last '/' when that part is
        // name, '_' and eight more characters. For example, "Foo" matches ".../Foo_ABCDEFGH",
        // whose last part is 3 + 9 = 12 long. The first match in ImGui's window order wins.
        const std::string full = window->Name;
        if (full == name)
            return window;
        const size_t slash = full.rfind('/');
        if (slash == std::string::npos)
            continue;
        const std::string own = full.substr(slash + 1);
        if (own.size() == name.size() + 9 && own.compare(0, name.size(), name) == 0 && own[name.size()] == '_')
            return window;
    }
    return nullptr;
}

ImGuiID GuiDriver::ItemId(const std::string& window, std::initializer_list<std::string> path) const
{
    const ImGuiWindow* found = FindWindow(window);
    // 0 stands for "not found" throughout; ClickId, TypeId and EditId return false for it.
    if (found == nullptr)
        return 0;
    ImGuiID id = found->ID;
    for (const std::string& label : path)
        id = ImHashStr(label.c_str(), 0, id);
    return id;
}

ImGuiID GuiDriver::IndexedItemId(const std::string& window, int index, const std::string& label) const
{
    const ImGuiWindow* found = FindWindow(window);
    if (found == nullptr)
        return 0;
    // The index is hashed as int bytes under the window's ID, then the label under that, matching
    // an item pushed with an integer ID.
    return ImHashStr(label.c_str(), 0, ImHashData(&index, sizeof index, found->ID));
}

ImGuiID GuiDriver::ComponentId(const std::string& window, const std::string& label, int component) const
{
    const ImGuiID field = ItemId(window, {label});
    if (field == 0)
        return 0;
    // The component number is hashed under the field's ID, then an empty label.
    return ImHashStr("", 0, ImHashData(&component, sizeof component, field));
}

ImGuiID GuiDriver::PictureButtonId(const std::string& window, const std::string& id, ImTextureID texture) const
{
    const ImGuiID pushed = ItemId(window, {id});
    if (pushed == 0)
        return 0;
    // The texture handle's bytes are hashed under the pushed ID, then "#image" on top.
    const ImGuiID byTexture = ImHashData(&texture, sizeof texture, pushed);
    return ImHashStr("#image", 0, byTexture);
}

bool GuiDriver::ClickId(ImGuiID id, const std::function<void(ImGuiIO&)>& input)
{
    if (id == 0)
        return false;
    // Activation takes effect while the next frame is drawn, which is why a Frame follows at once.
    ImGui::ActivateItem(id);
    Frame(input);
    return true;
}

bool GuiDriver::Click(const std::string& window, std::initializer_list<std::string> path,
                      const std::function<void(ImGuiIO&)>& input)
{
    return ClickId(ItemId(window, path), input);
}

bool GuiDriver::Type(const std::string& window, std::initializer_list<std::string> path, const std::string& text)
{
    return TypeId(ItemId(window, path), text);
}

bool GuiDriver::TypeId(ImGuiID id, const std::string& text)
{
    if (id == 0)
        return false;
    ImGui::ActivateItem(id);
    // PreferInput makes the activated widget enter text editing rather than just taking focus.
    GImGui->NavNextActivateFlags = ImGuiActivateFlags_PreferInput;
    Frame();
    // The field starts with its whole text selected: Delete empties it.
    const int deleteKey = ImGui::GetIO().KeyMap[ImGuiKey_Delete];
    // Delete is held for one frame and released in the next, together with the new text.
    Frame([&](ImGuiIO& io) { io.KeysDown[deleteKey] = true; });
    Frame([&](ImGuiIO& io) {
        io.KeysDown[deleteKey] = false;
        io.AddInputCharactersUTF8(text.c_str());
    });
    // Clearing the active ID ends the edit, and the last frame draws the field inactive.
    ImGui::ClearActiveID();
    Frame();
    return true;
}

bool GuiDriver::EditId(ImGuiID id, std::initializer_list<ImGuiKey> keys)
{
    if (id == 0)
        return false;
    ImGui::ActivateItem(id);
    GImGui->NavNextActivateFlags = ImGuiActivateFlags_PreferInput;
    Frame();
    for (const ImGuiKey key : keys)
    {
        // Each key is held down for one frame and released in the next.
        const int index = ImGui::GetIO().KeyMap[key];
        Frame([&](ImGuiIO& io) { io.KeysDown[index] = true; });
        Frame([&](ImGuiIO& io) { io.KeysDown[index] = false; });
    }
    return true;
}

bool GuiDriver::ChooseCombo(const std::string& window, const std::string& combo, int row, const std::string& label)
{
    if (!Click(window, {combo}))
        return false;
    // The open combo's list is addressed as the window "##Combo_00", with its rows given by index
    // and label.
    return ClickId(IndexedItemId("##Combo_00", row, label));
}

void GuiDriver::SetSectionOpen(const std::string& label, bool open)
{
    ImGuiWindow* window = FindWindow("Configuration");
    if (window != nullptr)
        window->StateStorage.SetInt(ImHashStr(label.c_str(), 0, window->ID), open ? 1 : 0);
}

bool GuiDriver::PopupOpen(const std::string& title) const
{
    for (const ImGuiPopupData& popup : GImGui->OpenPopupStack)
    {
        // Compares the popup window's full name.
        if (popup.Window != nullptr && title == popup.Window->Name)
            return true;
    }
    return false;
}

std::vector<std::string> GuiDriver::DrawnTexts(const std::string& window) const
{
    // A window not drawn in the last frame keeps what it drew before.
    const ImGuiWindow* found = FindWindow(window);
    if (found == nullptr || !found->Active || found->DrawList == nullptr)
        return {};
    // A glyph's quad starts at the glyph's own top-left corner in the font
    // atlas; shapes are drawn with the atlas' white pixel instead.
    std::map<std::pair<float, float>, std::pair<const ImFont*, const ImFontGlyph*>> glyphs;
    for (const ImFont* font : ImGui::GetIO().Fonts->Fonts)
    {
        for (const ImFontGlyph& glyph : font->Glyphs)
        {
            if (glyph.Visible)
                glyphs.emplace(std::make_pair(glyph.U0, glyph.V0), std::make_pair(font, &glyph));
        }
    }
    struct Placed
    {
        float top;
        float pen;
        const ImFont* font;
        const ImFontGlyph* glyph;
    };
    std::vector<Placed> placed;
    const ImVector<ImDrawVert>& vertices = found->DrawList->VtxBuffer;
    // A glyph quad is taken as vertex i top-left, i+1 on the same row and i+3 in the same column,
    // with matching texture coordinates. A match skips the rest of its quad. Subtracting the
    // glyph's offsets gives its line top and pen position.
    for (int i = 0; i + 3 < vertices.Size; ++i)
    {
        const ImDrawVert& a = vertices[i];
        const ImDrawVert& b = vertices[i + 1];
        const ImDrawVert& d = vertices[i + 3];
        const auto glyph = glyphs.find(std::make_pair(a.uv.x, a.uv.y));
        if (glyph == glyphs.end() || b.pos.y != a.pos.y || d.pos.x != a.pos.x || b.uv.y != a.uv.y ||
            d.uv.x != a.uv.x)
            continue;
        const auto [font, shape] = glyph->second;
        placed.push_back({a.pos.y - shape->Y0, a.pos.x - shape->X0, font, shape});
        i += 3;
    }
    // Reading order is line by line from the top, then left to right.
    std::sort(placed.begin(), placed.end(), [](const Placed& x, const Placed& y) {
        return x.top != y.top ? x.top < y.top : x.pen < y.pen;
    });

    std::vector<std::string> runs;
    const Placed* previous = nullptr;
    for (const Placed& each : placed)
    {
        bool joined = false;
        // A glyph joins the previous run only on the same line in the same font. The gap is
        // measured in space widths: with spaces 7 px wide, a 14.2 px gap rounds to 2 with an error
        // of 0.2, so two spaces are appended. A 40 px gap rounds to 6, which is above 4, so it
        // starts a new run.
        if (previous != nullptr && previous->top == each.top && previous->font == each.font)
        {
            const float gap = each.pen - (previous->pen + previous->glyph->AdvanceX);
            const float blank = each.font->FindGlyph(' ')->AdvanceX;
            const float blanks = std::round(gap / blank);
            if (blanks >= 0.0f && blanks <= 4.0f && std::fabs(gap - blanks * blank) < 0.5f)
            {
                runs.back().append(static_cast<size_t>(blanks), ' ');
                joined = true;
            }
        }
        if (!joined)
            runs.emplace_back();
        char utf8[5];
        // The glyph's code point is appended as UTF-8; five bytes leave room for the longest
        // sequence and its terminator.
        runs.back() += ImTextCharToUtf8(utf8, each.glyph->Codepoint);
        previous = &each;
    }
    return runs;
}

} // namespace apptest
