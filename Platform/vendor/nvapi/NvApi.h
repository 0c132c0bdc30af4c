// The NVIDIA driver interface kit, linked into the program: it loads the
// driver's interface library "nvapi64.dll" on first use and resolves every
// entry through the library's "nvapi_QueryInterface" export by a 32-bit
// interface id. Structures and ids are this kit's own; a structure's version
// word is its size in the low 16 bits and its version in the high 16 bits.
// Every call returns a status, NVAPI_OK (0) on success.
#pragma once

#include <cstddef>
#include <cstdint>

using NvAPI_Status = int;
using NvU8 = std::uint8_t;
using NvU32 = std::uint32_t;
using NvPhysicalGpuHandle = struct NvPhysicalGpuHandle__*;
using NvAPI_ShortString = char[64];

inline constexpr NvAPI_Status NVAPI_OK = 0;
inline constexpr NvAPI_Status NVAPI_ERROR = -1;
inline constexpr NvAPI_Status NVAPI_LIBRARY_NOT_FOUND = -2;
inline constexpr NvAPI_Status NVAPI_NO_IMPLEMENTATION = -3;
inline constexpr NvAPI_Status NVAPI_API_NOT_INITIALIZED = -4;
inline constexpr NvAPI_Status NVAPI_INVALID_ARGUMENT = -5;
inline constexpr NvAPI_Status NVAPI_NVIDIA_DEVICE_NOT_FOUND = -6;
inline constexpr NvAPI_Status NVAPI_INVALID_HANDLE = -8;
inline constexpr NvAPI_Status NVAPI_INCOMPATIBLE_STRUCT_VERSION = -9;
inline constexpr NvAPI_Status NVAPI_DATA_NOT_FOUND = -121;
inline constexpr NvAPI_Status NVAPI_OUT_OF_MEMORY = -130;

inline constexpr NvU32 NVAPI_MAX_PHYSICAL_GPUS = 64;
inline constexpr NvU32 NV_EDID_DATA_SIZE = 256;
inline constexpr NvU32 NVAPI_I2C_SPEED_DEPRECATED = 0xFFFF;
inline constexpr NvU32 NVAPI_I2C_SPEED_100KHZ = 4;

constexpr NvU32 MakeNvApiVersion(std::size_t size, NvU32 version) { return static_cast<NvU32>(size) | (version << 16); }

struct NV_EDID {
    NvU32 version = 0;
    NvU8 EDID_Data[NV_EDID_DATA_SIZE] = {};
    NvU32 sizeofEDID = 0;
    NvU32 edidId = 0;
    NvU32 offset = 0;
};
inline constexpr NvU32 NV_EDID_VER3 = MakeNvApiVersion(sizeof(NV_EDID), 3);
static_assert(NV_EDID_VER3 == 0x30110);

// Version 1 reads the fields up to i2cSpeed; version 3 wants i2cSpeed =
// NVAPI_I2C_SPEED_DEPRECATED and the speed code in i2cSpeedKhz.
struct NV_I2C_INFO {
    NvU32 version = 0;
    NvU32 displayMask = 0;
    NvU8 bIsDDCPort = 0;
    NvU8 i2cDevAddress = 0;
    NvU8* pbI2cRegAddress = nullptr;
    NvU32 regAddrSize = 0;
    NvU8* pbData = nullptr;
    NvU32 cbSize = 0;
    NvU32 i2cSpeed = 0;
    NvU32 i2cSpeedKhz = 0;
    NvU8 portId = 0;
    NvU32 bIsPortIdSet = 0;
};
static_assert(sizeof(NV_I2C_INFO) == 0x40);
inline constexpr NvU32 NV_I2C_INFO_VER3 = MakeNvApiVersion(sizeof(NV_I2C_INFO), 3);
inline constexpr NvU32 NV_I2C_INFO_VER1 = MakeNvApiVersion(offsetof(NV_I2C_INFO, i2cSpeedKhz), 1);
static_assert(NV_I2C_INFO_VER3 == 0x30040 && NV_I2C_INFO_VER1 == 0x10030);

struct NV_DISPLAYCONFIG_PATH_ADVANCED_TARGET_INFO {
    NvU32 version = 0;
    NvU8 reserved[124] = {};
};
inline constexpr NvU32 NV_DISPLAYCONFIG_PATH_ADVANCED_TARGET_INFO_VER1 =
    MakeNvApiVersion(sizeof(NV_DISPLAYCONFIG_PATH_ADVANCED_TARGET_INFO), 1);
static_assert(NV_DISPLAYCONFIG_PATH_ADVANCED_TARGET_INFO_VER1 == 0x10080);

struct NV_DISPLAYCONFIG_PATH_TARGET_INFO {
    NvU32 displayId = 0;
    NV_DISPLAYCONFIG_PATH_ADVANCED_TARGET_INFO* details = nullptr;
    NvU32 targetId = 0;
};
static_assert(sizeof(NV_DISPLAYCONFIG_PATH_TARGET_INFO) == 24);

struct NV_DISPLAYCONFIG_SOURCE_MODE_INFO {
    NvU8 reserved[32] = {};
};

struct NV_DISPLAYCONFIG_PATH_INFO {
    NvU32 version = 0;
    NvU32 targetInfoCount = 0;
    NV_DISPLAYCONFIG_PATH_TARGET_INFO* targetInfo = nullptr;
    NV_DISPLAYCONFIG_SOURCE_MODE_INFO* sourceModeInfo = nullptr;
    NvU32 sourceId = 0;
    NvU8 reserved[20] = {};
};
inline constexpr NvU32 NV_DISPLAYCONFIG_PATH_INFO_VER2 = MakeNvApiVersion(sizeof(NV_DISPLAYCONFIG_PATH_INFO), 2);
static_assert(NV_DISPLAYCONFIG_PATH_INFO_VER2 == 0x20030);

// The colour-pipeline record of the two undocumented colour entries.
struct NV_COLOR_PIPELINE {
    NvU32 version = 0;
    NvU8 settings[124] = {}; // a 3 x 4 float matrix from offset 24 of the record
    void* firstTable = nullptr;
    void* secondTable = nullptr;
    void* data = nullptr;
    NvU32 dataSize = 0;
    NvU32 reserved = 0;
};
static_assert(sizeof(NV_COLOR_PIPELINE) == 160 && offsetof(NV_COLOR_PIPELINE, firstTable) == 128 &&
              offsetof(NV_COLOR_PIPELINE, dataSize) == 152);
inline constexpr NvU32 NV_COLOR_PIPELINE_VER = 0x200A0;
inline constexpr std::size_t kNvColorTableSize = 12288;
inline constexpr std::size_t kNvColorMatrixOffset = 24;

// Interface ids of the entries, resolved through "nvapi_QueryInterface".
namespace NvApiId {
inline constexpr NvU32 Initialize = 0x4E560001;
inline constexpr NvU32 Unload = 0x4E560002;
inline constexpr NvU32 EnumPhysicalGPUs = 0x4E560003;
inline constexpr NvU32 GPU_GetEDID = 0x4E560004;
inline constexpr NvU32 I2CWrite = 0x4E560005;
inline constexpr NvU32 I2CRead = 0x4E560006;
inline constexpr NvU32 DISP_GetDisplayConfig = 0x4E560007;
inline constexpr NvU32 SYS_GetDisplayIdFromGpuAndOutputId = 0x4E560008;
inline constexpr NvU32 ColorPipelineSet = 0xFCABD23A;
inline constexpr NvU32 ColorPipelineGet = 0x8159E87A;
} // namespace NvApiId

// Loads the library on first use; NVAPI_LIBRARY_NOT_FOUND without it. Every
// other entry answers NVAPI_API_NOT_INITIALIZED until this succeeded, and
// NVAPI_NO_IMPLEMENTATION when the library lacks it.
[[nodiscard]] NvAPI_Status NvAPI_Initialize();
NvAPI_Status NvAPI_Unload();
// The status's name, e.g. "NVAPI_ERROR", in at most 63 characters.
[[nodiscard]] NvAPI_Status NvAPI_GetErrorMessage(NvAPI_Status status, NvAPI_ShortString text);
[[nodiscard]] NvAPI_Status NvAPI_EnumPhysicalGPUs(NvPhysicalGpuHandle handles[NVAPI_MAX_PHYSICAL_GPUS], NvU32* count);
[[nodiscard]] NvAPI_Status NvAPI_GPU_GetEDID(NvPhysicalGpuHandle gpu, NvU32 outputId, NV_EDID* edid);
[[nodiscard]] NvAPI_Status NvAPI_I2CWrite(NvPhysicalGpuHandle gpu, NV_I2C_INFO* info);
[[nodiscard]] NvAPI_Status NvAPI_I2CRead(NvPhysicalGpuHandle gpu, NV_I2C_INFO* info);
[[nodiscard]] NvAPI_Status NvAPI_DISP_GetDisplayConfig(NvU32* pathCount, NV_DISPLAYCONFIG_PATH_INFO* paths);
[[nodiscard]] NvAPI_Status NvAPI_SYS_GetDisplayIdFromGpuAndOutputId(NvPhysicalGpuHandle gpu, NvU32 outputId,
                                                                    NvU32* displayId);
[[nodiscard]] NvAPI_Status NvAPI_ColorPipelineSet(NvU32 displayId, NV_COLOR_PIPELINE* record);
[[nodiscard]] NvAPI_Status NvAPI_ColorPipelineGet(NvU32 displayId, NV_COLOR_PIPELINE* record);
