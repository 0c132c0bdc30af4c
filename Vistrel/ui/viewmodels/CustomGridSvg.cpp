/*
 * Turns a grid of fractional cell rectangles into one SVG text: a fixed header with the grey
 * field, a dashed line for each inner right and bottom edge, and the closing tags. Cell
 * coordinates are fractions of the field and are multiplied by its width and height. With no cells
 * the result is the plain field.
 */
#include "Vistrel/ui/viewmodels/CustomGridSvg.h"

#include <cstdio>

namespace Lumira {

namespace {

constexpr double Width = 580.0;
constexpr double Height = 312.0;

std::string Line(const char* dashes, double x1, double y1, double x2, double y2)
{
    // With coordinates inside the field a line comes to about 133 characters, so 200 leaves room;
    // snprintf would cut a longer text rather than overrun the buffer.
    char text[200];
    std::snprintf(text, sizeof text,
                  "<line fill=\"none\" stroke=\"#666666\" stroke-width=\"4\" stroke-dasharray=\"%s\" "
                  "x1=\"%.1f\" y1=\"%.1f\" x2=\"%.1f\" y2=\"%.1f\"/>\n",
                  dashes, x1, y1, x2, y2);
    return text;
}

} // namespace

std::string BuildCustomGridSvg(const DPRects& rects)
{
    std::string svg = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
                      "<!DOCTYPE svg PUBLIC \"-//W3C//DTD SVG 1.1//EN\" "
                      "\"http://www.w3.org/Graphics/SVG/1.1/DTD/svg11.dtd\">\n"
                      "<svg version=\"1.1\" xmlns=\"http://www.w3.org/2000/svg\" "
                      "xmlns:xlink=\"http://www.w3.org/1999/xlink\" x=\"0px\" y=\"0px\" viewBox=\"0 0 580 312\" "
                      "enable-background=\"new 0 0 580 312\" xml:space=\"preserve\" preserveAspectRatio=\"none\">\n"
                      "<g id=\"background_off\">\n"
                      "<rect y=\"0\" fill=\"#BBBBBB\" width=\"580\" height=\"312\"/>\n"
                      "</g>\n"
                      "<g id=\"custom_partition\">\n";
    for (const DPRect& rect : rects) {
        // Edges on the screen's right and bottom border are the field's own.
        if (rect.right != 1.0f) {
            // A cell with right 0.5, top 0 and bottom 1 gives a vertical line at x 290.0 from y
            // 0.0 to 312.0. Left and top edges are not drawn, as a neighbouring cell draws the
            // shared edge as its right or bottom.
            svg += Line("16.2647,16.2647", rect.right * Width, rect.top * Height, rect.right * Width,
                        rect.bottom * Height);
        }
        if (rect.bottom != 1.0f) {
            svg += Line("16.7059,16.7059", rect.left * Width, rect.bottom * Height, rect.right * Width,
                        rect.bottom * Height);
        }
    }
    return svg + "</g></svg>";
}

} // namespace Lumira
