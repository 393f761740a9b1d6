// Opening the program's path dialog (Simulator::FileDialog draws it). Each
// caller keeps a path pair (Paths.h: a working buffer and the path field),
// a dialog-open flag and a browser-open flag, and presses a "..." button or
// a menu item to open its dialog.
#pragma once

// Sets the open flag, copies the path field into the working buffer cut to
// its directory and opens the popup named by the title (in the current
// window, where the caller then draws the dialog every frame).
void OpenFileDialog(const char* title, char* pathPair, bool* dialogOpen);
// Cancels a directory listing that still runs and waits for its thread (the
// program's end).
void StopDirectoryListing();
