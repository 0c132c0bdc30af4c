/*
 * Loads a display's colour spaces from an INI file chosen from the gm_ files of the program
 * folder. The constructor claims a file, by the display's PNP id if one matches and otherwise by
 * display number; the loader thread then finds it again and LoadFile turns its sections into names
 * and records. The vendor of the first listed driver decides which keys a gamut section is read
 * with. Most values are read through a reader that uses the previous key's text as the default, so
 * the order of reads affects the result.
 */
#include "Vistrel/display/colorspace/ColorSpaceDataIni.h"

#include "Platform/core/Text.h"
#include "Platform/files/WindowsPath.h"
#include "Vistrel/display/DisplaySystem.h"
#include "Vistrel/display/TraceLog.h"
#include "Vistrel/display/colorspace/ColorSpaceTables.h"
#include "Vistrel/display/colorspace/FindFileInFolderTree.h"

#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <vector>

namespace {

constexpr const char* kNativeKeys[8] = {"Rx", "Ry", "Gx", "Gy", "Bx", "By", "Wx", "Wy"};
constexpr const char* kNativeDefaults[8] = {"0.6645", "0.3196", "0.2274", "0.6690", "0.1426", "0.0706", "0.3202", "0.3313"};
constexpr const char* kProfileKeys[ColorProfileValues::kFieldCount] = {
    "cbSize", "whtLuminance", "whtX", "whtY", "redX", "redY", "greenX", "greenY",
    "blueX", "blueY", "gama_A0", "gama_A1", "gama_A2", "gama_A3", "Type"};

float TextToFloat(const std::string& text) { return text.empty() ? 0.0f : std::strtof(text.c_str(), nullptr); }

// The integer at the start of the text, kept to its low 32 bits; an empty text leaves `value`.
void TextToInt(const std::string& text, std::int64_t& value)
{
    if (text.empty()) {
        return;
    }
    errno = 0;
    // Out-of-range text saturates at the 64-bit limit before the cut: 4294967297 gives 1, and a
    // number too long for 64 bits gives -1. Text without leading digits gives 0.
    const long long parsed = std::strtoll(text.c_str(), nullptr, 10);
    value = static_cast<std::int32_t>(static_cast<std::uint32_t>(static_cast<unsigned long long>(parsed)));
}

// A number cut toward zero; one outside the 32-bit range, or not a number, is held at the range's edge or 0.
void TextToTruncatedInt(const std::string& text, std::int64_t& value)
{
    if (text.empty()) {
        return;
    }
    const double number = std::strtod(text.c_str(), nullptr);
    // Converting a double outside the target range is undefined, so these cases are settled before
    // the cast: 2.9 gives 2, -2.9 gives -2 and 1e12 gives 2147483647.
    if (std::isnan(number)) {
        value = 0;
    } else if (number >= 2147483647.0) {
        value = std::numeric_limits<std::int32_t>::max();
    } else if (number <= -2147483648.0) {
        value = std::numeric_limits<std::int32_t>::min();
    } else {
        value = static_cast<std::int32_t>(number);
    }
}

// Reads one key of a section, its default the previous key's text.
struct SectionReader {
    LumiraSDK::CIniFile& file;
    const std::string& section;
    std::string text;

    const std::string& Next(const char* key)
    {
        // The text goes in as the default and comes out as the value, so a missing key repeats the
        // one read before it. The reference returned shows the new text after the next call.
        file.GetStringBuffered(section, key, text);
        return text;
    }
};

std::string ProgramFolder() { return ColorSpaceProgramFolder(); }

} // namespace

GamutVendorTag GamutVendorTagOf(const std::string& driverName)
{
    // Only the first 20 characters count, and case does not. The tests run in order, so a name
    // holding two of the marks goes to the earlier vendor; nv2_disp would be Nvidia.
    const std::string tag = Platform::ToUpperAscii(driverName.substr(0, 20));
    if (tag.find("NVIDIA") != std::string::npos || tag.find("NV2") != std::string::npos) {
        return GamutVendorTag::Nvidia;
    }
    if (tag.find("AMD") != std::string::npos || tag.find("ATI") != std::string::npos) {
        return GamutVendorTag::Amd;
    }
    if (tag.find("INTEL") != std::string::npos) {
        return GamutVendorTag::Intel;
    }
    return GamutVendorTag::None;
}

ColorSpaceEntry ReadGamutRecord(LumiraSDK::CIniFile& file, const std::string& section, GamutVendorTag tag)
{
    // The key order fixes the place in record.gamut. Nvidia has rows of four with an offset at the
    // end, so index 3 is Wp_Offx; for the other two vendors index 3 is Ry, and AMD puts its white
    // at 9 to 11.
    static const std::vector<const char*> nvidia = {"Rx", "Gx", "Bx", "Wp_Offx", "Ry", "Gy", "By", "Wp_Offy",
                                                    "Rz", "Gz", "Bz", "Wp_Offz"};
    static const std::vector<const char*> amd = {"Rx", "Gx", "Bx", "Ry", "Gy", "By", "Rz", "Gz", "Bz", "Wx", "Wy", "Wz"};
    static const std::vector<const char*> intel = {"Rx", "Gx", "Bx", "Ry", "Gy", "By", "Rz", "Gz", "Bz"};
    ColorSpaceEntry record;
    const std::vector<const char*>* keys = tag == GamutVendorTag::Nvidia ? &nvidia
                                           : tag == GamutVendorTag::Amd  ? &amd
                                           : tag == GamutVendorTag::Intel ? &intel
                                                                          : nullptr;
    if (!keys) {
        return record;
    }
    SectionReader reader{file, section, {}};
    for (std::size_t i = 0; i < keys->size(); ++i) {
        record.gamut[i] = TextToFloat(reader.Next((*keys)[i]));
    }
    if (tag == GamutVendorTag::Intel) {
        return record;
    }
    // These defaults survive only an empty text. The reader still holds the last matrix key, so
    // with Src missing and Wz at 1.08883, AMD gets Src 1.
    std::int64_t src = 2;
    std::int64_t out = 2;
    if (tag == GamutVendorTag::Nvidia) {
        // Nvidia reads the leading integer and AMD a truncated number, which differ for a text
        // like 2e1: 2 here, 20 there.
        TextToInt(reader.Next("Src"), src);
        TextToInt(reader.Next("Out"), out);
    } else {
        TextToTruncatedInt(reader.Next("Src"), src);
        TextToTruncatedInt(reader.Next("Out"), out);
    }
    record.Src = static_cast<std::int32_t>(src);
    record.Out = static_cast<std::int32_t>(out);
    return record;
}

CColorSpaceDataIni::CColorSpaceDataIni(const ColorSpaceDisplay& display)
    : CColorDataObject(display.displayNumber, display.pnpId, "")
{
    // A match has already claimed its file and set fileName_, so nothing is left to do.
    if (FindIniFileByPnpId()) {
        return;
    }
    char name[32];
    std::snprintf(name, sizeof name, "gm_%d.ini", displayNumber_);
    fileName_ = name;
    // Stays set even when the first free file replaces the numbered one below, so GetNativeGamut
    // writes the PNP id into that file too.
    nameFromNumber_ = true;
    if (!ClaimGmIniName(fileName_)) {
        // If no free file is left either, fileName_ remains the numbered name, for example
        // gm_2.ini for display 2.
        if (auto first = ClaimFirstGmIniName()) {
            fileName_ = *first;
        }
    }
}

bool CColorSpaceDataIni::FindIniFileByPnpId()
{
    bool found = false;
    std::string folder;
    const std::string programFolder = ProgramFolder();
    for (const auto& name : UnclaimedGmIniNames()) {
        std::string wanted = name;
        // Once the first name was found, later names count as found in its folder.
        if (!FindFileInFolderTree(found, wanted, programFolder, folder)) {
            // Failing to find the first name ends the whole search, not just this name.
            return false;
        }
        LumiraSDK::CGMIniFile file(Platform::JoinWindowsPath(folder, name));
        // Compared exactly, including case.
        if (file.GetString("Display", "PNPID", "") == displayPnpId_) {
            ClaimGmIniName(name);
            fileName_ = name;
            matchedByPnpId_ = true;
            return true;
        }
    }
    return false;
}

std::string CColorSpaceDataIni::FindClaimedFile()
{
    bool found = false;
    std::string wanted = fileName_;
    std::string folder;
    if (!FindFileInFolderTree(found, wanted, ProgramFolder(), folder)) {
        return {};
    }
    return Platform::JoinWindowsPath(folder, fileName_);
}

bool CColorSpaceDataIni::GetNativeGamut(NativeGamut& out)
{
    // Searched anew on each call; without a file the result is false and the output is not
    // touched.
    const std::string path = FindClaimedFile();
    if (path.empty()) {
        return false;
    }
    LumiraSDK::CGMIniFile file(path);
    if (nameFromNumber_) {
        // Binds the file to the display for later runs.
        file.SetString("Display", "PNPID", displayPnpId_);
    }
    for (std::size_t i = 0; i < out.size(); ++i) {
        // Each key starts from its own default here, unlike in SectionReader, so a missing Gy
        // gives 0.6690 and not the green x.
        std::string text = kNativeDefaults[i];
        file.GetStringBuffered("NativeGamut", kNativeKeys[i], text);
        out[i] = std::strtof(text.c_str(), nullptr);
    }
    return true;
}

DWORD CColorSpaceDataIni::DataLoadThread()
{
    std::list<std::string> drivers;
    if (CLumiraDisplaySystem* system = GetDisplaySystem()) {
        system->GetDriverNames(drivers);
    }
    // The first driver listed sets the tag, whichever display this source serves. With no driver
    // the gamut records keep their initial values.
    const GamutVendorTag tag = drivers.empty() ? GamutVendorTag::None : GamutVendorTagOf(drivers.front());
    setupDisplayPNPcodes();
    const std::string path = FindClaimedFile();
    if (path.empty()) {
        // Cleared before the event is set, because the owner may look at it right after.
        valid_ = false;
        TraceMain(0, "accessColorspaceLibrary() FAILED.\n");
        SetLoadedEvent();
        return FALSE;
    }
    LoadFile(path, tag);
    SetLoadedEvent();
    return TRUE;
}

void CColorSpaceDataIni::LoadFile(const std::string& path, GamutVendorTag tag)
{
    LumiraSDK::CGMIniFile file(path);
    std::list<std::string> values;
    file.GetSectionValues("Gamuts", values);
    // The prefixed names double as section names: a value sRGB under Gamuts is read from the
    // section Matrix_sRGB. The lists are appended to and not cleared, which relies on the loader
    // running once.
    for (const auto& v : values) {
        gamutNames_.push_back("Matrix_" + v);
    }
    values.clear();
    file.GetSectionValues("GammaRamps", values);
    std::vector<std::string> rampNames(values.begin(), values.end());
    for (const auto& v : rampNames) {
        gammaRampNames_.push_back("GammaRamp_" + v);
    }
    values.clear();
    file.GetSectionValues("ColorProfileTypes", values);
    for (const auto& v : values) {
        colorProfileNames_.push_back("ColorProfileData_" + v);
    }

    if (tag == GamutVendorTag::Nvidia) {
        TraceMain(3, "DataLoadThread Ini NV2 Setup");
    } else if (tag == GamutVendorTag::Amd) {
        TraceMain(3, "LoadColorSpacesFromIniThread ATI Setup");
    }
    TraceMain(3, "LoadColorSpacesFromIniThread Load GamutTypes Data");
    for (const auto& name : gamutNames_) {
        // One record is added per name even without a vendor tag, because the ramps below are
        // matched to records by position.
        gamutRecords_.push_back(ReadGamutRecord(file, name, tag));
    }

    TraceMain(3, "LoadColorSpacesFromIniThread Load GammaRamps Data");
    // The i-th ramp fills the i-th gamut record; ramps beyond the records have none to fill.
    for (std::size_t i = 0; i < gammaRampNames_.size() && i < gamutRecords_.size(); ++i) {
        ColorSpaceEntry& record = gamutRecords_[i];
        SectionReader reader{file, gammaRampNames_[i], {}};
        // Reader and value live across all three channels, so a gap repeats the last entry read,
        // and a missing Green[0] takes the last red one. Only the low 16 bits reach the ramp:
        // 70000 becomes 4464.
        std::int64_t value = 0;
        const std::pair<const char*, std::array<std::uint16_t, ColorSpaceEntry::kRampSize>*> channels[] = {
            {"Red", &record.red}, {"Green", &record.green}, {"Blue", &record.blue}};
        for (const auto& [channel, ramp] : channels) {
            for (std::size_t k = 0; k < ColorSpaceEntry::kRampSize; ++k) {
                char key[16];
                std::snprintf(key, sizeof key, "%s[%zu]", channel, k);
                TextToInt(reader.Next(key), value);
                (*ramp)[k] = static_cast<std::uint16_t>(value);
            }
        }
        // Stores a copy under the bare ramp name, without the GammaRamp_ prefix, once the ramps
        // are filled. A repeated name keeps its first record.
        gammaRampRecords_.emplace(rampNames[i], record);
    }

    for (const auto& name : colorProfileNames_) {
        const auto underscore = name.rfind('_');
        // The part after the last underscore must name a ramp: ColorProfileData_sRGB looks for
        // sRGB, but a profile called Wide_RGB looks for RGB.
        const std::string key = underscore == std::string::npos ? name : name.substr(underscore + 1);
        const auto ramp = gammaRampRecords_.find(key);
        if (ramp == gammaRampRecords_.end()) {
            // Such a profile stays in the list of names but gets no record.
            continue;
        }
        // Starting from 0 gives a missing first key a value; later gaps repeat the key before
        // them.
        SectionReader reader{file, name, "0"};
        std::int64_t value = 0;
        for (std::size_t k = 0; k < ColorProfileValues::kFieldCount; ++k) {
            TextToInt(reader.Next(kProfileKeys[k]), value);
            // Written into the stored ramp record, which is then copied under the full profile
            // name. The matching entry in gamutRecords_ is a separate copy and does not get these
            // values.
            ramp->second.colorProfileValues.values[k] = static_cast<std::uint16_t>(value);
        }
        colorProfileRecords_.emplace(name, ramp->second);
    }

    std::string panel;
    file.GetStringBuffered("Display", "PNPID", panel);
    panelId_ = panel;
}
