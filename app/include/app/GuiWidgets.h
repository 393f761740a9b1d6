// Small GUI widgets shared by the program's windows and dialogs.
#pragma once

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
