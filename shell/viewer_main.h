// Start-up of the viewer.
#pragma once

#include <string>

// Registers the window class, creates and shows the main window, decodes
// `file_argument` in it when that is not empty, and runs the message loop.
// Returns the quit code. The all-kinds mode is on when the user's settings
// remember it or `all_kinds` asks for it.
int viewer_main(const std::string& file_argument, bool all_kinds = false);
