/*
 * Reads and changes the desktop map configuration, gamut, re-gamma ramps, colour values and
 * colour-temperature source through ADL. Each public operation takes the object lock, casts the
 * display to an AMD display and looks up its ADL entry points, answering FALSE when either is
 * missing. The per-display calls take their adapter and display indexes from the display's record.
 * Both view methods file what ReadDisplayMaps returns in cloneConfig_ or extendedConfig_, and a
 * later SetViewClone restores from there. Caller records are raw bytes, moved with memcpy after a
 * size check.
 */
#include "Vistrel/display/amd/AMDNODDCDriver.h"

#include "Platform/core/Clock.h"
#include "Vistrel/display/SdkDebugLog.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

// Upper limit on the maps restored from a saved extended configuration; further ones are dropped.
constexpr std::size_t kMaxSavedMaps = 8;
// The gamut reference takes the first 4 bytes and the gamut data the next 44, so 48 in all.
constexpr DWORD kGamutRecordSize = 4 + sizeof(ADLGamutData);
// Three channels of 256 entries with 2 bytes each: 3 * 256 * 2 = 1536.
constexpr DWORD kRampBytes = 1536;
// A 4-byte type followed by five 4-byte floats: 4 + 5 * 4 = 24.
constexpr DWORD kColorRecordSize = 24;

void Wait(DWORD milliseconds) { Platform::GetClock().SleepFor(Platform::Milliseconds(milliseconds)); }

} // namespace

CAMDNODDCDriver::CAMDNODDCDriver() { driverName_ = "ATI3 NODDC API"; }

// Formats one outcome text and stores it in version_, replacing the previous one; the flag only
// decides whether it goes to the debug log as well. Text beyond 255 characters is cut.
void CAMDNODDCDriver::ColorMessage(bool logged, const char* format, ...)
{
    char text[256];
    va_list arguments;
    va_start(arguments, format);
    std::vsnprintf(text, sizeof text, format, arguments);
    va_end(arguments);
    version_ = text;
    if (logged) {
        // The finished text is passed as an argument, not as the format, so a percent sign in it
        // is not interpreted again.
        SdkDebugLog("%s", text);
    }
}

// Queries adapter 0 and copies ADL's arrays into the vectors. Both outputs are written only on
// ADL_OK, so callers must initialise the clone flag themselves. The first map alone decides the
// flag, and an empty map list counts as not clone.
int CAMDNODDCDriver::ReadDisplayMaps(DisplayConfig* config, bool* clone)
{
    auto* get = AdlTable().Get<Adl::DisplayMapConfigGet>("ADL_Display_DisplayMapConfig_Get");
    if (!get) {
        return ADL_ERR_NOT_SUPPORTED;
    }
    int mapCount = 0;
    int targetCount = 0;
    ADLDisplayMap* maps = nullptr;
    ADLDisplayTarget* targets = nullptr;
    const int status = get(0, &mapCount, &maps, &targetCount, &targets, 1);
    if (status == ADL_OK) {
        // A null array or a negative count becomes an empty vector instead of a bad pointer range.
        config->maps.assign(maps, maps + (maps ? std::max(mapCount, 0) : 0));
        config->targets.assign(targets, targets + (targets ? std::max(targetCount, 0) : 0));
        *clone = !config->maps.empty() && (config->maps[0].displayMapValue & ADL_DISPLAYMAP_CLONE) != 0;
    }
    // ADL hands these arrays over to the caller. They are released whatever the status, and the
    // vectors hold their own copies by now.
    std::free(maps);
    std::free(targets);
    return status;
}

// Leaves the string argument untouched. Its effect is the saved configuration, which SetViewClone
// can restore when it next switches to that mode.
BOOL CAMDNODDCDriver::GetViewClone(CDisplay* display, std::string*)
{
    CObjectLock lock(*this);
    if (!AmdDisplayOf(display)) {
        return FALSE;
    }
    DisplayConfig config;
    bool clone = false;
    if (ReadDisplayMaps(&config, &clone) != ADL_OK) {
        return FALSE;
    }
    (clone ? cloneConfig_ : extendedConfig_) = std::move(config);
    return TRUE;
}

// Files the current layout, then reads it again into a working copy that is edited and sent back
// to ADL. Filing first is what makes a return possible: a switch from extended to clone leaves the
// old layout in extendedConfig_, and the next switch back starts from it.
BOOL CAMDNODDCDriver::SetViewClone(CDisplay* display, const std::string& request)
{
    CObjectLock lock(*this);
    if (!AmdDisplayOf(display)) {
        return FALSE;
    }
    // Compares with the byte value 1, not the character '1', which is 49; a request holding the
    // text "1" therefore asks for extended.
    const bool wantClone = !request.empty() && request[0] == 1;
    SdkDebugLog("[CAti3Driver::SetViewClone] call\n");
    // The mode is the current map's clone bit, read as the configuration is filed.
    DisplayConfig filed;
    bool clone = false;
    if (ReadDisplayMaps(&filed, &clone) == ADL_OK) {
        (clone ? cloneConfig_ : extendedConfig_) = filed;
    }
    const AdlFunctionTable adl = AdlTable();
    auto* set = adl.Get<Adl::DisplayMapConfigSet>("ADL_Display_DisplayMapConfig_Set");
    auto* primary = adl.Get<Adl::AdapterPrimaryGet>("ADL_Adapter_Primary_Get");
    if (!adl.Get<Adl::DisplayMapConfigGet>("ADL_Display_DisplayMapConfig_Get") || !set || !primary) {
        return FALSE;
    }
    SdkDebugLog("[CAti3Driver::SetViewClone] Start method\n");
    int primaryAdapter = 0;
    primary(&primaryAdapter);
    DisplayConfig current;
    bool currentClone = false;
    // The code below indexes maps[0] and targets[1] without further checks, so at least one map
    // and two targets are required here.
    if (ReadDisplayMaps(&current, &currentClone) != ADL_OK || current.targets.size() < 2 || current.maps.empty()) {
        return FALSE;
    }
    auto& maps = current.maps;
    auto& targets = current.targets;
    // The mode comes from the first read, the data to edit from the second.
    if (wantClone && !clone) {
        if (!cloneConfig_.maps.empty() && !cloneConfig_.targets.empty()) {
            // Only the first saved map is restored; any other current maps stay in the list and
            // are sent along.
            maps[0] = cloneConfig_.maps[0];
            maps[0].displayMapValue = ADL_DISPLAYMAP_CLONE;
            // Overwrites targets in place up to the shorter list, so the count never changes. With
            // three current and two saved targets, the third keeps its current data.
            std::copy_n(cloneConfig_.targets.begin(), std::min(targets.size(), cloneConfig_.targets.size()), targets.begin());
        } else {
            // With no saved clone layout, one is built by hand: map 0 covers two targets starting
            // at index 0, so targets 0 and 1 show the same picture.
            maps[0].displayMode.displayId = targets[1].displayId;
            maps[0].numDisplayTarget = 2;
            maps[0].firstDisplayTargetArrayIndex = 0;
            maps[0].displayMapMask = 15;
            maps[0].displayMapValue = ADL_DISPLAYMAP_CLONE;
            // Moves the second target onto adapter 0 and map 0, to agree with the map that now
            // covers it.
            targets[1].displayId.logicalAdapterIndex = 0;
            targets[1].displayId.physicalAdapterIndex = 0;
            targets[1].displayMapIndex = 0;
            // A second map is still part of the array passed to ADL, so it is marked as clone too.
            if (maps.size() > 1) {
                maps[1].displayMapValue = ADL_DISPLAYMAP_CLONE;
            }
        }
        const int status = set(0, static_cast<int>(maps.size()), maps.data(), static_cast<int>(targets.size()), targets.data());
        // Runs whatever the status was and with the object lock held, so other threads calling
        // locked methods of this driver wait these two seconds as well.
        Wait(2000);
        return status == ADL_OK ? TRUE : FALSE;
    }
    if (!wantClone && clone) {
        std::vector<ADLDisplayMap> extended;
        if (!extendedConfig_.maps.empty() && !extendedConfig_.targets.empty()) {
            // Ten saved maps would be cut to the first eight here.
            const std::size_t saved = std::min(extendedConfig_.maps.size(), kMaxSavedMaps);
            extended.assign(extendedConfig_.maps.begin(), extendedConfig_.maps.begin() + static_cast<std::ptrdiff_t>(saved));
            for (auto& map : extended) {
                // Every restored map is forced to single, so that no clone flag from the saved
                // data reaches ADL.
                map.displayMapValue = ADL_DISPLAYMAP_SINGLE;
            }
            // As in the clone case, the target count stays that of the current configuration, and
            // targets beyond the saved ones keep their current data.
            std::copy_n(extendedConfig_.targets.begin(), std::min(targets.size(), extendedConfig_.targets.size()),
                        targets.begin());
        } else {
            // With no saved extended layout, map 0 is split into two maps of one target each: the
            // first takes target 0, the second target 1. Both start as copies of map 0, so the
            // rest of its display mode carries over.
            ADLDisplayMap first = maps[0];
            first.displayMode.displayId = targets[0].displayId;
            first.numDisplayTarget = 1;
            first.firstDisplayTargetArrayIndex = 0;
            first.displayMapMask = 15;
            first.displayMapValue = ADL_DISPLAYMAP_SINGLE;
            ADLDisplayMap second = maps[0];
            second.displayMapIndex = 1;
            // The hand-built layout puts the second display on logical adapter 1.
            second.displayMode.adapterIndex = 1;
            second.displayMode.displayId.logicalAdapterIndex = 1;
            second.numDisplayTarget = 1;
            second.firstDisplayTargetArrayIndex = 1;
            second.displayMapMask = 15;
            second.displayMapValue = ADL_DISPLAYMAP_SINGLE;
            extended = {first, second};
            // The second target has to name the same adapter and map index as the second map built
            // above.
            targets[1].displayId.logicalAdapterIndex = 1;
            targets[1].displayId.physicalAdapterIndex = 1;
            targets[1].displayMapIndex = 1;
            // The two maps refer to targets 0 and 1 only. At least two exist at this point, so
            // this can shrink the list but never adds blank entries.
            targets.resize(2);
        }
        const int status =
            set(0, static_cast<int>(extended.size()), extended.data(), static_cast<int>(targets.size()), targets.data());
        return status == ADL_OK ? TRUE : FALSE;
    }
    // Reached when the desktop already is in the requested mode: nothing is sent to ADL, and the
    // caller gets FALSE.
    return FALSE;
}

BOOL CAMDNODDCDriver::GetGamutCaps(CDisplay* display, void* out, DWORD size)
{
    CObjectLock lock(*this);
    const CAMDDisplay* amd = AmdDisplayOf(display);
    auto* caps = AdlTable().Get<Adl::GamutCaps>("ADL_Display_Gamut_Caps");
    // The 12 is the 4-byte leading zero plus the 8 bytes of ADLGamutInfo copied below; it must
    // change with that structure.
    if (!amd || !out || !caps || size < 12) {
        return FALSE;
    }
    ADLGamutInfo info;
    if (caps(amd->Record().adapterIndex, amd->Record().displayIndex, 0, &info) != ADL_OK) {
        return FALSE;
    }
    const DWORD zero = 0;
    std::memcpy(out, &zero, sizeof zero);
    std::memcpy(static_cast<BYTE*>(out) + sizeof zero, &info, sizeof info);
    return TRUE;
}

BOOL CAMDNODDCDriver::GetDisplayGamut(CDisplay* display, void* record, DWORD size)
{
    CObjectLock lock(*this);
    const CAMDDisplay* amd = AmdDisplayOf(display);
    auto* get = AdlTable().Get<Adl::GamutGet>("ADL_Display_Gamut_Get");
    if (!amd || !record || !get || size < kGamutRecordSize) {
        return FALSE;
    }
    ADLGamutData data;
    // The caller's gamut data goes into the call as input, so its buffer must be initialised even
    // though this is a read.
    std::memcpy(&data, static_cast<const BYTE*>(record) + 4, sizeof data);
    // Sets the two lowest feature bits and keeps the others; a feature of 4 becomes 7.
    data.feature |= 0x3;
    if (get(amd->Record().adapterIndex, amd->Record().displayIndex, 1, &data) != ADL_OK) {
        return FALSE;
    }
    // The query always uses reference 1 and ignores the one in the caller's record. Writing 1 back
    // tells the caller which reference the data belongs to, and SetDisplayGamut takes it from the
    // same place.
    const int reference = 1;
    std::memcpy(record, &reference, sizeof reference);
    std::memcpy(static_cast<BYTE*>(record) + 4, &data, sizeof data);
    return TRUE;
}

BOOL CAMDNODDCDriver::SetDisplayGamut(CDisplay* display, const void* record, DWORD size)
{
    CObjectLock lock(*this);
    const CAMDDisplay* amd = AmdDisplayOf(display);
    auto* setGamut = AdlTable().Get<Adl::GamutSet>("ADL_Display_Gamut_Set");
    if (!amd || !record || !setGamut || size < kGamutRecordSize) {
        return FALSE;
    }
    int reference = 0;
    ADLGamutData data;
    std::memcpy(&reference, record, sizeof reference);
    std::memcpy(&data, static_cast<const BYTE*>(record) + 4, sizeof data);
    // The reference and data go to ADL just as the caller gave them; a record filled by
    // GetDisplayGamut carries reference 1.
    return setGamut(amd->Record().adapterIndex, amd->Record().displayIndex, reference, &data) == ADL_OK ? TRUE : FALSE;
}

BOOL CAMDNODDCDriver::GetRegammaRamp(CDisplay* display, void* ramp, DWORD size)
{
    CObjectLock lock(*this);
    const CAMDDisplay* amd = AmdDisplayOf(display);
    if (!amd || !ramp || size < kRampBytes) {
        return FALSE;
    }
    auto* get = AdlTable().Get<Adl::RegammaGet>("ADL_Display_Regamma_Get");
    if (!get) {
        ColorMessage(true, "[CAMDNODDCDriver::GetDisplayReGamma] ADL_Display_Regamma_Get Failed Failed.  API is not available.\n");
        return FALSE;
    }
    ADLRegamma record;
    // Chosen before the call so that the answer comes as a ramp table, the part copied out below.
    record.feature = ADL_REGAMMA_FEATURE_RAMP;
    const int status = get(amd->Record().adapterIndex, amd->Record().displayIndex, &record);
    if (status != ADL_OK) {
        ColorMessage(true, "[CAMDNODDCDriver::GetDisplayReGamma] ADL_Display_Regamma_Get Failed with ADL Error %d.\n", status);
        return FALSE;
    }
    // Copies exactly 1536 bytes, and only after success; the rest of a larger buffer stays as it
    // was.
    std::memcpy(ramp, record.ramp, kRampBytes);
    ColorMessage(false, "[CAMDNODDCDriver::GetDisplayReGamma] ADL_Display_Regamma_Get Succeeded!\n");
    return TRUE;
}

BOOL CAMDNODDCDriver::SetRegammaRamp(CDisplay* display, const void* ramp, DWORD size)
{
    CObjectLock lock(*this);
    const CAMDDisplay* amd = AmdDisplayOf(display);
    if (!amd || !ramp || size < kRampBytes) {
        return FALSE;
    }
    auto* setRamp = AdlTable().Get<Adl::RegammaSet>("ADL_Display_Regamma_Set");
    if (!setRamp) {
        ColorMessage(true, "[CAMDNODDCDriver::GetDisplayReGamma] ADL_Display_Regamma_Set Failed Failed.  API is not available.\n");
        return FALSE;
    }
    ADLRegamma record;
    record.feature = ADL_REGAMMA_FEATURE_RAMP;
    // The feature flag and the ramp are the only fields filled in here, since the caller supplies
    // bare ramp bytes and no record.
    std::memcpy(record.ramp, ramp, kRampBytes);
    const int status = setRamp(amd->Record().adapterIndex, amd->Record().displayIndex, &record);
    if (status != ADL_OK) {
        ColorMessage(true, "[CAMDNODDCDriver::GetDisplayReGamma] ADL_Display_Regamma_Set Failed with ADL Error %d.\n", status);
        return FALSE;
    }
    ColorMessage(false, "[CAMDNODDCDriver::GetDisplayReGamma] ADL_Display_Regamma_Set Succeeded!\n");
    return TRUE;
}

// Works like GetRegammaRamp but through the R1 entry point. It returns just the 1536 ramp bytes,
// whereas SetDisplayReGamma wants the whole 1600-byte record, so the output cannot be passed
// straight back.
BOOL CAMDNODDCDriver::GetDisplayReGamma(CDisplay* display, void* ramp, DWORD size)
{
    CObjectLock lock(*this);
    const CAMDDisplay* amd = AmdDisplayOf(display);
    if (!amd || !ramp || size < kRampBytes) {
        return FALSE;
    }
    auto* get = AdlTable().Get<Adl::RegammaR1Get>("ADL_Display_RegammaR1_Get");
    if (!get) {
        ColorMessage(true,
                     "[CAMDNODDCDriver::GetDisplayReGamma] ADL_Display_Regamma_R1_Get Failed Failed.  API is not available.\n");
        return FALSE;
    }
    ADLRegammaR1 record;
    record.feature = ADL_REGAMMA_FEATURE_RAMP;
    const int status = get(amd->Record().adapterIndex, amd->Record().displayIndex, &record);
    // An unsupported display gets its own text. Neither this nor the next failure is logged; both
    // are visible only through version_.
    if (status == ADL_ERR_NOT_SUPPORTED) {
        ColorMessage(false,
                     "[CAMDNODDCDriver::GetDisplayReGamma] ADL_Display_Regamma_R1_Get failed with error ADL_ERR_NOT_SUPPORTED!\n");
        return FALSE;
    }
    if (status != ADL_OK) {
        ColorMessage(false, "[CAMDNODDCDriver::GetDisplayReGamma] ADL_Display_Regamma_R1_Get failed with error %d!\n", status);
        return FALSE;
    }
    std::memcpy(ramp, record.ramp, kRampBytes);
    ColorMessage(false, "[CAMDNODDCDriver::GetDisplayReGamma] ADL_Display_Regamma_R1_Get Succeeded!\n");
    return TRUE;
}

BOOL CAMDNODDCDriver::SetDisplayReGamma(CDisplay* display, const void* bytes, DWORD size)
{
    CObjectLock lock(*this);
    const CAMDDisplay* amd = AmdDisplayOf(display);
    if (!amd || !bytes || size < sizeof(ADLRegammaR1)) {
        return FALSE;
    }
    auto* setRamp = AdlTable().Get<Adl::RegammaR1Set>("ADL_Display_RegammaR1_Set");
    if (!setRamp) {
        ColorMessage(true,
                     "[CAMDNODDCDriver::GetDisplayReGamma] ADL_Display_Regamma_R1_Set Failed Failed.  API is not available.\n");
        return FALSE;
    }
    ADLRegammaR1 record;
    std::memcpy(&record, bytes, sizeof record);
    // Overrides the feature in the caller's record, so the ramp form is used whatever was stored
    // there. The other fields pass through as given.
    record.feature = ADL_REGAMMA_FEATURE_RAMP;
    const int status = setRamp(amd->Record().adapterIndex, amd->Record().displayIndex, &record);
    if (status != ADL_OK) {
        ColorMessage(true, "[CAMDNODDCDriver::GetDisplayReGamma] ADL_Display_Regamma_R1_Set Failed with ADL Error %d.\n", status);
        return FALSE;
    }
    ColorMessage(false, "[CAMDNODDCDriver::GetDisplayReGamma] ADL_Display_Regamma_R1_Set Succeeded!\n");
    return TRUE;
}

BOOL CAMDNODDCDriver::GetDisplayColor(CDisplay* display, void* record, DWORD size)
{
    CObjectLock lock(*this);
    const CAMDDisplay* amd = AmdDisplayOf(display);
    if (!amd || !record || size < kColorRecordSize) {
        return FALSE;
    }
    auto* get = AdlTable().Get<Adl::ColorGet>("ADL_Display_Color_Get");
    if (!get) {
        ColorMessage(true, "[CAMDNODDCDriver::GetDisplayColor] GetDisplayColor Failed.  API does not exist in driver.\n");
        return FALSE;
    }
    // The first four bytes are input and select the colour setting to read; they are left in place
    // when the results are written after them.
    int type = 0;
    std::memcpy(&type, record, sizeof type);
    int values[5] = {};
    const int status = get(amd->Record().adapterIndex, amd->Record().displayIndex, type, &values[0], &values[1],
                           &values[2], &values[3], &values[4]);
    if (status != ADL_OK) {
        ColorMessage(true, "[CAMDNODDCDriver::GetDisplayColor] GetDisplayColor Failed with ADL Error %d.\n", status);
        return FALSE;
    }
    for (int i = 0; i < 5; ++i) {
        const float value = static_cast<float>(values[i]);
        // ADL's integers are stored as floats at offsets 4, 8, 12, 16 and 20; the minimum, i = 2,
        // lands at 4 + 2 * 4 = 12.
        std::memcpy(static_cast<BYTE*>(record) + 4 + i * sizeof(float), &value, sizeof value);
    }
    ColorMessage(false, "[CAMDNODDCDriver::GetDisplayColor] GetDisplayColor Succeeded!\n");
    return TRUE;
}

BOOL CAMDNODDCDriver::SetDisplayColor(CDisplay* display, const void* record, DWORD size)
{
    CObjectLock lock(*this);
    const CAMDDisplay* amd = AmdDisplayOf(display);
    // Eight bytes are enough: the type and the wanted value. A full record from GetDisplayColor
    // also works, since its current value sits at the same offset.
    if (!amd || !record || size < 8) {
        return FALSE;
    }
    const AdlFunctionTable adl = AdlTable();
    auto* get = adl.Get<Adl::ColorGet>("ADL_Display_Color_Get");
    auto* setColor = adl.Get<Adl::ColorSet>("ADL_Display_Color_Set");
    if (!get || !setColor) {
        ColorMessage(true, "[CAMDNODDCDriver::SetDisplayColor] GetDisplayColor Failed.  API does not exist in driver.\n");
        return FALSE;
    }
    int type = 0;
    float wanted = 0;
    std::memcpy(&type, record, sizeof type);
    std::memcpy(&wanted, static_cast<const BYTE*>(record) + 4, sizeof wanted);
    int values[5] = {};
    // Serves as a probe: only its status matters, and a type that cannot be read on this display
    // is never set.
    int status = get(amd->Record().adapterIndex, amd->Record().displayIndex, type, &values[0], &values[1], &values[2],
                     &values[3], &values[4]);
    if (status != ADL_OK) {
        ColorMessage(true, "[CAMDNODDCDriver::SetDisplayColor] ADL_Display_Color_Get Failed with ADL Error %d.\n", status);
        return FALSE;
    }
    // The cast drops the fraction, so 49.9 is sent as 49.
    status = setColor(amd->Record().adapterIndex, amd->Record().displayIndex, type, static_cast<int>(wanted));
    if (status != ADL_OK) {
        ColorMessage(true, "[CAMDNODDCDriver::SetDisplayColor] ADL_Display_Color_Set Failed with ADL Error %d.\n", status);
        return FALSE;
    }
    ColorMessage(false, "[CAMDNODDCDriver::SetDisplayColor] ADL_Display_Color_Set Succeeded!\n");
    return TRUE;
}

BOOL CAMDNODDCDriver::GetColorTemperatureSource(CDisplay* display, void* out, DWORD size)
{
    CObjectLock lock(*this);
    const CAMDDisplay* amd = AmdDisplayOf(display);
    auto* get = AdlTable().Get<Adl::ColorTemperatureSourceGet>("ADL_Display_ColorTemperatureSource_Get");
    int source = 0;
    // The null tests must come before the call in this condition, because evaluating its arguments
    // already uses the display's record.
    if (!amd || !get || get(amd->Record().adapterIndex, amd->Record().displayIndex, &source) != ADL_OK) {
        return FALSE;
    }
    // The output is optional. With a null or too small buffer nothing is written, yet the answer
    // is still TRUE because the query itself worked.
    if (out && size >= sizeof source) {
        std::memcpy(out, &source, sizeof source);
    }
    return TRUE;
}

BOOL CAMDNODDCDriver::SetColorTemperatureSource(CDisplay* display, DWORD value)
{
    CObjectLock lock(*this);
    const CAMDDisplay* amd = AmdDisplayOf(display);
    auto* setSource = AdlTable().Get<Adl::ColorTemperatureSourceSet>("ADL_Display_ColorTemperatureSource_Set");
    // Short-circuiting keeps the call from running without an AMD display or entry point; the
    // value goes to ADL as given.
    return amd && setSource &&
                   setSource(amd->Record().adapterIndex, amd->Record().displayIndex, static_cast<int>(value)) == ADL_OK
               ? TRUE
               : FALSE;
}

BOOL CAMDNODDCDriver::is_saturation_supported(CDisplay* display)
{
    CObjectLock lock(*this);
    const CAMDDisplay* amd = AmdDisplayOf(display);
    auto* caps = AdlTable().Get<Adl::ColorCapsGet>("ADL_Display_ColorCaps_Get");
    int found = 0;
    int valid = 0;
    // Tests a single bit of the reported capabilities. A failed query also reads as not supported,
    // so FALSE does not tell the two apart.
    return amd && caps && caps(amd->Record().adapterIndex, amd->Record().displayIndex, &found, &valid) == ADL_OK &&
                   (found & ADL_COLOR_CAPS_SATURATION)
               ? TRUE
               : FALSE;
}
