// The main window's procedure.
#pragma once

#include <cstdint>

#include "platform/window_services.h"

// Handles the main window's messages, passing those it does not know to default_window_proc.
intptr_t main_window_procedure(WindowHandle window, uint32_t message, uintptr_t wparam,
                               intptr_t lparam);
