// The layout menu's full table of layout pictures and commands: the core's
// rows (Vistrel/core/tables/LayoutIconTable.h) with the three custom
// templates before the factory default. Built from the core's rows at compile
// time, so the two never disagree.
#pragma once

#include "Vistrel/partition/layout/LayoutTypes.h"

#include "Vistrel/core/tables/LayoutIconTable.h"

#include <array>
#include <cstdint>
#include <optional>
#include <span>

namespace Lumira {

inline constexpr std::array<LayoutIconEntry, 3> TemplateLayoutIcons{{
    {LayoutTypes::Template1, "deskpart_custom1_off.ico", "deskpart_custom1_off.ico", 13335},
    {LayoutTypes::Template2, "deskpart_custom2_off.ico", "deskpart_custom2_off.ico", 13336},
    {LayoutTypes::Template3, "deskpart_custom3_off.ico", "deskpart_custom3_off.ico", 13337},
}};

namespace Detail {

constexpr auto MakePartitionLayoutIcons()
{
    constexpr std::span<const LayoutIconEntry> core = LayoutIconMenuRows();
    static_assert(core.back().layout == FactoryDefaultLayout, "the factory default closes the core's rows");
    std::array<LayoutIconEntry, core.size() + TemplateLayoutIcons.size()> rows{};
    std::size_t n = 0;
    for (std::size_t i = 0; i + 1 < core.size(); ++i) {
        rows[n++] = core[i];
    }
    for (const LayoutIconEntry& entry : TemplateLayoutIcons) {
        rows[n++] = entry;
    }
    rows[n] = core.back();
    return rows;
}

} // namespace Detail

inline constexpr auto PartitionLayoutIcons = Detail::MakePartitionLayoutIcons();

// The first full-table row of the layout type; null when none.
constexpr const LayoutIconEntry* FindPartitionLayoutIcon(std::int32_t layout)
{
    for (const LayoutIconEntry& entry : PartitionLayoutIcons) {
        if (entry.layout == layout) {
            return &entry;
        }
    }
    return nullptr;
}

// The layout type a layout command (13313-13337) picks; none for other numbers.
constexpr std::optional<std::int32_t> LayoutTypeOfCommand(std::uint32_t command)
{
    for (const LayoutIconEntry& entry : PartitionLayoutIcons) {
        if (entry.command == command) {
            return entry.layout;
        }
    }
    return std::nullopt;
}

} // namespace Lumira
