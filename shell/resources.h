// The program's pictures: the icon "orvn", 32 x 32 in the 16 VGA colours,
// and the cursor "hand", 32 x 32 in black and white.
#pragma once

#include "platform/window_services.h"

extern const PixelPicture PROGRAM_ICON;
extern const PixelPicture HAND_CURSOR;
