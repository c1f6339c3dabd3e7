// The decoder's progress hook: a percentage in the title every 64 rows, and
// the window kept answering after every MCU row.
#pragma once

#include <cstdint>

#include "platform/window_services.h"

// The figure shown when `rows` of `height` rows are done, or -1 when the
// title stays as it is: it changes only at multiples of 64 rows.
int progress_percent(int32_t rows, int32_t height);

// Called by the decoder with out_y after the MCU row just stored and the
// output height.
void show_progress(WindowHandle window, int32_t y, int32_t height);

// The decoder's idle hook, called while it passes over long stretches of a
// file without picture data: the window keeps answering (and may be closed).
void keep_answering(WindowHandle window);
