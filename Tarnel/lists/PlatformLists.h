// The maker's platform lists and the one text rule they are held against.
// Vistrel's platform detection and Tarnel both read these; nothing else
// belongs here, so either can link them without the other's code.
#pragma once

#include <array>
#include <span>
#include <string_view>

namespace Tarnel {

using PlatformList = std::span<const std::u16string_view>;

// Platforms accepted at start-up: the subsystem-id part of a PCI device
// instance id, "&SUBSYS_" and four upper-case hexadecimal digits.
inline constexpr std::array<std::u16string_view, 12> StartupPlatformIds = {
    u"&SUBSYS_22D8", u"&SUBSYS_2281", u"&SUBSYS_2283", u"&SUBSYS_2286", u"&SUBSYS_2291", u"&SUBSYS_22A4",
    u"&SUBSYS_22B0", u"&SUBSYS_22B5", u"&SUBSYS_22C1", u"&SUBSYS_22C7", u"&SUBSYS_22CB", u"&SUBSYS_22D2",
};

// Platforms accepted only when the BIOS feature byte carries a token. No entry
// is also a start-up platform.
inline constexpr std::array<std::u16string_view, 9> FeatureByteAdapterIds = {
    u"&SUBSYS_2250", u"&SUBSYS_2253", u"&SUBSYS_2258", u"&SUBSYS_225C", u"&SUBSYS_2262",
    u"&SUBSYS_2267", u"&SUBSYS_226B", u"&SUBSYS_2270", u"&SUBSYS_2274",
};

// The platform whose all-in-one panel keeps its backlight on a manufacturer
// code and has one colour preset.
inline constexpr std::array<std::u16string_view, 1> PellinPlatformIds = {u"&SUBSYS_27A0"};

// The tokens searched for in the feature byte, in this order.
inline constexpr std::array<std::u16string_view, 2> FeatureTokens = {u"nS", u"nT"};

// Per-panel channel factors of the low-blue table; the panel id is a monitor
// model id as it stands in the monitor's device id. Looked up in row order, so
// of two rows for one panel the first counts.
struct PanelChannelFactors {
    std::u16string_view panelId;
    double red;
    double green;
    double blue;
};

inline constexpr std::array<PanelChannelFactors, 13> LowBluePanels = {{
    {u"NRV1A21", 1.0, 1.0, 0.7413}, {u"NRV1A24", 1.0, 1.0, 0.75},   {u"NRV1B27", 1.0, 1.0, 0.78},
    {u"NRV1B2C", 1.0, 1.0, 0.8},    {u"NRV2C10", 1.0, 1.0, 0.82},   {u"NRV2C14", 1.0, 1.0, 0.85},
    {u"BOE0A6E", 1.0, 1.0, 0.76},   {u"BOE0B8D", 1.0, 1.0, 0.79},   {u"AUO3C9A", 1.0, 1.0, 0.88},
    {u"AUO3C9A", 1.0, 1.0, 0.9},    {u"LGD06F1", 1.0, 1.0, 0.77},   {u"SHP14D0", 1.0, 1.0, 0.83},
    {u"CSO1402", 1.0, 1.0, 0.87},
}};

// `text` contains `part` when `part` occurs in it as an exact run of UTF-16
// code units: case-sensitive, no other normalisation. The empty text is
// contained in every text.
bool Contains(std::u16string_view text, std::u16string_view part);

// Whether an entry of `list` contains the board product (the entry is the
// longer text: "22D8" matches "&SUBSYS_22D8"). An empty board product matches
// no entry: it would otherwise be contained in all of them.
bool ListHoldsBoardProduct(PlatformList list, std::u16string_view boardProduct);

// Whether the device id (or driver matching id) contains an entry of `list`.
bool IdHoldsListEntry(std::u16string_view deviceId, PlatformList list);

// Whether the feature-byte value, less its last two characters (a value of one
// character is used whole), contains one of FeatureTokens anywhere.
bool FeatureByteHoldsToken(std::u16string_view value);

} // namespace Tarnel
