/*
 * Binds both on-screen-display plug-ins to the rest of the program. Find asks the owner for the
 * plug-ins and keeps bare pointers, which are tested before use where they may be null.
 * SupportedValues then picks who answers for a control code, and Listen subscribes the two
 * callbacks. Nothing is cached beyond the pointers, so the product display is worked out afresh
 * from Probe at each request.
 */
#include "Vistrel/plugins/osd/OsdPeers.h"

#include "Vistrel/core/events/EventListener.h"
#include "Vistrel/core/events/SystemEventId.h"
#include "Vistrel/core/features/IDdc.h"
#include "Vistrel/core/features/IDisplay.h"
#include "Vistrel/core/features/IGdi.h"
#include "Vistrel/core/features/ILumiraService.h"
#include "Vistrel/core/features/IMasterVolume.h"
#include "Vistrel/core/features/IWmiBrightness.h"
#include "Vistrel/core/features/IZentuService.h"
#include "Vistrel/core/features/VcpCodes.h"
#include "Vistrel/core/plugins/IPlugin.h"
#include "Vistrel/core/plugins/PluginAs.h"
#include "Vistrel/plugins/osd/OSD_Brightness.h"
#include "Vistrel/plugins/osd/OSD_ViewMode.h"
#include "Vistrel/plugins/osd/OsdValueFields.h"

#include <algorithm>
#include <iterator>

namespace Lumira {

namespace {


constexpr std::uint32_t SystemEvents[] = {SystemEventId::PrivateMessage, SystemEventId::SessionChange,
                                          SystemEventId::PowerBroadcast, SystemEventId::DisplayChange,
                                          SystemEventId::ForegroundChanged};
constexpr PluginID DataSources[] = {PluginIds::Ddc, PluginIds::WmiBrightness, PluginIds::Volume, PluginIds::Displays};

} // namespace

OsdPeers OsdPeers::Find(IProduct* owner, IMasterVolume** volume)
{
    OsdPeers peers;
    peers.displays = PluginAs<IDisplay>(owner, PluginIds::Displays);
    peers.ddc = PluginAs<IDdc>(owner, PluginIds::Ddc);
    peers.wmi = PluginAs<IWmiBrightness>(owner, PluginIds::WmiBrightness);
    if (volume != nullptr) {
        *volume = PluginAs<IMasterVolume>(owner, PluginIds::Volume);
    }
    peers.zentuService = PluginAs<IZentuService>(owner, PluginIds::DisplayService);
    peers.lumiraService = PluginAs<ILumiraService>(owner, PluginIds::DisplayService);
    peers.gdi = PluginAs<IGdi>(owner, PluginIds::GdiGamma);
    return peers;
}

// The cross-cast reaches the plug-in object behind the IDdc interface. A null ddc passes through
// the cast as null, so this also works when no such plug-in was found.
DisplayProbe OsdPeers::Probe() const
{
    DisplayProbe probe;
    probe.display = displays;
    probe.ddc = ddc;
    probe.ddcPlugin = dynamic_cast<IPlugin*>(ddc);
    return probe;
}

// On a false answer the caller's values stay untouched, since they are replaced only after a
// source has answered. `found` is taken by value, so merging into it never changes the caller's
// list.
bool OsdPeers::SupportedValues(OSD_Brightness& brightness, OSD_ViewMode& viewMode, std::uint32_t display,
                               std::uint8_t code, std::vector<std::int32_t> found,
                               std::vector<std::uint16_t>& values) const
{
    if (code == VcpCode::Volume || code == VcpCode::Mute) {
        return true;
    }
    bool answer = false;
    if (code == VcpCode::Brightness) {
        answer = brightness.GetSupportedValues(display, &found);
    } else if (code == VcpCode::DisplayMode) {
        // A refusal by the brightness or view-mode part is final. The monitor and gamma routes
        // below are tried for other codes only.
        answer = viewMode.GetSupportedModes(display, &found);
    } else if (ddc != nullptr && ddc->GetSupportedValues(display, code, &found)) {
        answer = true;
    } else {
        answer = gdi != nullptr && gdi->GetSupportedValues(display, code, found);
    }
    if (answer) {
        values.clear();
        // ToField clamps on the way to 16 bits: 70000 becomes 65535 and -1 becomes 0.
        std::transform(found.begin(), found.end(), std::back_inserter(values), OsdValueFields::ToField);
    }
    return answer;
}

void OsdPeers::Listen(EventListener& listener, IProduct* owner, ISystemEvent* system, IDataEvent* data)
{
    if (owner == nullptr) {
        return;
    }
    for (std::uint32_t type : SystemEvents) {
        listener.ListenTyped(owner, type, system);
    }
    for (PluginID source : DataSources) {
        listener.ListenTyped(owner, source, data);
    }
}

} // namespace Lumira
