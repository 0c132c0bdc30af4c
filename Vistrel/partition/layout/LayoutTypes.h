// Layout type numbers stored per display, and the template layouts among them.
#pragma once

#include <cstdint>

namespace Lumira::LayoutTypes {

inline constexpr std::int32_t None = -1;
inline constexpr std::int32_t WholeArea = 0;
// The display's custom grid (template index 0).
inline constexpr std::int32_t CustomGrid = 9;
inline constexpr std::int32_t DefaultGrid = 10;
// Custom templates 1 to 3.
inline constexpr std::int32_t Template1 = 29;
inline constexpr std::int32_t Template2 = 30;
inline constexpr std::int32_t Template3 = 31;

constexpr bool IsTemplateLayout(std::int32_t type)
{
    return type == CustomGrid || (type >= Template1 && type <= Template3);
}

// 29 to 31 name templates 1 to 3; anything else the custom grid, index 0.
constexpr std::int32_t TemplateIndexOf(std::int32_t type)
{
    return type >= Template1 && type <= Template3 ? type - Template1 + 1 : 0;
}

} // namespace Lumira::LayoutTypes
