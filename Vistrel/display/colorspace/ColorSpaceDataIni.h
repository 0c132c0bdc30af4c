// CColorSpaceDataIni: the source that reads one of the gm colour files
// "gm_1.ini" .. "gm_6.ini" of the program folder tree. It claims the file
// whose [Display] PNPID is the display's, else the one of its display number,
// and binds a file claimed by number to the display when it first reads it.
#pragma once

#include "Vistrel/display/colorspace/ColorDataObject.h"
#include "Vistrel/display/colorspace/GMIniFile.h"

#include <list>
#include <string>

// The key set of the gamut sections, by the first driver name's vendor.
enum class GamutVendorTag { None, Nvidia, Amd, Intel };

// "NVIDIA"/"NV2" give NVIDIA, "AMD"/"ATI" AMD, "INTEL" Intel, in this order
// of checks, on the upper-cased first 20 characters of the name.
GamutVendorTag GamutVendorTagOf(const std::string& driverName);

// One gamut record from its section; a missing key repeats the previous key's
// text, and a text that starts with no number gives 0.
ColorSpaceEntry ReadGamutRecord(LumiraSDK::CIniFile& file, const std::string& section, GamutVendorTag tag);

class CColorSpaceDataIni : public CColorDataObject {
public:
    explicit CColorSpaceDataIni(const ColorSpaceDisplay& display);

    bool FindIniFileByPnpId();
    bool GetNativeGamut(NativeGamut& out) override;
    bool IsBound() override { return matchedByPnpId_; }
    DWORD DataLoadThread() override;

    // Loads names and records from the file at `path` with the key set of `tag`.
    void LoadFile(const std::string& path, GamutVendorTag tag);

private:
    // The full path of the claimed file found by a fresh search; empty when not found.
    std::string FindClaimedFile();
};
