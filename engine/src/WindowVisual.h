// Engine-internal: what a window's X visual does with the alpha channel of
// the frame buffer drawn into it. Apart from Window.cpp, as the X headers'
// names (Window, None, Status) are not for the rest of the engine.
#pragma once

struct GLFWwindow;

namespace Quorin
{

// True when the window, made with an EGL context, is on a visual with an
// alpha channel (the 32-bit visual that a 15- or 16-bit X screen offers
// beside its own) while its frame buffer has no alpha bits: the alpha bits
// of its pixels are then left as they happen to be, and a compositing
// manager shows the desktop through the window. False wherever that cannot
// be told.
bool LeavesVisualAlphaUnwritten(GLFWwindow* window);

} // namespace Quorin
