/*
 * Shows the text of key_help in a box titled "Keys".
 */
#include "shell/keys_box.h"

#include <string>

#include "shell/key_help.h"
#include "shell/shell_state.h"

void show_keys_box()
{
    std::string keys = key_help();
    text_box(shell.main_window, keys.c_str(), "Keys");
}
