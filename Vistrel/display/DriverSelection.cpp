/*
 * Chooses which drivers look for displays and runs them, either for the primary adapter alone or
 * for all attached adapters. Both ways first clear the previous run, then turn vendor words in the
 * adapter texts into driver names with a DDC suffix, and try each name by loading the driver and
 * enumerating through it. While the display map stays empty, they fall back to fixed names. The
 * display snapshot is replaced at the very end and only when displays were found.
 */
#include "Vistrel/display/DisplaySystem.h"

#include "Platform/core/Text.h"
#include "Vistrel/display/Caching.h"
#include "Vistrel/display/Display.h"
#include "Vistrel/display/DisplayUtilities.h"
#include "Vistrel/display/Driver.h"
#include "Vistrel/display/DriverFactory.h"
#include "Vistrel/display/Enumeration.h"
#include "Vistrel/display/VendorWords.h"

#include <algorithm>
#include <bit>

namespace {

// The driver factory compares names exactly, so the suffix decides the driver class: "intel" with
// mode 2 becomes "intel_ddcci". Any mode other than 1 and 2 gives the plain name.
std::string Suffix(int ddcMode)
{
    switch (ddcMode) {
    case 1: return "_noddcci";
    case 2: return "_ddcci";
    default: return "";
    }
}

// The Intel base name: the common user interface driver by processor
// generation, else a control-library driver by the primary adapter's driver version.
std::string IntelBaseName(bool alternative)
{
    DWORD generation = 0;
    GetCpuGeneration(&generation);
    // The two rules differ only for generation 0, which stands for a brand text without a usable
    // number: the alternative rule takes it as older, the other goes on to the driver version.
    const bool older = alternative ? generation < 12 : generation >= 1 && generation <= 11;
    if (older) {
        return "intel";
    }
    std::string version;
    GetPrimaryDriverVersion(version);
    // An empty base name is not a failure; the factory answers names it does not know with the GDI
    // driver.
    if (version.empty()) {
        return "";
    }
    const char* threshold = alternative ? "30.0.101.1692" : "30.0.101.1685";
    // The threshold itself still counts as the lower side. Version 30.0.101.1690 gives intelIGCL10
    // by the normal rule and intelIGCL06 by the alternative one.
    return IsVersionLower(threshold, version) ? "intelIGCL10" : "intelIGCL06";
}

} // namespace

CDriver* CLumiraDisplaySystem::GetDriverByName(const std::string& name)
{
    CDriver* driver = DriverForName(name);
    if (driver) {
        // Recorded at lookup, before loading, so this can name a driver that then finds no
        // display.
        currentDriverName_ = name;
    }
    return driver;
}

// Must run before any driver is tried: the later steps take a non-empty display map as success,
// and displays left from an earlier run would pass that test.
void CLumiraDisplaySystem::BeginEnumeration(int ddcMode)
{
    usedDriverNames_.clear();
    ClearDisplays();
    if (const auto cache = GetDisplayCache()) {
        cache->Clear();
        cache->SetValid(false);
    }
    ddcMode_ = ddcMode;
}

bool CLumiraDisplaySystem::TryName(const std::string& name, CEnumeration& enumeration, bool keepMonitorList)
{
    CDriver* driver = GetDriverByName(name);
    // A name is listed as used only after it succeeded, so it does not run twice in one
    // enumeration, while a name that failed may be tried again.
    if (!driver || std::find(usedDriverNames_.begin(), usedDriverNames_.end(), name) != usedDriverNames_.end()) {
        return false;
    }
    if (!driver->LoadLib()) {
        return false;
    }
    CardInfo scratch;
    driver->GetCardInfo(0, &scratch);
    enumeration.Enumerate(driver);
    if (keepMonitorList) {
        enumeration.CopyMonitorList(monitorList_);
    }
    // The count covers the whole map, including displays that an earlier driver of this run added.
    if (DisplayMapSize() == 0) {
        return false;
    }
    usedDriverNames_.push_back(name);
    return true;
}

bool CLumiraDisplaySystem::EnumeratePrimaryAdapter(int ddcMode)
{
    BeginEnumeration(ddcMode);
    CEnumeration enumeration(this);
    const std::string suffix = Suffix(ddcMode);
    Platform::DISPLAY_DEVICEA primary;
    GetPrimaryDisplayDevice(&primary);
    const std::string text = Platform::ToLowerAscii(primary.DeviceString);
    // There is no break, so each vendor word found in the adapter text gets its try. The text is
    // in lower case, so the words have to be as well.
    for (const auto& word : VendorWords()) {
        if (text.find(word.word) != std::string::npos) {
            TryName(word.baseName + suffix, enumeration, false);
        }
    }
    for (const char* name : {"amd", "nvidia", "intel"}) {
        if (DisplayMapSize() != 0) {
            break;
        }
        TryName(name + suffix, enumeration, false);
    }
    if (DisplayMapSize() == 0) {
        return false;
    }
    SetCursorToFirst();
    ReplaceDisplaySnapshot(DisplayMapCopy());
    return true;
}

bool CLumiraDisplaySystem::EnumerateAdapters(int ddcMode) { return EnumerateWithRule(ddcMode, false); }

bool CLumiraDisplaySystem::EnumerateAdaptersAlt(int ddcMode) { return EnumerateWithRule(ddcMode, true); }

// The alternative flag changes nothing but the choice of the Intel driver.
bool CLumiraDisplaySystem::EnumerateWithRule(int ddcMode, bool alternative)
{
    BeginEnumeration(ddcMode);
    CEnumeration enumeration(this);
    const std::string suffix = Suffix(ddcMode);
    std::vector<AdapterEntry> adapters;
    EnumDisplayAdapters(adapters);

    unsigned mask = 0;
    std::vector<std::string> candidates;
    for (const auto& adapter : adapters) {
        const std::string text = Platform::ToLowerAscii(adapter.device.DeviceString);
        for (const auto& word : VendorWords()) {
            if (text.find(word.word) != std::string::npos) {
                // Adapters with the same vendor bit count once: two of one vendor and one of
                // another make 2 vendors, which also sets the flag for several vendors.
                mask |= word.vendorBit;
                candidates.push_back(text);
                break;
            }
        }
    }
    const auto vendors = static_cast<DWORD>(std::popcount(mask));
    // Set before the first try, so that the enumeration already knows the vendor count when a
    // driver runs.
    enumeration.SetVendorCount(vendors, vendors >= 2);

    for (const auto& text : candidates) {
        for (const auto& word : VendorWords()) {
            if (text.find(word.word) == std::string::npos) {
                continue;
            }
            // Intel is the one vendor whose base name depends on the machine; the others take it
            // from the word table.
            const std::string base = word.vendorBit == kKindIntelCui ? IntelBaseName(alternative) : word.baseName;
            if (TryName(base + suffix, enumeration, true)) {
                break;
            }
        }
    }
    if (DisplayMapSize() == 0) {
        // Unlike the fallback for the primary adapter, this loop does not stop at the first
        // success, so several drivers can add displays.
        for (const char* name : {"amd", "nvidia", "intel", "intelIGCL10", "intelIGCL06"}) {
            TryName(name + suffix, enumeration, true);
        }
    }
    if (DisplayMapSize() == 0) {
        // The last resort: the factory maps this name to the GDI driver, and its load result is
        // not checked.
        CDriver* gdi = GetDriverByName("gpudriver");
        gdi->LoadLib();
        CardInfo scratch;
        gdi->GetCardInfo(0, &scratch);
        enumeration.Enumerate(gdi);
        enumeration.CopyMonitorList(monitorList_);
        if (DisplayMapSize() == 0) {
            return false;
        }
        usedDriverNames_.push_back("gpudriver");
    }
    // Walks a copy of the map, so changes to the live map cannot disturb the loop.
    for (auto& [key, display] : DisplayMapCopy()) {
        display->InitColorMathAlt(0);
    }
    SetCursorToEnd();
    ReplaceDisplaySnapshot(DisplayMapCopy());
    return true;
}
