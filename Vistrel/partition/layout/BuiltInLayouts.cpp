#include "Vistrel/partition/layout/BuiltInLayouts.h"

#include <array>

namespace Lumira::BuiltInLayouts {

namespace {

constexpr float Third = 1.0f / 3.0f;
constexpr float TwoThirds = 2.0f / 3.0f;

struct Layout {
    std::int32_t type;
    bool inBase;
    std::vector<DPRect> rects;
};

const std::array<Layout, 26>& Table()
{
    static const std::array<Layout, 26> table{{
        {0, true, {{0, 0, 1, 1}}},
        {1, true, {{0, 0, 0.5f, 1}, {0.5f, 0, 1, 1}}},
        {2, true, {{0, 0, 1, 0.5f}, {0, 0.5f, 1, 1}}},
        {3, true, {{0, 0, Third, 1}, {Third, 0, TwoThirds, 1}, {TwoThirds, 0, 1, 1}}},
        {4, true, {{0, 0, 0.5f, 0.5f}, {0, 0.5f, 0.5f, 1}, {0.5f, 0, 1, 0.5f}, {0.5f, 0.5f, 1, 1}}},
        {5, true, {{0, 0, 0.5f, 1}, {0.5f, 0, 1, 0.5f}, {0.5f, 0.5f, 1, 1}}},
        {6, true, {{0, 0, 0.5f, 0.5f}, {0, 0.5f, 0.5f, 1}, {0.5f, 0, 1, 1}}},
        {7, true, {{0, 0, 1, 0.5f}, {0, 0.5f, 0.5f, 1}, {0.5f, 0.5f, 1, 1}}},
        {8, true, {{0, 0, 0.5f, 0.5f}, {0.5f, 0, 1, 0.5f}, {0, 0.5f, 1, 1}}},
        {11, true, {{0, 0, 0.5f, 1}, {0.5f, 0, 1, Third}, {0.5f, Third, 1, TwoThirds}, {0.5f, TwoThirds, 1, 1}}},
        {12, true, {{0, 0, 0.5f, Third}, {0, Third, 0.5f, TwoThirds}, {0, TwoThirds, 0.5f, 1}, {0.5f, 0, 1, 1}}},
        {15, false, {{0, 0, 0.33f, 1}, {0.33f, 0, 1, 1}}},
        {16, false, {{0, 0, 0.17f, 1}, {0.17f, 0, 0.83f, 1}, {0.83f, 0, 1, 1}}},
        {17, false, {{0, 0, 0.67f, 1}, {0.67f, 0, 1, 1}}},
        {18, false, {{0, 0, 0.25f, 1}, {0.25f, 0, 1, 0.5f}, {0.25f, 0.5f, 1, 1}}},
        {19, true, {{0, 0, 0.75f, 0.5f}, {0, 0.5f, 0.75f, 1}, {0.75f, 0, 1, 1}}},
        {20, true, {{0, 0, 0.25f, 1}, {0.25f, 0, 0.5f, 1}, {0.5f, 0, 0.75f, 1}, {0.75f, 0, 1, 1}}},
        {21, true, {{0, 0, 0.75f, 1}, {0.75f, 0, 1, 1}}},
        {22, true, {{0, 0, 0.25f, 1}, {0.25f, 0, 1, 1}}},
        {23, false, {{0, 0, 0.67f, 1}, {0.67f, 0, 1, 0.5f}, {0.67f, 0.5f, 1, 1}}},
        {24, false, {{0, 0, 0.33f, 0.5f}, {0, 0.5f, 0.33f, 1}, {0.33f, 0, 1, 1}}},
        {25, false,
         {{0, 0, 0.33f, 0.5f},
          {0, 0.5f, 0.33f, 1},
          {0.33f, 0, 0.66f, 0.5f},
          {0.33f, 0.5f, 0.66f, 1},
          {0.66f, 0, 1, 0.5f},
          {0.66f, 0.5f, 1, 1}}},
        {26, false, {{0, 0, Third, 1}, {Third, 0, TwoThirds, 1}, {TwoThirds, 0, 1, 0.5f}, {TwoThirds, 0.5f, 1, 1}}},
        {27, true,
         {{0, 0, 0.25f, 1}, {0.25f, 0, 0.5f, 1}, {0.5f, 0, 0.75f, 1}, {0.75f, 0, 1, 0.5f}, {0.75f, 0.5f, 1, 1}}},
        {28, true,
         {{0, 0, 0.25f, 0.5f}, {0, 0.5f, 0.25f, 1}, {0.25f, 0, 0.5f, 1}, {0.5f, 0, 0.75f, 1}, {0.75f, 0, 1, 1}}},
    }};
    return table;
}

bool Find(std::int32_t type, bool baseOnly, DPRects& rects)
{
    rects.clear();
    for (const Layout& layout : Table()) {
        if (layout.type == type && (layout.inBase || !baseOnly)) {
            rects.assign(layout.rects.begin(), layout.rects.end());
            return true;
        }
    }
    return false;
}

} // namespace

bool GetFullLayoutRects(std::int32_t type, DPRects& rects) { return Find(type, false, rects); }

bool GetBaseLayoutRects(std::int32_t type, DPRects& rects) { return Find(type, true, rects); }

} // namespace Lumira::BuiltInLayouts
