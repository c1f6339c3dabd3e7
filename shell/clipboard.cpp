#include "shell/clipboard.h"

#include <algorithm>

#include "shell/shell_state.h"

namespace {

// The clipboard has let go of one copy of `owner`, a picture's block: freed
// once neither the window nor another copy holds it.
void let_go_of_copy(void* owner)
{
    auto dib = static_cast<GlobalHandle>(owner);
    auto held = std::find(shell.copied_dibs.begin(), shell.copied_dibs.end(), dib);
    if (held == shell.copied_dibs.end())
        return;
    shell.copied_dibs.erase(held);
    if (dib != shell.image_dib && !picture_on_clipboard(dib))
        global_free(dib);
}

}  // namespace

void copy_picture()
{
    if (shell.image_dib == nullptr)
        return;
    // Held before it is offered: the clipboard may let go of it at once.
    shell.copied_dibs.push_back(shell.image_dib);
    set_clipboard_dib(shell.main_window, global_lock(shell.image_dib), let_go_of_copy,
                      shell.image_dib);
    global_unlock(shell.image_dib);
}

bool picture_on_clipboard(GlobalHandle dib)
{
    return std::find(shell.copied_dibs.begin(), shell.copied_dibs.end(), dib) !=
           shell.copied_dibs.end();
}
