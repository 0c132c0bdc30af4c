/*
 * Stores fonts in the GDI object table and text settings in the DCs, and draws and measures text
 * with Cairo. A font keeps the height its creator gave; EmHeight turns it into an em size only
 * when text is measured or drawn. TextOutW and GetTextExtentPointW both take a snapshot through
 * ToolsOf and size the text through Measure and WholePixels, so the background painted behind a
 * line is as large as the extent reported for it.
 */
#include "Platform/gdiplus/GdiText.h"

#include "Platform/core/Text.h"
#include "Platform/gdiplus/detail/CairoCanvas.h"
#include "Platform/gdiplus/detail/FontFace.h"
#include "Platform/gdiplus/detail/GdiObjectTable.h"

#include <cmath>
#include <utility>

namespace Platform {

using namespace GdiDetail;

namespace {

// GDI's default line height, used for a height of 0.
constexpr int DefaultCellHeight = 16;
// Longer face names are cut, as LOGFONT's 32-unit field cuts them.
constexpr std::size_t FaceNameUnits = 31;

// A height of -11 is an em of 11; 16 is a line height that EmForCellHeight converts; 0 is treated
// as 16. The cast comes before the minus sign, so even the smallest int is negated without
// overflow.
double EmHeight(const GdiFont& font)
{
    if (font.height < 0) {
        return -static_cast<double>(font.height);
    }
    return EmForCellHeight(font.height == 0 ? DefaultCellHeight : font.height);
}

// Unrounded pixels; descent is the part below the baseline.
struct Measured {
    double width = 0;
    double ascent = 0;
    double descent = 0;
};

// Measures on a throw-away surface, so DCs without pixels measure too.
std::optional<Measured> Measure(const GdiFont& font, const std::string& utf8)
{
    cairo_surface_t* scratch = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 1, 1);
    cairo_t* cr = cairo_create(scratch);
    std::optional<Measured> result;
    if (UseTextFace(cr, EmHeight(font))) {
        cairo_font_extents_t fontExtents;
        // These extents belong to the font, not the text, so an empty string still has the full
        // line height with a width of 0.
        cairo_font_extents(cr, &fontExtents);
        cairo_text_extents_t textExtents;
        cairo_text_extents(cr, utf8.c_str(), &textExtents);
        if (cairo_status(cr) == CAIRO_STATUS_SUCCESS) {
            // The advance, unlike the inked width, includes trailing spaces.
            result = Measured{textExtents.x_advance, fontExtents.ascent, fontExtents.descent};
        }
    }
    cairo_destroy(cr);
    cairo_surface_destroy(scratch);
    return result;
}

// Callers let a null `text` through when the count is 0, so that case must not reach the
// string_view.
std::string Utf8Of(const char16_t* text, int count)
{
    return count == 0 ? std::string() : Utf16ToUtf8(std::u16string_view(text, static_cast<std::size_t>(count)));
}

// Rounds after adding: 12.4 + 3.3 = 15.7 gives 16, while rounding each part first would give 15.
SIZE WholePixels(const Measured& measured)
{
    return SIZE{static_cast<LONG>(std::lround(measured.width)),
                static_cast<LONG>(std::lround(measured.ascent + measured.descent))};
}

// Runs `change` with the table locked, so reading the old value and storing the new one is a
// single step for other threads. `failed` is returned for an unknown DC.
template <class R, class Change>
R ChangeDc(HDC dc, R failed, Change&& change)
{
    Table& table = Objects();
    std::lock_guard lock(table.mutex);
    const auto found = table.dcs.find(dc);
    return found == table.dcs.end() ? failed : change(found->second);
}

} // namespace

// 8 points at 96 DPI are 8 * 96 / 72 = 10.67, so 11 pixels, negative because it is an em height.
// Any index but DEFAULT_GUI_FONT gets the system font.
GdiFont StockFont(int index)
{
    // GDI's system font is 16 pixels high; the GUI font is 8 points at 96 DPI.
    return index == DEFAULT_GUI_FONT ? GdiFont{-11, FW_NORMAL, false, "MS Shell Dlg"}
                                     : GdiFont{DefaultCellHeight, FW_NORMAL, false, "System"};
}

HFONT CreateFontW(int height, int, int, int, int weight, DWORD italic, DWORD, DWORD, DWORD, DWORD, DWORD, DWORD, DWORD,
                  const char16_t* faceName)
{
    std::u16string face;
    // A null face name ends the loop at once and leaves the name empty.
    for (const char16_t* unit = faceName; unit && *unit && face.size() < FaceNameUnits; ++unit) {
        face.push_back(*unit);
    }
    Table& table = Objects();
    std::lock_guard lock(table.mutex);
    const HGDIOBJ handle = table.NewHandleLocked();
    // A weight of 0 means "don't care" and is stored as FW_NORMAL.
    table.objects[handle] = Object{ObjectKind::Font, nullptr, {}, {},
                                   GdiFont{height, weight == 0 ? FW_NORMAL : weight, italic != 0, Utf16ToUtf8(face)}};
    return static_cast<HFONT>(handle);
}

std::optional<GdiFont> FontOf(HGDIOBJ object)
{
    Table& table = Objects();
    std::lock_guard lock(table.mutex);
    const auto found = table.FindLocked(object);
    // FindLocked also finds pens, brushes and bitmaps, so the kind is checked before the font is
    // handed out.
    return found && found->kind == ObjectKind::Font ? std::optional<GdiFont>(found->font) : std::nullopt;
}

int SetBkMode(HDC dc, int mode)
{
    // 0 is neither mode, so it can serve as the failure value.
    if (mode != TRANSPARENT && mode != OPAQUE) {
        return 0;
    }
    return ChangeDc(dc, 0, [mode](Dc& state) { return std::exchange(state.backgroundMode, mode); });
}

int GetBkMode(HDC dc)
{
    return ChangeDc(dc, 0, [](Dc& state) { return state.backgroundMode; });
}

COLORREF SetTextColor(HDC dc, COLORREF color)
{
    // The mask keeps stored colours at or below 0xFFFFFF, so a previous colour cannot be mistaken
    // for CLR_INVALID (0xFFFFFFFF).
    return ChangeDc<COLORREF>(dc, CLR_INVALID,
                              [color](Dc& state) { return std::exchange(state.textColor, color & 0xFFFFFFu); });
}

COLORREF SetBkColor(HDC dc, COLORREF color)
{
    return ChangeDc<COLORREF>(dc, CLR_INVALID,
                              [color](Dc& state) { return std::exchange(state.backgroundColor, color & 0xFFFFFFu); });
}

BOOL TextOutW(HDC dc, int x, int y, const char16_t* text, int count)
{
    const auto tools = ToolsOf(dc);
    if (!tools || !tools->pixels || count < 0 || (count > 0 && !text)) {
        return FALSE;
    }
    const std::string utf8 = Utf8Of(text, count);
    const auto measured = Measure(tools->font, utf8);
    if (!measured) {
        return FALSE;
    }
    CairoCanvas canvas(*tools->pixels);
    cairo_t* cr = canvas.Context();
    if (tools->backgroundMode == OPAQUE) {
        const SIZE box = WholePixels(*measured);
        // SOURCE replaces the pixels under the box, alpha included. OVER must be back before the
        // text is drawn, or the soft edges of the glyphs would not blend with the background.
        cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
        cairo_set_source_rgb(cr, GetRValue(tools->backgroundColor) / 255.0, GetGValue(tools->backgroundColor) / 255.0,
                             GetBValue(tools->backgroundColor) / 255.0);
        cairo_rectangle(cr, x, y, box.cx, box.cy);
        cairo_fill(cr);
        cairo_set_operator(cr, CAIRO_OPERATOR_OVER);
    }
    // Measure chose the typeface on its own context, so this one needs it set again.
    if (!UseTextFace(cr, EmHeight(tools->font))) {
        return FALSE;
    }
    cairo_set_source_rgb(cr, GetRValue(tools->textColor) / 255.0, GetGValue(tools->textColor) / 255.0,
                         GetBValue(tools->textColor) / 255.0);
    // Cairo places text by its baseline, GDI here by the top of the line: with y = 10 and an
    // ascent of 12.4 the baseline is at 22.4.
    cairo_move_to(cr, x, y + measured->ascent);
    cairo_show_text(cr, utf8.c_str());
    return canvas.Ok() ? TRUE : FALSE;
}

BOOL GetTextExtentPointW(HDC dc, const char16_t* text, int count, SIZE* size)
{
    // Pixels are not required, so the screen's DC and a memory DC without a bitmap can measure. On
    // failure `*size` is left untouched.
    const auto tools = ToolsOf(dc);
    if (!tools || !size || count < 0 || (count > 0 && !text)) {
        return FALSE;
    }
    const auto measured = Measure(tools->font, Utf8Of(text, count));
    if (!measured) {
        return FALSE;
    }
    *size = WholePixels(*measured);
    return TRUE;
}

BOOL GetTextExtentPoint32W(HDC dc, const char16_t* text, int count, SIZE* size)
{
    return GetTextExtentPointW(dc, text, count, size);
}

} // namespace Platform
