/*
 * Loads one font file through FreeType, wraps it as a Cairo font face and keeps both for the
 * process. Drawing code sets the face on its context with UseTextFace, and EmForCellHeight turns a
 * line height into the em size that call expects.
 */
#include "Platform/gdiplus/detail/FontFace.h"

#include <cairo-ft.h>
#include <ft2build.h>
#include FT_FREETYPE_H

#include <mutex>

namespace Platform::GdiDetail {

namespace {

constexpr const char* FontFile = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

struct Face {
    FT_Library library = nullptr;
    FT_Face face = nullptr;
    cairo_font_face_t* cairoFace = nullptr;
    double cellPerEm = 0;
};

Face Load()
{
    Face loaded;
    if (FT_Init_FreeType(&loaded.library) != 0) {
        return Face{};
    }
    // A face without an em size could not be scaled, and the division below would be by zero.
    // FT_Done_FreeType also frees a face that was opened.
    if (FT_New_Face(loaded.library, FontFile, 0, &loaded.face) != 0 || loaded.face->units_per_EM == 0) {
        FT_Done_FreeType(loaded.library);
        return Face{};
    }
    // The face lives as long as the process, so the FreeType objects are never freed.
    loaded.cairoFace = cairo_ft_font_face_create_for_ft_face(loaded.face, FT_LOAD_NO_HINTING | FT_LOAD_NO_AUTOHINT);
    if (cairo_font_face_status(loaded.cairoFace) != CAIRO_STATUS_SUCCESS) {
        return Face{};
    }
    // The descender is negative below the baseline, so subtracting it adds its depth.
    loaded.cellPerEm = static_cast<double>(loaded.face->ascender - loaded.face->descender) / loaded.face->units_per_EM;
    return loaded;
}

const Face& TheFace()
{
    // Loaded once, even with several threads calling; a failed load is kept as well and not tried
    // again.
    static const Face face = Load();
    return face;
}

} // namespace

cairo_font_face_t* TextFace() { return TheFace().cairoFace; }

bool UseTextFace(cairo_t* cr, double pixelSize)
{
    cairo_font_face_t* face = TextFace();
    if (!face) {
        return false;
    }
    cairo_set_font_face(cr, face);
    cairo_set_font_size(cr, pixelSize);
    cairo_font_options_t* options = cairo_font_options_create();
    cairo_font_options_set_hint_style(options, CAIRO_HINT_STYLE_NONE);
    // Without metric hinting, advances stay fractional instead of being rounded to whole pixels.
    cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_OFF);
    cairo_font_options_set_antialias(options, CAIRO_ANTIALIAS_GRAY);
    cairo_font_options_set_subpixel_order(options, CAIRO_SUBPIXEL_ORDER_DEFAULT);
    cairo_set_font_options(cr, options);
    cairo_font_options_destroy(options);
    return true;
}

double EmForCellHeight(double cellHeight)
{
    const double cellPerEm = TheFace().cellPerEm;
    // With a ratio of 1.25, a cell of 20 pixels needs an em of 16. Without a face the ratio is 0
    // and the height passes through unchanged.
    return cellPerEm > 0 ? cellHeight / cellPerEm : cellHeight;
}

} // namespace Platform::GdiDetail
