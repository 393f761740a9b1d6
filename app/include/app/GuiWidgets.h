// Small GUI widgets shared by the program's windows and dialogs: message and
// Yes/No popups, GUI pictures, the character filter of the text fields, the
// combo and list item getters, and the longitude/latitude fields. The
// widgets that read the Simulator's incomplete set or edit-buffer bindings
// are Simulator operations (ConfigWidgets.cpp).
#pragma once

#include <cstddef>
#include <memory>

#include <glm/vec2.hpp>
#include <imgui.h>

namespace Quorin
{
class GLTexture;
}

// Begins the modal popup with the title (not movable, not resizable) at a
// size made for the message: its wrapped height h at the width, measured the
// first time that text is shown, gives width by h + 70 + 3 x trunc(h / 13).
// When open, shows the message wrapped and an empty line; the caller adds its
// buttons and ends the popup.
bool BeginMessageModal(const char* title, const char* message, float width);

// A message popup with "Yes" and "No": true in the frame in which "Yes" is
// pressed; noPressed (when given) tells whether "No" was. Either closes it.
// The caller opens the popup by its title beforehand.
bool ConfirmModal(const char* title, const char* message, bool* noPressed, float width);

// A GUI picture at its own size, upright (pictures are stored bottom row
// first), tinted. Nothing for a missing texture.
void GuiPicture(const std::shared_ptr<Quorin::GLTexture>& texture, const ImVec4& tint = ImVec4(1, 1, 1, 1));
// A picture button at the picture's own size, upright or turned half a turn;
// the id tells apart buttons that show one picture.
bool GuiPictureButton(const char* id, const std::shared_ptr<Quorin::GLTexture>& texture, bool turned);

// The compiled form of a character pattern (ProgramTables.h), built on first
// use and kept for the run; the filter data of RegexCharFilter.
void* CharFilterPattern(const char* pattern);
// The text fields' character callback: refuses every character above code
// 127 and every other one that the pattern (user data, from
// CharFilterPattern) does not match whole.
int RegexCharFilter(ImGuiInputTextCallbackData* data);

// The capacity to give the text field (by its label) that edits a name of at
// most maxLength characters in an array of size bytes. A name already longer
// (read from a locale, or given in a field that takes more) fits whole:
// Dear ImGui cuts the text it edits to the capacity, and on Escape it puts
// back the text it started with, which it cannot when that does not fit.
size_t NameFieldCapacity(const char* label, const char* name, size_t maxLength, size_t size);

// A combo over names that are the user's text, never labels (seasons,
// flavors): "##" in a name begins a label's hidden id, so such a name would
// show cut at it, in the combo and in its list. The preview and the rows
// show the names whole; a row's id is NameComboRowId inside its index. As
// Dear ImGui's Combo with an items getter otherwise: true when a row was
// chosen, whose index current then holds.
inline constexpr const char* NameComboRowId = "##name";
bool NameCombo(const char* label, int* current, bool (*getter)(void* data, int index, const char** text), void* data,
               int count);

// Combo items over TimeZoneNames: the name, "Use System Timezone" for the
// empty one. Always true.
bool TimeZoneNameGetter(void* data, int index, const char** text);
// List items over an array of city pointers (CityASOS* const*): the city's
// name, "<Not Configured>" when it is empty. Always true.
bool NotConfiguredGetter(void* data, int index, const char** text);

// Pulls a value typed into a numeric field into its range. A typed operation
// on the field's text can make no number ("*1e39" on 0 is zero times
// infinity), which a clamp keeps: the value is then the previous one, and
// the result false (no change).
bool ClampTyped(float& value, float previous, float minimum, float maximum);

// DragInt (count 1) or DragInt2 (count 2) over the range, shown as "%.0f",
// whose typed values are read whole. Dear ImGui reads a number typed into an
// integer field with scanf's "%d", which wraps what passes the int range
// (2147483648 came back as -2147483648, 4294967308 as 12, twenty nines as
// -1), so that a number far past one end landed anywhere in the range. The
// text of a typed value is read again as a double, with the field's
// operators ("+100", "*2", "/3") on the value the field started from, and
// pulled into the range; one that makes no number keeps the value from
// before. Dragged values are Dear ImGui's. True when a value changed.
bool DragIntsTyped(const char* label, int* values, int count, float speed, int minimum, int maximum);

// The drag fields "Longitude" (-126 to -66.7) and "Latitude" (25 to 50) on a
// position, three decimals; a typed value out of range is pulled to the
// nearer end. True when either changed.
bool InputLongLat(glm::vec2& longLat);


// One row of a city list: the city's name ("<Not Named>" when empty) as a
// selectable in the colour, inside PushID(index), with the tooltip (when
// given) while the pointer rests on it. True when it is clicked.
bool CityListRow(int index, const char* name, bool selected, const ImVec4& color, const char* tooltip);
