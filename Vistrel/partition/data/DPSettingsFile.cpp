/*
 * Converts between grid cells and the XML text of a monitor's file, without touching the disk.
 * Parsing reads one slot at a time and tolerates out-of-range numbers and odd casing of the cell
 * name; formatting writes every slot in order.
 */
#include "Vistrel/partition/data/DPSettingsFile.h"

#include "Vistrel/core/diagnostics/DebugPrint.h"

#include "Platform/xml/XmlNesting.h"

#include <pugixml.hpp>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <sstream>

namespace Lumira {

namespace {

// The root's name has always been spelled this way; files in the field carry it.
constexpr const char* RootName = "DPSetings";
constexpr const char* CellName = "grid";

// Ignores ASCII case, so "GRID" and "Grid" match too; the root and slot names must match exactly.
// The length test comes first because std::equal reads as many characters of CellName as `text`
// has.
bool IsCellName(const char* name)
{
    const std::string_view text(name);
    return text.size() == 4 && std::equal(text.begin(), text.end(), CellName, [](char a, char b) {
               return (a >= 'A' && a <= 'Z' ? static_cast<char>(a - 'A' + 'a') : a) == b;
           });
}

// The attribute's leading number (0 when absent or not a number), clamped to 0-1.
float Fraction(pugi::xml_node cell, const char* name)
{
    // pugixml gives an empty string for a missing attribute, which strtod turns into 0.
    const char* text = cell.attribute(name).value();
    const auto value = static_cast<float>(std::strtod(text, nullptr));
    // strtod accepts "nan", and std::clamp would let it through.
    if (std::isnan(value)) {
        return 0.0f;
    }
    return std::clamp(value, 0.0f, 1.0f);
}

std::string Decimal(float value)
{
    char text[32];
    // "%g" keeps six significant digits, so a third is written as 0.333333 and reads back slightly
    // changed.
    std::snprintf(text, sizeof text, "%g", static_cast<double>(value));
    return text;
}

} // namespace

std::string DPSettingsSlotName(std::int32_t slot)
{
    return slot <= 0 ? std::string("custom") : "custom" + std::to_string(slot);
}

bool ParseDPSettingsSlot(std::string_view text, std::int32_t slot, DPRects& out)
{
    pugi::xml_document document;
    if (!document.load_buffer(text.data(), text.size(), pugi::parse_default, pugi::encoding_auto) ||
        !Platform::XmlNestingWithin(document)) {
        return false;
    }
    // From here on a false result leaves `out` empty rather than untouched.
    out.clear();
    const pugi::xml_node root = document.child(RootName);
    if (!root) {
        return false;
    }
    const std::string slotName = DPSettingsSlotName(slot);
    const pugi::xml_node slotNode = root.child(slotName.c_str());
    if (!slotNode) {
        return false;
    }
    for (pugi::xml_node cell = slotNode.first_child(); cell; cell = cell.next_sibling()) {
        if (cell.type() != pugi::node_element || !IsCellName(cell.name())) {
            continue;
        }
        const DPRect rect{Fraction(cell, "left"), Fraction(cell, "top"), Fraction(cell, "right"),
                          Fraction(cell, "bottom")};
        // Tested after clamping: left 0.5 and right 1.5 become 0.5 and 1 and stay, while 1.2 and
        // 1.5 both become 1 and the cell is dropped.
        if (rect.right - rect.left > 0 && rect.bottom - rect.top > 0) {
            out.push_back(rect);
        } else {
            DebugPrintA("Invalid Rect in DPSettings.\n");
        }
    }
    return !out.empty();
}

std::string FormatDPSettingsFile(const std::array<DPRects, DPSettingsSlots>& slots)
{
    pugi::xml_document document;
    pugi::xml_node root = document.append_child(RootName);
    for (std::size_t slot = 0; slot < slots.size(); ++slot) {
        // Added before its cells are looked at, so an empty slot still gets its element.
        pugi::xml_node slotNode = root.append_child(DPSettingsSlotName(static_cast<std::int32_t>(slot)).c_str());
        for (const DPRect& rect : slots[slot]) {
            pugi::xml_node cell = slotNode.append_child(CellName);
            // The temporary string lives until the end of the statement, and pugixml copies the
            // text into the document.
            cell.append_attribute("left") = Decimal(rect.left).c_str();
            cell.append_attribute("top") = Decimal(rect.top).c_str();
            cell.append_attribute("right") = Decimal(rect.right).c_str();
            cell.append_attribute("bottom") = Decimal(rect.bottom).c_str();
        }
    }
    std::ostringstream text;
    document.save(text, "\t", pugi::format_default, pugi::encoding_utf8);
    return text.str();
}

} // namespace Lumira
