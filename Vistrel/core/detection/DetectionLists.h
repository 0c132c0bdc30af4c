// The product line's platform and panel lists of the detection, besides the
// three Tarnel shares (Tarnel/lists). Each entry is searched, case-sensitive,
// as a part of an adapter's DeviceID or of a monitor's hardware id.
#pragma once

#include <array>
#include <string_view>

namespace Lumira::DetectionLists {

// Adapters of the supported platforms; the start-up platforms among them.
inline constexpr std::array<std::u16string_view, 83> SupportedAdapterIds = {
    u"&SUBSYS_22D8", u"&SUBSYS_2281", u"&SUBSYS_2283", u"&SUBSYS_2286", u"&SUBSYS_2291", u"&SUBSYS_22A4",
    u"&SUBSYS_22B0", u"&SUBSYS_22B5", u"&SUBSYS_22C1", u"&SUBSYS_22C7", u"&SUBSYS_22CB", u"&SUBSYS_22D2",
    u"&SUBSYS_2300", u"&SUBSYS_2301", u"&SUBSYS_2302", u"&SUBSYS_2303", u"&SUBSYS_2304", u"&SUBSYS_2305",
    u"&SUBSYS_2306", u"&SUBSYS_2307", u"&SUBSYS_2308", u"&SUBSYS_2309", u"&SUBSYS_230A", u"&SUBSYS_230B",
    u"&SUBSYS_230C", u"&SUBSYS_230D", u"&SUBSYS_230E", u"&SUBSYS_230F", u"&SUBSYS_2310", u"&SUBSYS_2311",
    u"&SUBSYS_2312", u"&SUBSYS_2313", u"&SUBSYS_2314", u"&SUBSYS_2315", u"&SUBSYS_2316", u"&SUBSYS_2317",
    u"&SUBSYS_2318", u"&SUBSYS_2319", u"&SUBSYS_231A", u"&SUBSYS_231B", u"&SUBSYS_231C", u"&SUBSYS_231D",
    u"&SUBSYS_231E", u"&SUBSYS_231F", u"&SUBSYS_2320", u"&SUBSYS_2321", u"&SUBSYS_2322", u"&SUBSYS_2323",
    u"&SUBSYS_2324", u"&SUBSYS_2325", u"&SUBSYS_2326", u"&SUBSYS_2327", u"&SUBSYS_2328", u"&SUBSYS_2329",
    u"&SUBSYS_232A", u"&SUBSYS_232B", u"&SUBSYS_232C", u"&SUBSYS_232D", u"&SUBSYS_232E", u"&SUBSYS_232F",
    u"&SUBSYS_2330", u"&SUBSYS_2331", u"&SUBSYS_2332", u"&SUBSYS_2333", u"&SUBSYS_2334", u"&SUBSYS_2335",
    u"&SUBSYS_2336", u"&SUBSYS_2337", u"&SUBSYS_2338", u"&SUBSYS_2339", u"&SUBSYS_233A", u"&SUBSYS_233B",
    u"&SUBSYS_233C", u"&SUBSYS_233D", u"&SUBSYS_233E", u"&SUBSYS_233F", u"&SUBSYS_2340", u"&SUBSYS_2341",
    u"&SUBSYS_2342", u"&SUBSYS_2343", u"&SUBSYS_2344", u"&SUBSYS_2345", u"&SUBSYS_2346",
};

// Panels of the supported platforms: five of the maker, then 22 of the panel vendor.
inline constexpr std::array<std::u16string_view, 27> SupportedPanelIds = {
    u"NVK5A00", u"NVK5A11", u"NVK5A22", u"NVK5A33", u"NVK5A44", u"LUM1B00",
    u"LUM1B11", u"LUM1B22", u"LUM1B33", u"LUM1B44", u"LUM1B55", u"LUM1B66",
    u"LUM1B77", u"LUM1B88", u"LUM1B99", u"LUM1BAA", u"LUM1BBB", u"LUM1BCC",
    u"LUM1BDD", u"LUM1BEE", u"LUM1BFF", u"LUM1C10", u"LUM1C21", u"LUM1C32",
    u"LUM1C43", u"LUM1C54", u"LUM1C65",
};

// Adapters whose panels are not the product line's.
inline constexpr std::array<std::u16string_view, 12> ExcludedAdapterIds = {
    u"&SUBSYS_2400", u"&SUBSYS_2401", u"&SUBSYS_2402", u"&SUBSYS_2403", u"&SUBSYS_2404", u"&SUBSYS_2405",
    u"&SUBSYS_2406", u"&SUBSYS_2407", u"&SUBSYS_2408", u"&SUBSYS_2409", u"&SUBSYS_240A", u"&SUBSYS_240B",
};

// Panels that are not the product line's.
inline constexpr std::array<std::u16string_view, 60> ExcludedPanelIds = {
    u"XPN0100", u"XPN0111", u"XPN0122", u"XPN0133", u"XPN0144", u"XPN0155",
    u"XPN0166", u"XPN0177", u"XPN0188", u"XPN0199", u"XPN01AA", u"XPN01BB",
    u"XPN01CC", u"XPN01DD", u"XPN01EE", u"XPN01FF", u"XPN0210", u"XPN0221",
    u"XPN0232", u"XPN0243", u"XPN0254", u"XPN0265", u"XPN0276", u"XPN0287",
    u"XPN0298", u"XPN02A9", u"XPN02BA", u"XPN02CB", u"XPN02DC", u"XPN02ED",
    u"XPN02FE", u"XPN030F", u"XPN0320", u"XPN0331", u"XPN0342", u"XPN0353",
    u"XPN0364", u"XPN0375", u"XPN0386", u"XPN0397", u"XPN03A8", u"XPN03B9",
    u"XPN03CA", u"XPN03DB", u"XPN03EC", u"XPN03FD", u"XPN040E", u"XPN041F",
    u"XPN0430", u"XPN0441", u"XPN0452", u"XPN0463", u"XPN0474", u"XPN0485",
    u"XPN0496", u"XPN04A7", u"XPN04B8", u"XPN04C9", u"XPN04DA", u"XPN04EB",
};

// Adapters that drive the product's own display.
inline constexpr std::array<std::u16string_view, 6> ProductDisplayAdapterIds = {
    u"&SUBSYS_2500", u"&SUBSYS_2501", u"&SUBSYS_2502", u"&SUBSYS_2503", u"&SUBSYS_2504", u"&SUBSYS_2505",
};

// The first and the second all-in-one model.
inline constexpr std::array<std::u16string_view, 2> AllInOneAdapterIds = {
    u"&SUBSYS_2601", u"&SUBSYS_2602",
};

// Rows of (adapter id, panel id) of the all-in-one models' panels.
struct AdapterPanelPair {
    std::u16string_view adapterId;
    std::u16string_view panelId;
};
inline constexpr std::array<AdapterPanelPair, 4> AllInOnePanelPairs = {{
    {u"&SUBSYS_2601", u"NVK5A10"},
    {u"&SUBSYS_2601", u"NVK5A11"},
    {u"&SUBSYS_2602", u"NVK5A20"},
    {u"&SUBSYS_2602", u"NVK5A21"},
}};

// Systems of monitor type 8.
inline constexpr std::array<std::u16string_view, 2> Type8AdapterIds = {
    u"&SUBSYS_2700", u"&SUBSYS_2701",
};

// Tessup systems (monitor type 9).
inline constexpr std::array<std::u16string_view, 3> TessupAdapterIds = {
    u"&SUBSYS_2710", u"&SUBSYS_2711", u"&SUBSYS_2712",
};

// Adapters of monitor type 3.
inline constexpr std::array<std::u16string_view, 3> Type3AdapterIds = {
    u"&SUBSYS_2720", u"&SUBSYS_2721", u"&SUBSYS_2722",
};

// Adapters with a matching display.
inline constexpr std::array<std::u16string_view, 10> MatchingAdapterIds = {
    u"&SUBSYS_2730", u"&SUBSYS_2731", u"&SUBSYS_2732", u"&SUBSYS_2733", u"&SUBSYS_2734", u"&SUBSYS_2735",
    u"&SUBSYS_2736", u"&SUBSYS_2737", u"&SUBSYS_2738", u"&SUBSYS_2739",
};

// The platform whose monitor-key toggle cycles 3, 17 and 21 (any adapter).
inline constexpr std::u16string_view TogglePlatformAdapterId = u"&SUBSYS_2610";

// The first adapter of the Tazmir platform; its own entry is 8 digits long.
inline constexpr std::u16string_view TazmirAdapterId = u"&SUBSYS_27506F1D";

} // namespace Lumira::DetectionLists
