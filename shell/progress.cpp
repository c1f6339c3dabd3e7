/*
 * Shows a decode's progress in the window title and keeps the window answering meanwhile. Pending
 * messages are dispatched at every call, also when the title stays as it is.
 */
#include "shell/progress.h"

#include "platform/window_services.h"
#include "shell/shell_state.h"
#include "shell/titles.h"

int progress_percent(int32_t rows, int32_t height)
{
    if (height <= 0 || rows % 64 != 0)
        return -1;
    // Heights a few rows short of a multiple of 64 would pass 100.
    int percent = static_cast<int>(rows * 100.0 / height);
    return percent > 100 ? 100 : percent;
}

void show_progress(WindowHandle window, int32_t y, int32_t height)
{
    // y counts the rows still to come and may end below 0: with height 60 and y -4, 64 rows give
    // 106, cut to 100.
    int percent = progress_percent(height - y, height);
    if (percent >= 0) {
        format_progress_title(shell.title_text, sizeof shell.title_text, shell.base_name.c_str(),
                              shell.extension.c_str(), percent);
        set_window_text(window, shell.title_text);
    }
    dispatch_pending_messages();
}

void keep_answering(WindowHandle)
{
    dispatch_pending_messages();
}
