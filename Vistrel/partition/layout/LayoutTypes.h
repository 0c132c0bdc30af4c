// Layout type numbers stored per display, the template layouts among them,
// and the parts of a cell (its halves and quarters) that a drop can take.
#pragma once

#include <cstdint>

namespace Lumira::LayoutTypes {

inline constexpr std::int32_t None = -1;
inline constexpr std::int32_t WholeArea = 0;
// Built-in layouts whose cells are cut straight from the display's stored
// area; their cells are numbered in this order.
inline constexpr std::int32_t TwoColumns = 1;
inline constexpr std::int32_t TwoRows = 2;
inline constexpr std::int32_t ThreeColumns = 3;
// Top left, bottom left, top right, bottom right: down the columns.
inline constexpr std::int32_t Quadrants = 4;
// The left half, then the right half's top and bottom.
inline constexpr std::int32_t LeftHalfTwoRight = 5;
// The left half's top and bottom, then the right half.
inline constexpr std::int32_t TwoLeftRightHalf = 6;
// The top half, then the bottom half's left and right.
inline constexpr std::int32_t TopHalfTwoBelow = 7;
// The top half's left and right, then the bottom half.
inline constexpr std::int32_t TwoAboveBottomHalf = 8;
// The display's custom grid (template index 0).
inline constexpr std::int32_t CustomGrid = 9;
inline constexpr std::int32_t DefaultGrid = 10;
// The left half, then the right half in three rows.
inline constexpr std::int32_t LeftHalfThreeRight = 11;
// The left half in three rows, then the right half.
inline constexpr std::int32_t ThreeLeftRightHalf = 12;
// Further built-in layouts, made through the plug-in's default grid.
inline constexpr std::int32_t FirstGridLayout = 15;
inline constexpr std::int32_t LastGridLayout = 28;
// Custom templates 1 to 3.
inline constexpr std::int32_t Template1 = 29;
inline constexpr std::int32_t Template2 = 30;
inline constexpr std::int32_t Template3 = 31;

constexpr bool IsTemplateLayout(std::int32_t type)
{
    return type == CustomGrid || (type >= Template1 && type <= Template3);
}

constexpr bool IsCutFromArea(std::int32_t type)
{
    return (type >= TwoColumns && type <= TwoAboveBottomHalf) || type == LeftHalfThreeRight ||
           type == ThreeLeftRightHalf;
}

constexpr bool IsGridLayout(std::int32_t type) { return type >= FirstGridLayout && type <= LastGridLayout; }

// 29 to 31 name templates 1 to 3; anything else the custom grid, index 0.
constexpr std::int32_t TemplateIndexOf(std::int32_t type)
{
    return type >= Template1 && type <= Template3 ? type - Template1 + 1 : 0;
}

} // namespace Lumira::LayoutTypes

namespace Lumira::CellParts {

// The part of a cell a drop takes: the whole cell, a half or a quarter.
inline constexpr std::int32_t Whole = 0;
inline constexpr std::int32_t TopHalf = 1;
inline constexpr std::int32_t BottomHalf = 2;
inline constexpr std::int32_t LeftHalf = 3;
inline constexpr std::int32_t RightHalf = 4;
inline constexpr std::int32_t TopLeft = 5;
inline constexpr std::int32_t TopRight = 6;
inline constexpr std::int32_t BottomLeft = 7;
inline constexpr std::int32_t BottomRight = 8;

constexpr bool IsHalf(std::int32_t part) { return part >= TopHalf && part <= RightHalf; }
constexpr bool IsQuarter(std::int32_t part) { return part >= TopLeft && part <= BottomRight; }

} // namespace Lumira::CellParts
