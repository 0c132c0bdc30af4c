/*
 * Picks the DDC channel class for a display and creates it. SelectDdcChannelKind tries its rules
 * in a fixed order, and the first match wins; IsInternalPanelDisplay serves its first rule by
 * comparing the display's record with the WMI panel instance. MakeDdcChannel then turns the chosen
 * kind into an object.
 */
#include "Vistrel/plugins/ddc/DdcChannelSelection.h"

#include "Vistrel/core/detection/TestSystemInfo.h"
#include "Vistrel/core/features/IDisplay.h"
#include "Vistrel/core/features/IWmiBrightness.h"
#include "Vistrel/core/product/IProduct.h"
#include "Vistrel/core/plugins/PluginAs.h"
#include "Vistrel/core/system/StringUtilities.h"
#include "Vistrel/plugins/ddc/DdcChannel_Pellin.h"
#include "Vistrel/plugins/ddc/DdcChannel_Quaro.h"
#include "Vistrel/plugins/ddc/DdcChannel_Tazmir.h"

#include "Platform/display/DisplayDevices.h"

#include "Tarnel/lists/PlatformLists.h"

namespace Lumira {

namespace {

IDisplay* DisplaysOf(IProduct* product)
{
    return PluginAs<IDisplay>(product, PluginIds::Displays);
}

} // namespace

bool IsInternalPanelDisplay(IProduct* product, std::uint32_t display, bool (*platformTest)())
{
    // Tested first, so on other platforms the plug-ins are not asked at all.
    if (platformTest == nullptr || !platformTest()) {
        return false;
    }
    IDisplay* displays = DisplaysOf(product);
    DisplayInfo record;
    if (displays == nullptr || !displays->GetDisplayInfo(display, record)) {
        return false;
    }
    auto* wmi = PluginAs<IWmiBrightness>(product, PluginIds::WmiBrightness);
    const std::string instance = wmi != nullptr ? wmi->GetInstanceName() : std::string();
    // The backslashes on both sides demand a whole path part: "NRV0A1B" matches
    // "DISPLAY\NRV0A1B\4&1a2b", but "NRV0A1" does not.
    if (!instance.empty() && instance.find("\\" + record.productId + "\\") != std::string::npos) {
        return true;
    }
    // Reached when WMI gives no instance or another model. Lower-casing lets "All-In-One" match.
    return ToLower(record.monitorName).find("all-in-one") != std::string::npos;
}

DdcChannelKind SelectDdcChannelKind(IProduct* product, std::uint32_t display)
{
    // Either platform test is enough. Moving this below the later rules would let them claim a
    // panel that belongs here.
    if (IsInternalPanelDisplay(product, display, &TestSystemInfo::HasType8Adapter) ||
        IsInternalPanelDisplay(product, display, &TestSystemInfo::IsTessupSystem)) {
        return DdcChannelKind::Quaro;
    }
    if (TestSystemInfo::IsMarloMonitorAt(display)) {
        return DdcChannelKind::Tazmir;
    }
    if (IsListedAdapterPresent()) {
        // An unreadable record is tested empty.
        DisplayInfo record;
        IDisplay* displays = DisplaysOf(product);
        if (displays != nullptr) {
            displays->GetDisplayInfo(display, record);
        }
        // The adapter alone does not decide: the display itself must also be the all-in-one panel,
        // or it falls through to the default.
        if (TestSystemInfo::IsAllInOnePanel(DisplayProbe::FromProduct(product), record)) {
            return DdcChannelKind::Pellin;
        }
    }
    return DdcChannelKind::NorvikAIO;
}

std::shared_ptr<IDdcChannel> MakeDdcChannel(DdcChannelKind kind, IProduct* product, std::uint32_t display)
{
    switch (kind) {
    case DdcChannelKind::Quaro:
        return std::make_shared<DdcChannel_Quaro>(product, display);
    case DdcChannelKind::Tazmir:
        return std::make_shared<DdcChannel_Tazmir>(product, display);
    case DdcChannelKind::Pellin:
        return std::make_shared<DdcChannel_Pellin>(product, display);
    // Leaves the switch for the shared return below, which therefore also catches a value outside
    // the enumeration.
    case DdcChannelKind::NorvikAIO:
        break;
    }
    return std::make_shared<DdcChannel_NorvikAIO>(product, display);
}

} // namespace Lumira
