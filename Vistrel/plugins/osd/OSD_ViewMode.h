// The view modes of the on-screen-display plug-ins: a number on control code
// 220. A monitor that implements the code gets the number as it is. Elsewhere
// the mode is carried out here and kept per display ("ViewMode" under the
// display's uid): on other computers as the mode's contrast and colour
// preset, on the product line's computers as the panel's one-dimensional
// table (Ferrow), the colour-mode plug-in's tables (product-id displays) or a
// run of Lumira's ICC profile tool. Calls come from the owner's worker, and
// the reads also from the callers of IOsd; the current-modes map is locked.
// Failures of the tool, the tables or the colour-mode plug-in are not
// reported: the mode is stored and announced all the same.
#pragma once

#include "Vistrel/core/containers/LockedMap.h"

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace Lumira {

class IDdc;
class IDisplay;
class IGdi;
class IProduct;
class IStorage;
class OSD_Brightness;
struct DisplayInfo;

class OSD_ViewMode {
public:
    static constexpr const char* ViewModeValue = "ViewMode";
    static constexpr std::int32_t FerrowLowBlueMode = 77;

    virtual ~OSD_ViewMode() = default;

    // Once, from the owner's start-up, with the product display.
    void Init(std::uint32_t display, IDisplay* displays, IDdc* ddc, IGdi* gdi, OSD_Brightness* brightness,
              IProduct* owner);

    bool SetMode(std::uint32_t display, std::int32_t mode);
    // -1 when the monitor's own code gives nothing.
    std::int32_t GetCurrentMode(std::uint32_t display);
    bool GetSupportedModes(std::uint32_t display, std::vector<std::int32_t>* modes);
    bool GetModeSettings(std::int32_t mode, std::int32_t& contrast, std::int32_t& colorPreset);
    void StoreMode(std::uint32_t display, std::int32_t mode);
    std::int32_t LoadStoredMode(std::uint32_t display);
    static bool ListPlatformModes(std::uint32_t display, std::vector<std::int32_t>* modes);
    // Whether DXGI reports the display's output in HDR.
    static bool IsHdrOutput(const DisplayInfo& record);

private:
    bool Lists(std::uint32_t display, std::int32_t code) const;
    std::uint32_t ProductDisplay() const;
    bool ApplyOnOtherComputer(std::uint32_t display, std::int32_t mode);
    // True when the mode was applied (and so is stored and announced).
    bool ApplyOnPlatform(std::uint32_t display, std::int32_t mode, const DisplayInfo& record);
    void RunProfileTool(std::int32_t mode, const DisplayInfo& record);
    // To the monitor when it lists the code, else to the gamma emulation.
    void WriteCode(std::uint32_t display, std::int32_t code, std::int32_t value);
    std::string UidOf(std::uint32_t display, DisplayInfo* record = nullptr) const;

    IStorage* storage_ = nullptr;
    IDisplay* displays_ = nullptr;
    IDdc* ddc_ = nullptr;
    IGdi* gdi_ = nullptr;
    IProduct* owner_ = nullptr;
    std::map<std::int32_t, std::string> names_;
    LockedMap<std::uint32_t, std::int32_t> currentModes_;
};

} // namespace Lumira
