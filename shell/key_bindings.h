// The viewer's keys in one table, and keyboard and wheel scrolling, both
// through scroll_picture.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/window_services.h"

// A line of the key list of --help: what its keys do, and the word that
// names them together, if any (else their names, joined by ", ").
struct KeyHelpLine {
    const char* collective;
    const char* text;
};

// Whether a key acts with Control held, without it, or either way.
enum class Control : uint8_t {
    NOT_HELD,
    HELD,
    EITHER,
};

// Where a key's scroll goes: by the scroll code itself, or the thumb to the
// top or the bottom of the bar.
enum class ScrollTarget : uint8_t {
    CODE,
    TOP,
    BOTTOM,
};

// A key: its name as --help and the manual page write it, what it does (a
// menu command, or else a scroll) and its line of --help. Keys of one line
// stand together in the table, in the order of --help.
struct KeyBinding {
    const char* name;
    uintptr_t key;
    Control control;
    uint16_t command;  // 0 for a scroll
    ScrollBar bar;
    uintptr_t code;
    ScrollTarget target;
    const KeyHelpLine* help;
    bool named_by_text;  // its line's text names it, not the key column
};

extern const KeyBinding KEY_BINDINGS[];
extern const size_t KEY_BINDING_COUNT;

// The name of the table's first key for `command`, shown beside its menu
// item; nullptr for a command without a key.
const char* key_name(uint16_t command);

// WM_KEYDOWN with the MK_ keys held: the key's binding gives its command or
// scrolls; other keys do nothing.
void press_key(uintptr_t key, intptr_t keys);

// WM_MOUSEWHEEL and WM_MOUSEHWHEEL: three lines per notch, the vertical
// wheel with Shift held scrolling across.
void turn_wheel(bool horizontal, int32_t delta);
