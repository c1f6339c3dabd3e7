// Help > Keys: the key list of --help, in a box.
#pragma once

void show_keys_box();
