// Colour tables and saturation of the displays through the graphics-card
// colour plug-in (PluginIds::GraphicsColour).
//
// A display is named as the displays plug-in names it; 0 means its current
// display. Every operation answers false (GetVendorKind 0) while the plug-in
// is not ready or, where a display is looked up, when it has no such display;
// nothing is queued then. A true answer of a change means only that the change
// was queued for the plug-in's worker; driver failures stay there. Nothing
// throws across this interface.
#pragma once

#include <cstddef>
#include <cstdint>

namespace Lumira {

class IColorGraphicAPI {
public:
    // Red, green and blue ramps of 256 16-bit entries.
    static constexpr std::size_t MaxRampBytes = 1536;
    // 17 x 17 x 17 entries of 32 bits.
    static constexpr std::size_t Packed3DLutBytes = 19652;
    // The same grid, three doubles an entry.
    static constexpr std::size_t Double3DLutBytes = 117912;

    // Vendor kinds, as the driver interface's name gives them.
    static constexpr std::uint32_t KindIntel = 1;
    static constexpr std::uint32_t KindAmd = 2;
    static constexpr std::uint32_t KindNvidia = 4;
    static constexpr std::uint32_t KindDisplayService = 8;
    static constexpr std::uint32_t KindGdi = 16;
    static constexpr std::uint32_t KindIgcl06 = 32;
    static constexpr std::uint32_t KindIgcl10 = 64;

    virtual ~IColorGraphicAPI() = default;

    virtual bool IsDisplaySupported(std::uint32_t display) = 0;
    // Whether the display takes three-dimensional tables.
    virtual bool Is3DLutSupported(std::uint32_t display) = 0;
    // Copies at most MaxRampBytes (the rest of the table 0) and loads them on
    // the worker; a display whose driver refuses gets its GDI gamma ramp.
    virtual bool Set1DLut(std::uint32_t display, const std::uint8_t* ramp, std::size_t length) = 0;
    // The packed form (at most Packed3DLutBytes, the rest 0) for every
    // display that takes tables; an IGCL display takes the packed form whole
    // (entries R, G, B, 0 of bytes, first index slowest) or the double form
    // whole, and no other size.
    virtual bool Set3DLut(std::uint32_t display, const std::uint8_t* table, std::size_t length) = 0;
    // 0 is the driver's neutral saturation for every kind.
    virtual bool SetSaturation(std::uint32_t display, double value) = 0;
    // Ask the driver on the worker and wait for its answer.
    virtual bool IsSaturationSupported(std::uint32_t display) = 0;
    virtual bool ReservedQuery(std::uint32_t display) = 0;
    virtual bool IsPartialSaturationSupported(std::uint32_t display) = 0;
    virtual void ReservedNotify() = 0;
    // Identity ramps.
    virtual bool Reset1DLut(std::uint32_t display) = 0;
    // Identity three-dimensional table; false when the display takes none.
    virtual bool Reset3DLut(std::uint32_t display) = 0;
    // One of the Kind constants; 0 when not ready, unknown or unnamed.
    virtual std::uint32_t GetVendorKind(std::uint32_t display) = 0;
};

} // namespace Lumira
