/*
 * Makes font families, fonts and string formats as small heap objects and draws one line of text
 * with them. A family only shows that the typeface could be had, a font carries a size in pixels
 * and a format carries two alignments. GdipDrawString brings them together: it sets the face at
 * the font's size, measures the text, places it in the layout and shows it from its baseline. The
 * objects belong to the caller until the matching Delete call.
 */
#include "Platform/gdiplus/GdiplusText.h"

#include "Platform/core/Text.h"
#include "Platform/gdiplus/detail/FontFace.h"
#include "Platform/gdiplus/detail/GdiplusObjects.h"

#include <cmath>
#include <string>

namespace Platform::Gdiplus {

// Empty because there is a single typeface: GdipCreateFont tests the pointer for null and reads
// nothing from it.
class GpFontFamily {};

class GpFont {
public:
    explicit GpFont(double pixels) : pixels(pixels) {}
    // Already converted from points by GdipCreateFont, so drawing uses it unchanged.
    double pixels;
};

class GpStringFormat {
public:
    // The same alignments that GdipDrawString uses when it gets no format.
    StringAlignment align = StringAlignmentNear;
    StringAlignment lineAlign = StringAlignmentNear;
};

namespace {

// A text longer than this is cut: no line of this desktop comes near it.
constexpr std::size_t MaxTextUnits = 4096;
// A font of 12 points becomes 12 * 96 / 72 = 16 pixels.
constexpr double PointsPerInch = 72;
constexpr double PixelsPerInch = 96;

// An exact match: "arial" in lower case is not found.
bool IsTextFamily(const std::u16string& name) { return name == u"Arial" || name == u"DejaVu Sans"; }

// With start 10, room 100 and 40 used, centre gives 40 and far gives 70. Text wider than the room
// starts before it: 120 used gives 0 when centred.
double Placed(REAL start, REAL room, double used, StringAlignment align)
{
    if (room <= 0) {
        return start;
    }
    switch (align) {
    case StringAlignmentCenter:
        return start + (room - used) / 2;
    case StringAlignmentFar:
        return start + room - used;
    default:
        return start;
    }
}

} // namespace

Status GdipCreateFontFamilyFromName(const char16_t* name, GpFontCollection* collection, GpFontFamily** family)
{
    if (!name || !family || collection) {
        return InvalidParameter;
    }
    std::u16string text;
    // The copy stops at 64 units, which bounds the read. Both accepted names are shorter, so a
    // name that was cut cannot match.
    for (const char16_t* unit = name; *unit && text.size() < 64; ++unit) {
        text.push_back(*unit);
    }
    if (!IsTextFamily(text) || !GdiDetail::TextFace()) {
        return FontFamilyNotFound;
    }
    *family = new GpFontFamily();
    return Ok;
}

Status GdipGetGenericFontFamilySansSerif(GpFontFamily** family)
{
    if (!family) {
        return InvalidParameter;
    }
    if (!GdiDetail::TextFace()) {
        return FontFamilyNotFound;
    }
    *family = new GpFontFamily();
    return Ok;
}

Status GdipDeleteFontFamily(GpFontFamily* family)
{
    if (!family) {
        return InvalidParameter;
    }
    delete family;
    return Ok;
}

Status GdipCreateFont(const GpFontFamily* family, REAL emSize, INT style, GpUnit unit, GpFont** font)
{
    // Written as !(emSize > 0) so that NaN is refused as well.
    if (!family || !font || !(emSize > 0) || !std::isfinite(emSize) ||
        (unit != UnitWorld && unit != UnitPixel && unit != UnitPoint)) {
        return InvalidParameter;
    }
    if (style != FontStyleRegular) {
        return FontStyleNotFound;
    }
    *font = new GpFont(unit == UnitPoint ? emSize * PixelsPerInch / PointsPerInch : emSize);
    return Ok;
}

Status GdipDeleteFont(GpFont* font)
{
    if (!font) {
        return InvalidParameter;
    }
    delete font;
    return Ok;
}

// The attributes and the language are ignored; each format starts with near alignment both ways.
Status GdipCreateStringFormat(INT, WORD, GpStringFormat** format)
{
    if (!format) {
        return InvalidParameter;
    }
    *format = new GpStringFormat();
    return Ok;
}

Status GdipSetStringFormatAlign(GpStringFormat* format, StringAlignment align)
{
    if (!format || align < StringAlignmentNear || align > StringAlignmentFar) {
        return InvalidParameter;
    }
    format->align = align;
    return Ok;
}

Status GdipSetStringFormatLineAlign(GpStringFormat* format, StringAlignment align)
{
    if (!format || align < StringAlignmentNear || align > StringAlignmentFar) {
        return InvalidParameter;
    }
    format->lineAlign = align;
    return Ok;
}

Status GdipDeleteStringFormat(GpStringFormat* format)
{
    if (!format) {
        return InvalidParameter;
    }
    delete format;
    return Ok;
}

Status GdipDrawString(GpGraphics* graphics, const char16_t* text, INT length, const GpFont* font, const RectF* layout,
                      const GpStringFormat* format, const GpBrush* brush)
{
    if (!graphics || !text || !font || !layout || !brush || length < -1) {
        return InvalidParameter;
    }
    std::u16string units;
    // A length of -1 stops at the terminating zero, any other length counts units, and 0 gives an
    // empty text.
    for (std::size_t i = 0; (length == -1 ? text[i] != 0 : i < static_cast<std::size_t>(length)) && i < MaxTextUnits;
         ++i) {
        units.push_back(text[i]);
    }
    const std::string utf8 = Utf16ToUtf8(units);
    cairo_t* cr = graphics->Begin();
    // The face has to be set before measuring, since the extents depend on it. The context goes
    // back through End on failure too.
    if (!GdiDetail::UseTextFace(cr, font->pixels)) {
        graphics->End(cr);
        return GenericError;
    }
    cairo_font_extents_t fontExtents;
    cairo_font_extents(cr, &fontExtents);
    cairo_text_extents_t textExtents;
    cairo_text_extents(cr, utf8.c_str(), &textExtents);
    const StringAlignment align = format ? format->align : StringAlignmentNear;
    const StringAlignment lineAlign = format ? format->lineAlign : StringAlignmentNear;
    // The advance is used, not the inked width, so trailing spaces count in the alignment.
    const double x = Placed(layout->X, layout->Width, textExtents.x_advance, align);
    // The height comes from the font, not from the letters, so different texts in one font sit on
    // the same baseline.
    const double top = Placed(layout->Y, layout->Height, fontExtents.ascent + fontExtents.descent, lineAlign);
    SetSourceArgb(cr, brush->color);
    // Cairo places text by its baseline: a top of 20 and an ascent of 15 put it at 35.
    cairo_move_to(cr, x, top + fontExtents.ascent);
    cairo_show_text(cr, utf8.c_str());
    const bool drawn = cairo_status(cr) == CAIRO_STATUS_SUCCESS;
    graphics->End(cr);
    return drawn ? Ok : GenericError;
}

} // namespace Platform::Gdiplus
