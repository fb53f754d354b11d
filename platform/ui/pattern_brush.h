// Fills that the device context offers beyond its basic drawing: an 8 x 8 monochrome
// pattern in two colours, and a filled polygon.
#pragma once
#include <cstdint>

#include "platform/ui/geometry.h"
#include "platform/ui/win_defs.h"

class TDC;

// Fills r with the pattern: row y is the low byte of rows[y], its highest bit the leftmost
// pixel; a clear bit takes the text colour fg, a set bit the background colour bg, as a
// monochrome pattern brush paints. The pattern starts at the DC's origin.
void FillPattern(TDC& dc, const TRect& r, const uint16_t rows[8], TColorRef fg, TColorRef bg);
// Outlines and fills the polygon in one colour.
void FillPolygon(TDC& dc, const TPoint* points, int count, TColorRef color);
