/*
 * Holds the program's icon and its hand cursor as drawings in text, one character to a pixel, each
 * with its own colour table. The two pictures at the end only point to the rows and colours above,
 * which are static data and last as long as the program. Each drawing has 32 rows of 32
 * characters, to match the sizes given there. The compiler stops a row too many, but not a missing
 * one, which would leave a null pointer, nor one of the wrong length.
 */
#include "shell/resources.h"

namespace {

// The sixteen colours of the standard VGA palette.
constexpr uint32_t VGA_COLOURS[16] = {
    0x000000, 0x800000, 0x008000, 0x808000, 0x000080, 0x800080, 0x008080, 0xC0C0C0,
    0x808080, 0xFF0000, 0x00FF00, 0xFFFF00, 0x0000FF, 0xFF00FF, 0x00FFFF, 0xFFFFFF,
};

// A framed landscape: sky, sun, cloud and two hills.
// clang-format off
constexpr const char* ICON_ROWS[32] = {
    "                                ",
    "                                ",
    " 000000000000000000000000000000 ",
    " 0777777777777777777777777777808",
    " 078888888888888888888888888F808",
    " 078EEEEEEEEEEEEEEEEEEEEEEEEF808",
    " 078EEEEEEFFFEEEEEEEEEEEEEEEF808",
    " 078EEEEFFFFFFFEEEEEEBEEEEEEF808",
    " 078EEEFFFFFFFFFEEEBBBBBEEEEF808",
    " 078EEEFFFFFFFFFEEEBBBBBEEEEF808",
    " 078EEEFFFFFFFFFEEBBBBBBBEEEF808",
    " 078EEEEFFFEFFFEEEEBBBBBEEEEF808",
    " 078EEEE22222EEEEEEBBBBBEEEEF808",
    " 078EE222222222EEEEEEBEEEEEEF808",
    " 078E22222222222EEEEEEEEEEEEF808",
    " 07822222222222222EEEEEEEEEEF808",
    " 078222222222222222222222222F808",
    " 0782222222222222222AAAAA222F808",
    " 07822222222222222AAAAAAAAA2F808",
    " 0782222222222222AAAAAAAAAAAF808",
    " 07822222222222AAAAAAAAAAAAAF808",
    " 078AAAAAAAAAAAAAAAAAAAAAAAAF808",
    " 078AAAAAAAAAAAAAAAAAAAAAAAAF808",
    " 078AAAAAAAAAAAAAAAAAAAAAAAAF808",
    " 078AAAAAAAAAAAAAAAAAAAAAAAAF808",
    " 078AAAAAAAAAAAAAAAAAAAAAAAAF808",
    " 078AAAAAAAAAAAAAAAAAAAAAAAAF808",
    " 07FFFFFFFFFFFFFFFFFFFFFFFFFF808",
    " 0888888888888888888888888888808",
    " 0000000000000000000000000000008",
    "  888888888888888888888888888888",
    "                                ",
};
// clang-format on

constexpr uint32_t CURSOR_COLOURS[2] = {0x000000, 0xFFFFFF};

// A hand pointing up; the tip of the finger is the hot spot.
// clang-format off
constexpr const char* HAND_ROWS[32] = {
    "                                ",
    "                                ",
    "                                ",
    "                                ",
    "                                ",
    "             00                 ",
    "            0110                ",
    "            0110                ",
    "            0110                ",
    "            0110                ",
    "            0110                ",
    "            011000              ",
    "            011011000           ",
    "            01101101100         ",
    "            011011011010        ",
    "       000  0111111110110       ",
    "       0110 0111111111110       ",
    "       011100111111111110       ",
    "        01110111111111110       ",
    "        01111111111111110       ",
    "         0111111111111110       ",
    "         011111111111110        ",
    "          01111111111110        ",
    "          01111111111110        ",
    "           011111111110         ",
    "           011111111110         ",
    "            0111111110          ",
    "            0000000000          ",
    "            0111111110          ",
    "            0000000000          ",
    "                                ",
    "                                ",
};
// clang-format on

}  // namespace

// The characters fit the colour table as hexadecimal digits: B, the sun, is entry 11, 0xFFFF00,
// and E, the sky, is entry 14, 0x00FFFF. Spaces lie outside the frame and its shadow and have no
// entry.
const PixelPicture PROGRAM_ICON = {32, 32, VGA_COLOURS, ICON_ROWS, 0, 0};
// The last two numbers are the column and row of the hot spot, counted from 0: row 5 is the first
// that is not blank, and its outline stands at columns 13 and 14. If the drawing is shifted, they
// have to move with it.
const PixelPicture HAND_CURSOR = {32, 32, CURSOR_COLOURS, HAND_ROWS, 13, 5};
