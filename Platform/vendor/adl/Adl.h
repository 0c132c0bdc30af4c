// The AMD display library's calling form: its structures (this project's own,
// of the sizes the programs allocate), statuses and the entry names the
// programs resolve by name from "atiadlxx.dll" (or "atiadlxy.dll" for a
// 32-bit process on a 64-bit system). Every entry returns ADL_OK (0) on success.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

// Success is zero and each failure below is negative, so a caller may test a status against zero.
// The numbers have gaps, so a status can't serve as a table index.
inline constexpr int ADL_OK = 0;
inline constexpr int ADL_ERR = -1;
inline constexpr int ADL_ERR_NOT_INIT = -2;
inline constexpr int ADL_ERR_INVALID_PARAM = -3;
inline constexpr int ADL_ERR_INVALID_ADL_IDX = -5;
inline constexpr int ADL_ERR_NOT_SUPPORTED = -8;
inline constexpr int ADL_ERR_NULL_POINTER = -9;

// These two are bits and combine in ADLDisplayInfo::infoValue: 0x3 is a display that is connected
// and mapped, 0x1 one that is connected but not mapped.
inline constexpr int ADL_DISPLAY_CONNECTED = 0x1;
inline constexpr int ADL_DISPLAY_MAPPED = 0x2;
// Values for ADLDisplayMap::displayMapValue. The simulated library sets one of the two for each
// map it builds: clone when the map has more than one target, single when it has exactly one.
inline constexpr int ADL_DISPLAYMAP_CLONE = 0x8;
inline constexpr int ADL_DISPLAYMAP_SINGLE = 0x4;
inline constexpr int ADL_COLOR_CAPS_SATURATION = 0x4;
inline constexpr int ADL_REGAMMA_FEATURE_RAMP = 16;

using ADL_MAIN_MALLOC_CALLBACK = void* (*)(int size);

// The caller owns an array of these and passes its size in bytes, so the record's size decides how
// many fit. Four ints, two texts and the reserved tail give 16 + 512 + 1044 = 1572 bytes. A field
// added here has to be taken out of `reserved`, or the assertion below fails.
struct AdapterInfo {
    int size = 0;
    int adapterIndex = 0;
    int vendorId = 0;
    int present = 0;
    char adapterName[256] = {};
    char displayName[256] = {}; // the source, "\\.\DISPLAY1"
    unsigned char reserved[1044] = {};
};
static_assert(sizeof(AdapterInfo) == 1572);

// The simulated library writes a monitor's connector into both display fields and the index of its
// desktop source into both adapter fields. That connector is the number later calls expect as
// their `display` argument.
struct ADLDisplayID {
    int logicalIndex = 0;
    int physicalIndex = 0;
    int logicalAdapterIndex = 0;
    int physicalAdapterIndex = 0;
};

// The library allocates an array of these through the program's own callback. The size is made up
// of 16 for the identity, 4 for the controller, 512 for the two texts and 20 for the last five
// ints, 552 in all.
struct ADLDisplayInfo {
    ADLDisplayID displayId;
    int controllerIndex = 0;
    char displayName[256] = {};
    char manufacturerName[256] = {};
    int displayType = 0;
    int outputType = 0;
    int connector = 0;
    // Tells which bits of infoValue carry a meaning. With a mask of 0x3 and a value of 0x1, the
    // clear mapped bit really says "not mapped".
    int infoMask = 0;
    int infoValue = 0; // ADL_DISPLAY_CONNECTED, ADL_DISPLAY_MAPPED
};
static_assert(sizeof(ADLDisplayInfo) == 552);

// The caller fills in `size` and `blockIndex` before the call, and the library answers with one
// block per call.
struct ADLDisplayEDIDData {
    int size = 0; // sizeof, 288
    int flag = 0;
    int edidSize = 0;
    // Counts from zero in blocks of 128 bytes, so block 1 begins at byte 128 of the EDID.
    int blockIndex = 0;
    // Has room for 256 bytes, but the simulated library fills the first 128, clears the rest and
    // reports 128 in edidSize.
    unsigned char edidData[256] = {};
    int reserved[4] = {};
};
static_assert(sizeof(ADLDisplayEDIDData) == 288);

// Eight ints and one pointer, 32 + 8 = 40 bytes. The assertion below therefore holds only where
// pointers take eight bytes; with four-byte pointers the record would be 36.
struct ADLI2CLargePayload {
    int size = 0; // sizeof, 40
    int line = 0;
    int address = 0;
    int offset = 0;
    int action = 0; // 1 read, 2 write
    int speed = 0;  // kHz
    int flags = 0;
    int dataSize = 0;
    // Borrowed from the caller for the length of the call: the source of a write, the destination
    // of a read, with dataSize bytes in either case.
    unsigned char* data = nullptr;
};
static_assert(sizeof(ADLI2CLargePayload) == 40);
inline constexpr int ADL_DL_I2C_ACTIONREAD = 1;
inline constexpr int ADL_DL_I2C_ACTIONWRITE = 2;

// Fifteen four-byte values, 60 bytes. It has no assertion of its own, but the one on ADLDisplayMap
// pins it: 4 + 60 + 16 = 80.
struct ADLMode {
    int adapterIndex = 0;
    ADLDisplayID displayId;
    int xPos = 0;
    int yPos = 0;
    int xRes = 0;
    int yRes = 0;
    int colourDepth = 0;
    float refreshRate = 0;
    int orientation = 0;
    int modeFlag = 0;
    int modeMask = 0;
    int modeValue = 0;
};

struct ADLDisplayMap {
    int displayMapIndex = 0;
    ADLMode displayMode;
    // Together with the next field this marks a run in the separate target array. A first index of
    // 2 and a count of 1 cover targets[2] alone.
    int numDisplayTarget = 0;
    int firstDisplayTargetArrayIndex = 0;
    int displayMapMask = 0;
    int displayMapValue = 0; // ADL_DISPLAYMAP_CLONE, ADL_DISPLAYMAP_SINGLE
};
static_assert(sizeof(ADLDisplayMap) == 80);

struct ADLDisplayTarget {
    ADLDisplayID displayId;
    // Points back to the displayMapIndex of the map that owns this target, so the link can be
    // followed from either side.
    int displayMapIndex = 0;
    int displayTargetMask = 0;
    int displayTargetValue = 0;
};
static_assert(sizeof(ADLDisplayTarget) == 28);

struct ADLGamutInfo {
    int supportedGamutSpace = 0;
    int supportedWhitePoint = 0;
};
static_assert(sizeof(ADLGamutInfo) == 8);

struct ADLGamutData {
    int feature = 0; // bit 0 custom white point, bit 1 custom gamut
    int predefinedGamut = 0;
    int predefinedWhitePoint = 0;
    int whitePoint[2] = {};
    int gamut[6] = {};
};
static_assert(sizeof(ADLGamutData) == 44);

// 4 bytes of feature, 768 * 2 = 1536 of ramp and 48 of tail make 1588.
struct ADLRegamma {
    int feature = 0;
    std::uint16_t ramp[768] = {};
    unsigned char rest[48] = {};
};
static_assert(sizeof(ADLRegamma) == 1588);

// Differs from ADLRegamma only in its tail, which is 12 bytes longer. The two must not be swapped
// behind a cast: the library writes whole records, so a read of this one into the shorter one
// would run 12 bytes past its end.
struct ADLRegammaR1 {
    int feature = 0;
    std::uint16_t ramp[768] = {};
    unsigned char rest[60] = {};
};
static_assert(sizeof(ADLRegammaR1) == 1600);

// The entries, in the order the programs resolve them.
inline constexpr std::array<std::string_view, 62> kAdlEntryNames = {
    "ADL_Display_WriteAndReadI2CLargePayload", "ADL_Main_Control_Create", "ADL_Main_Control_Destroy",
    "ADL_Adapter_NumberOfAdapters_Get", "ADL_Adapter_AdapterInfo_Get", "ADL_Adapter_ID_Get", "ADL_Display_DisplayInfo_Get",
    "ADL_Display_ColorCaps_Get", "ADL_Display_Color_Get", "ADL_Display_Color_Set", "ADL_Display_DDCBlockAccess_Get",
    "ADL_Adapter_Active_Set", "ADL_Adapter_Active_Get", "ADL_Adapter_Active_SetPrefer", "ADL_Adapter_Primary_Get",
    "ADL_Adapter_Primary_Set", "ADL_Adapter_ModeSwitch", "ADL_Display_Modes_Get", "ADL_Display_Modes_Set",
    "ADL_Display_PossibleMode_Get", "ADL_Display_EdidData_Get", "ADL_Display_Capabilities_Get", "ADL_Display_Property_Get",
    "ADL_Display_Property_Set", "ADL_Display_ConnectedDisplays_Get", "ADL_Display_GamutMapping_Get",
    "ADL_Display_GamutMapping_Set", "ADL_Display_GamutMapping_Reset", "ADL_Display_BackLight_Get",
    "ADL_Display_BackLight_Set", "ADL_Display_Gamut_Caps", "ADL_Display_Gamut_Get", "ADL_Display_Gamut_Set",
    "ADL_Display_DisplayMapConfig_Get", "ADL_Display_DisplayMapConfig_Set", "ADL_Display_ReGammaCoefficients_Get",
    "ADL_Display_ReGammaCoefficients_Set", "ADL_Adapter_Display_Caps", "ADL_Display_ForcibleDisplay_Get",
    "ADL_Display_ForcibleDisplay_Set", "ADL_Adapter_NumberOfActivatableSources_Get", "ADL_Display_PossibleMapping_Get",
    "ADL_Display_DisplayMapConfig_Validate", "ADL_Display_DisplayMapConfig_PossibleAddAndRemove", "ADL_Display_SLSGrid_Caps",
    "ADL_Display_SLSMapIndexList_Get", "ADL_Display_SLSMapIndex_Get", "ADL_Display_SLSMapConfig_Get",
    "ADL_Display_SLSMapConfig_Create", "ADL_Display_SLSMapConfig_Delete", "ADL_Display_SLSMapConfig_SetState",
    "ADL_Display_SLSMapConfig_Rearrange", "ADL_Display_PossibleMode_WinXP_Get", "ADL_Display_BezelOffsetSteppingSize_Get",
    "ADL_Display_BezelOffset_Set", "ADL_Display_BezelSupported_Validate", "ADL_Display_Regamma_Get",
    "ADL_Display_Regamma_Set", "ADL_Display_RegammaR1_Get", "ADL_Display_RegammaR1_Set",
    "ADL_Display_ColorTemperatureSource_Get", "ADL_Display_ColorTemperatureSource_Set"};

// The forms of the entries the programs call.
namespace Adl {
using MainControlCreate = int(ADL_MAIN_MALLOC_CALLBACK allocate, int connectedOnly);
using MainControlDestroy = int();
using NumberOfAdaptersGet = int(int* count);
using AdapterInfoGet = int(AdapterInfo* info, int byteSize);
using DisplayInfoGet = int(int adapter, int* count, ADLDisplayInfo** info, int forceDetect);
using EdidDataGet = int(int adapter, int display, ADLDisplayEDIDData* data);
using DdcBlockAccessGet = int(int adapter, int display, int option, int commandIndex, int sendLength, char* send,
                              int* receiveLength, char* receive);
using WriteAndReadI2CLargePayload = int(int adapter, ADLI2CLargePayload* payload);
using DisplayMapConfigGet = int(int adapter, int* mapCount, ADLDisplayMap** maps, int* targetCount,
                                ADLDisplayTarget** targets, int options);
using DisplayMapConfigSet = int(int adapter, int mapCount, ADLDisplayMap* maps, int targetCount, ADLDisplayTarget* targets);
using AdapterPrimaryGet = int(int* adapter);
using GamutCaps = int(int adapter, int display, int gamutReference, ADLGamutInfo* info);
using GamutGet = int(int adapter, int display, int gamutReference, ADLGamutData* data);
using GamutSet = int(int adapter, int display, int gamutReference, const ADLGamutData* data);
using RegammaGet = int(int adapter, int display, ADLRegamma* ramp);
using RegammaSet = int(int adapter, int display, ADLRegamma* ramp);
using RegammaR1Get = int(int adapter, int display, ADLRegammaR1* ramp);
using RegammaR1Set = int(int adapter, int display, ADLRegammaR1* ramp);
using ColorGet = int(int adapter, int display, int type, int* current, int* defaultValue, int* minimum, int* maximum,
                     int* step);
using ColorSet = int(int adapter, int display, int type, int value);
using ColorCapsGet = int(int adapter, int display, int* caps, int* valid);
using ColorTemperatureSourceGet = int(int adapter, int display, int* source);
using ColorTemperatureSourceSet = int(int adapter, int display, int source);
} // namespace Adl
