// The menu commands, the dropped file and the release of the picture.
#pragma once

#include <cstdint>

#include "platform/window_services.h"

void open_file();
// Decodes file_name and shows the picture, or reports why it cannot; a
// failure keeps the picture shown, with its file and title.
void decode_current_file();
// Begins, on a thread, the decode of file_name that decode_current_file
// will take over, while the window is still being made.
void begin_decode_of_start_file();
// The Display choices; each decodes the picture shown again with it.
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

// The next or previous picture of the current file's folder, passing over
// files that cannot be shown.
void show_neighbour(bool forward);
void set_full_screen_shown(bool full_screen);
// The shown file was written: decoded again as Redraw does, after the
// decode under way or the message box open if there is one. A failure is
// told only once the file has stayed unchanged a while.
void watched_file_changed();
// WM_TIMER.
void timer_elapsed(uintptr_t timer);

// Lets go of the picture shown: freed, unless the clipboard still offers it.
void release_picture();
// A window without a picture: the bare title, no scroll bars, the client
// cleared at once, the window keeping its size.
void show_no_picture();
