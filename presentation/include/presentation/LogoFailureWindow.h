// The small "Logo failed" window that a screen shows in place of a user's
// logo picture that could not be loaded (missing, too large, not a PNG), with
// the reason in it. The lower display line's screens and the radar screens
// show it at their own logo positions; the broadcast plays on underneath.
#pragma once

#include <string>

#include <glm/vec2.hpp>

// Draws the window at position (115 x 85, red title bar) inside the current
// frame of the configuration interface; without a GUI frame (a test, a
// benchmark) there is nothing to draw it on and nothing happens.
void DrawLogoFailureWindow(const glm::vec2& position, const std::string& error);
