// The one typeface every text here is drawn in: DejaVu Sans, loaded from its
// file (Debian's fonts-dejavu-core) rather than looked up, and drawn without
// hinting and with fixed grey antialiasing, so text has the same pixels and
// the same extents on every machine.
#pragma once

#include <cairo.h>

namespace Platform::GdiDetail {

// The face, made at the first call and kept for the process; null when the
// font file is missing or unreadable.
cairo_font_face_t* TextFace();
// Sets the face, `pixelSize` (the em height) and the fixed options on `cr`;
// false without a face.
bool UseTextFace(cairo_t* cr, double pixelSize);
// The em height in pixels that gives a line (ascent + descent) of `cellHeight`.
double EmForCellHeight(double cellHeight);

} // namespace Platform::GdiDetail
