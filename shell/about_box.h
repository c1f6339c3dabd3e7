// The About box: the program's icon, its version and three lines about the
// project, closed with OK, Enter or Escape.
#pragma once

#include <cstdint>

#include "platform/window_services.h"

extern const DialogTemplate ABOUT_DIALOG;

intptr_t about_box_procedure(DialogHandle dialog, uint32_t message, uintptr_t wparam,
                             intptr_t lparam);
