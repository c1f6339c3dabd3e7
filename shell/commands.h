// The menu commands, the dropped file and the release of the picture.
#pragma once

#include <cstdint>

#include "platform/window_services.h"

void open_file();
// Decodes file_name and shows the picture, or reports why it cannot.
void decode_current_file();
void choose_size(uint16_t command);
void toggle_gray_only();
// Turns the all-kinds mode on or off and remembers the choice; in a build
// without it, says so instead.
void toggle_all_kinds();
void show_about_box();
void exit_program();
void open_dropped_file(DropHandle drop);
// A close asked for during a decode ends the decode first.
void close_window();

// The next or previous picture of the current file's folder.
void show_neighbour(bool forward);
void set_full_screen_shown(bool full_screen);
// The picture shown, as it is shown, to the clipboard.
void copy_picture();
// The shown file was written: decoded again as Redraw does, after the
// decode under way if there is one.
void watched_file_changed();

// Frees the picture shown.
void release_picture();
