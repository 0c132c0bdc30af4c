/*
 * Builds the list of display modes for one display and names a mode from that same list. The
 * platform test picks one of two builders, which query the monitor type, the adapter and the
 * product's plug-ins on each call, so nothing is cached and a list can change between calls.
 */
#include "Vistrel/core/tables/DisplayModeItems.h"

#include "Vistrel/core/detection/TestSystemInfo.h"
#include "Vistrel/core/features/IColorControl3dLutOnly.h"
#include "Vistrel/core/features/IDdc.h"
#include "Vistrel/core/features/IOsd.h"
#include "Vistrel/core/features/VcpCodes.h"
#include "Vistrel/core/plugins/PluginAs.h"
#include "Vistrel/core/product/App.h"
#include "Vistrel/core/tables/ResourceStrings.h"

#include <iterator>

namespace Lumira {

namespace {

namespace Items = DisplayModeItems;

std::vector<DisplayModeItem> PlatformModes(const DisplayProbe& probe, std::uint32_t index)
{
    // Stays true for a display that is not the product's and when the colour plug-in is absent;
    // only the plug-in itself can turn it off.
    bool threeD = true;
    if (TestSystemInfo::IsProductDisplay(probe, index)) {
        if (auto* color = PluginAs<IColorControl3dLutOnly>(GetProduct(), PluginIds::ColorModes)) {
            threeD = color->Is3DLutSupported();
        }
    }
    std::vector<DisplayModeItem> items{Items::Default};
    // A wide-gamut panel without 3D LUT support takes neither branch and is left with Default and
    // Native.
    if (!IsWideGamutPanel(TestSystemInfo::GetMonitorType(probe, index))) {
        items.push_back(Items::PhotosAndVideos);
    } else if (threeD) {
        items.insert(items.end(), std::begin(Items::WideGamut), std::end(Items::WideGamut));
        if (TestSystemInfo::IsAllInOneDisplay()) {
            items.push_back(Items::AllInOneLowBlueLight);
        }
    }
    items.push_back(Items::Native);
    return items;
}

std::vector<DisplayModeItem> OtherComputerModes(const DisplayProbe& probe, std::uint32_t index)
{
    if (!TestSystemInfo::HasAllInOnePanel(probe)) {
        return {};
    }
    auto* ddc = PluginAs<IDdc>(GetProduct(), PluginIds::Ddc);
    // The first item depends on the monitor: Technicolor needs the DDC plug-in and support for
    // value 10, otherwise Standard with value 0 takes its place.
    std::vector<DisplayModeItem> items{
        ddc != nullptr && ddc->IsValueSupported(index, VcpCode::DisplayMode, Items::Technicolor.mode)
            ? Items::Technicolor
            : Items::Standard};
    const bool special = TestSystemInfo::HasType8Adapter() || TestSystemInfo::IsTessupSystem() ||
                         (TestSystemInfo::IsTazmirDisplayAt(index) && TestSystemInfo::IsMarloDisplayAt(index));
    if (special) {
        items.insert(items.end(), std::begin(Items::Special), std::end(Items::Special));
    } else {
        items.insert(items.end(), std::begin(Items::Plain), std::end(Items::Plain));
    }
    return items;
}

} // namespace

std::vector<DisplayModeItem> OfferedDisplayModes(const DisplayProbe& probe, std::uint32_t index)
{
    return TestSystemInfo::IsSupportedPlatform() ? PlatformModes(probe, index) : OtherComputerModes(probe, index);
}

std::string DisplayModeName(const DisplayProbe& probe, std::uint32_t index, std::uint16_t mode)
{
    // The same value can have different texts: 12 reads string 170 on an ordinary panel but 163 on
    // a wide-gamut one.
    for (const DisplayModeItem& item : OfferedDisplayModes(probe, index)) {
        if (item.mode == mode) {
            return LoadResString(item.text);
        }
    }
    return {};
}

} // namespace Lumira
