// The plug-ins both on-screen-display plug-ins (OSDPlugin, OSDCalPlugin) work
// through, found once at start, and what the two do alike on top of them.
#pragma once

#include "Vistrel/core/detection/TestSystemInfo.h"

#include <cstdint>
#include <vector>

namespace Lumira {

class EventListener;
class IDataEvent;
class IDdc;
class IDisplay;
class IGdi;
class IMasterVolume;
class ILumiraService;
class IProduct;
class ISystemEvent;
class IWmiBrightness;
class IZentuService;
class OSD_Brightness;
class OSD_ViewMode;

struct OsdPeers {
    IDisplay* displays = nullptr;
    IDdc* ddc = nullptr;
    IWmiBrightness* wmi = nullptr;
    IGdi* gdi = nullptr;
    ILumiraService* lumiraService = nullptr;
    IZentuService* zentuService = nullptr;

    // Looked up in the order that creates them; the volume plug-in too when
    // asked for, in its place after the WMI one.
    static OsdPeers Find(IProduct* owner, IMasterVolume** volume = nullptr);

    DisplayProbe Probe() const;
    std::uint32_t ProductDisplay() const { return TestSystemInfo::GetProductDisplayIndex(Probe()); }

    // Volume and mute answer true with nothing; brightness and view mode come
    // from their parts, other codes from the monitor, else from the emulation.
    // `found` is what the answer is merged into.
    bool SupportedValues(OSD_Brightness& brightness, OSD_ViewMode& viewMode, std::uint32_t display,
                         std::uint8_t code, std::vector<std::int32_t> found, std::vector<std::uint16_t>& values) const;

    // The system events and the plug-ins' data both listen to.
    static void Listen(EventListener& listener, IProduct* owner, ISystemEvent* system, IDataEvent* data);
};

} // namespace Lumira
