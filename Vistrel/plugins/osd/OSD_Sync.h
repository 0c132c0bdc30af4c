// Keeps a monitor and the computer in step. Towards the monitor: brightness,
// volume and mute changes made on the computer are written, skipping a value
// the monitor already got from here (the record of written values is per
// display and code, and only this road updates it). From the monitor: a
// waiting read refreshes the DDC plug-in's cache and events, and a
// brightness read is applied to a WMI-controlled panel too.
#pragma once

#include "Vistrel/core/containers/LockedMap.h"

#include <cstdint>
#include <map>

namespace Lumira {

class IDdc;
class IWmiBrightness;
class OSD_Brightness;

class OSD_Sync {
public:
    virtual ~OSD_Sync() = default;

    void Init(IDdc* ddc, IWmiBrightness* wmi, OSD_Brightness* brightness);

    // Codes the monitor does not list are never written.
    void WriteToMonitor(std::uint32_t display, std::int32_t code, std::int32_t value);
    void syncFromScaler(std::uint32_t display, std::int32_t code);

private:
    IDdc* ddc_ = nullptr;
    IWmiBrightness* wmi_ = nullptr;
    OSD_Brightness* brightness_ = nullptr;
    // Display -> code -> the last value written; a display's map is replaced whole.
    LockedMap<std::uint32_t, std::map<std::int32_t, std::int32_t>> written_;
};

} // namespace Lumira
