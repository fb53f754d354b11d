// Pictures made from pixels read by the program (icons of outside files).
#pragma once
#include <cstdint>

#include "platform/ui/dc.h"

// A bitmap of w x h pixels 0xAARRGGBB, rows top to bottom (alpha 0 is transparent).
TBitmap BitmapFromArgb(int w, int h, const uint32_t* argb);
