// The partition layouts of the layout menu: each layout's two pictures and the
// command number of its item, in menu order, closed by an end row.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string_view>

namespace Lumira {

struct LayoutIconEntry {
    // -1 marks the end row.
    std::int32_t layout;
    std::string_view onIcon;
    std::string_view offIcon;
    // 0 in the end row.
    std::uint32_t command;
};

inline constexpr std::array<LayoutIconEntry, 23> LayoutIconTable{{
    {0, "deskpart_full_on.ico", "deskpart_full_off.ico", 13313},
    {1, "deskpart_vert_on.ico", "deskpart_vert_off.ico", 13314},
    {23, "deskpart_vert_split_right_2_on.ico", "deskpart_vert_split_right_2.ico", 13333},
    {24, "deskpart_vert_split_left_2_on.ico", "deskpart_vert_split_left_2.ico", 13334},
    {18, "deskpart_1_to_3_split_right_on.ico", "deskpart_1_to_3_split_right_off.ico", 13325},
    {19, "deskpart_3_to_1_split_left_on.ico", "deskpart_3_to_1_split_left_off.ico", 13327},
    {3, "deskpart_triple_on.ico", "deskpart_triple_off.ico", 13316},
    {20, "deskpart_quad_on.ico", "deskpart_quad_off.ico", 13328},
    {28, "deskpart_vert_4_split_left_on.ico", "deskpart_vert_4_split_left_off.ico", 13330},
    {27, "deskpart_vert_4_split_right_on.ico", "deskpart_vert_4_split_right_off.ico", 13331},
    {25, "deskpart_6_split_on.ico", "deskpart_6_split_off.ico", 13329},
    {26, "deskpart_triple_split_right_on.ico", "deskpart_triple_split_right_off.ico", 13332},
    {21, "deskpart_3_to_1_on.ico", "deskpart_3_to_1_off.ico", 13326},
    {22, "deskpart_1_to_3_on.ico", "deskpart_1_to_3_off.ico", 13324},
    {6, "deskpart_vert_split_left_on.ico", "deskpart_vert_split_left_off.ico", 13319},
    {5, "deskpart_vert_split_right_on.ico", "deskpart_vert_split_right_off.ico", 13318},
    {2, "deskpart_hor_on.ico", "deskpart_hor_off.ico", 13315},
    {7, "deskpart_hor_split_bot_on.ico", "deskpart_hor_split_bot_off.ico", 13320},
    {8, "deskpart_hor_split_top_on.ico", "deskpart_hor_split_top_off.ico", 13321},
    {4, "deskpart_4_split_on.ico", "deskpart_4_split_off.ico", 13317},
    {9, "deskpart_custom_on.ico", "deskpart_custom_off.ico", 13322},
    {10, "deskpart_factory_default.ico", "deskpart_factory_default.ico", 13323},
    {-1, "", "", 0},
}};

// The user's own grid and the factory default.
inline constexpr std::int32_t CustomLayout = 9;
inline constexpr std::int32_t FactoryDefaultLayout = 10;

// The first row of that layout, scanning in table order up to the end row; null when none.
constexpr const LayoutIconEntry* FindLayoutIcon(std::int32_t layout)
{
    for (const LayoutIconEntry& entry : LayoutIconTable) {
        if (entry.layout == -1) {
            break;
        }
        if (entry.layout == layout) {
            return &entry;
        }
    }
    return nullptr;
}

// The rows a menu walks: table order, up to the row whose command is 0.
constexpr std::span<const LayoutIconEntry> LayoutIconMenuRows()
{
    std::size_t count = 0;
    while (count < LayoutIconTable.size() && LayoutIconTable[count].command != 0) {
        ++count;
    }
    return std::span<const LayoutIconEntry>(LayoutIconTable.data(), count);
}

} // namespace Lumira
