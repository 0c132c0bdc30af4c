// The records and entry points of the Intel graphics control library
// ("ControlLib.dll") as the display drivers call them. Every record starts
// with the size the caller states; the library refuses a record of another
// size. Results: 0 success, other values failure codes.
#pragma once

#include "Platform/core/WinTypes.h"

#include <cstdint>

namespace Platform::Igcl {

using Result = std::uint32_t;

inline constexpr Result kSuccess = 0;
inline constexpr Result kErrorNotLoaded = 0x40000001;        // no module or no entry point
inline constexpr Result kAlreadyInitialized = 0x40000002;    // counts as success
inline constexpr Result kErrorInvalidArgument = 0x40000004;
inline constexpr Result kErrorInvalidSize = 0x40000005;
inline constexpr Result kErrorInitFailed = 0x40000008;       // version refused or library not loaded
inline constexpr Result kErrorNullPointer = 0x4000000E;
inline constexpr Result kErrorNoBlocks = 0x4000000F;

inline constexpr const char* kLibraryName = "ControlLib";

struct ApiObject;
struct DeviceObject;
struct OutputObject;
using ApiHandle = ApiObject*;
using DeviceHandle = DeviceObject*;
using OutputHandle = OutputObject*;

inline constexpr std::uint32_t kInitArgsSize = 36;
struct InitArgs {
    std::uint32_t Size = kInitArgsSize;
    std::uint8_t Version = 0;
    std::uint32_t AppVersion = 0x00010000; // major in the high 16 bits
    std::uint32_t Flags = 0;
    std::uint32_t SupportedVersion = 0;
    GUID ApplicationUID{};
};

inline constexpr std::uint32_t kDisplayPropertiesSize = 200;
inline constexpr std::uint32_t kDisplayActive = 1;
inline constexpr std::uint32_t kDisplayAttached = 2;
struct DisplayProperties {
    std::uint32_t Size = kDisplayPropertiesSize;
    std::uint8_t Version = 0;
    std::uint32_t DisplayConfigFlags = 0;
};

inline constexpr std::uint32_t kDescriptorAccessSize = 32;
inline constexpr std::uint32_t kOperationRead = 1;
inline constexpr std::uint32_t kOperationWrite = 2;
struct DescriptorAccess {
    std::uint32_t Size = kDescriptorAccessSize;
    std::uint8_t Version = 0;
    std::uint32_t OpType = kOperationRead;
    std::uint32_t BlockNumber = 0;
    std::uint32_t DescriptorDataSize = 0; // out when no buffer; in: the buffer's size
    std::uint8_t* pDescriptorData = nullptr;
};

inline constexpr std::uint32_t kI2CAccessSize = 168;
inline constexpr std::uint32_t kI2CDataCapacity = 128;
struct I2CAccess {
    std::uint32_t Size = kI2CAccessSize;
    std::uint8_t Version = 0;
    std::uint32_t DataSize = 0; // in: bytes to write or to read; out on a read: bytes returned
    std::uint32_t Address = 0;
    std::uint32_t OpType = 0;
    std::uint32_t Offset = 0;
    std::uint32_t Flags = 0;
    std::uint64_t RAD = 0;
    std::uint8_t Data[kI2CDataCapacity] = {};
};

inline constexpr std::uint32_t kBlockTypeOneDLut = 1;
inline constexpr std::uint32_t kBlockTypeThreeDLut = 2;
inline constexpr std::uint32_t kBlockTypeMatrix = 3;
inline constexpr std::uint32_t kBlockTypeMatrixWithOffsets = 4;

struct OneDLutConfig {
    std::uint32_t SamplingType = 0;
    std::uint32_t NumSamplesPerChannel = 0; // in on a read: room per channel; out: the table's samples
    std::uint32_t NumChannels = 0;
    double* pSampleValues = nullptr;        // channel after channel
};

struct ThreeDLutColor {
    double Red;
    double Green;
    double Blue;
};

struct ThreeDLutConfig {
    std::uint32_t NumSamplesPerChannel = 0;
    ThreeDLutColor* pSampleValues = nullptr; // N^3 entries, blue fastest
};

struct MatrixConfig {
    double PreOffsets[3] = {};
    double PostOffsets[3] = {};
    double Matrix[3][3] = {};
};

struct BlockConfig {
    OneDLutConfig OneDLut;
    ThreeDLutConfig ThreeDLut;
    MatrixConfig Matrix;
};

inline constexpr std::uint32_t kBlockSize = 144;
struct PixelBlock {
    std::uint32_t Size = kBlockSize;
    std::uint32_t BlockId = 0;
    std::uint32_t BlockType = 0;
    BlockConfig Config;
};

inline constexpr std::uint32_t kQueryCapability = 0;
inline constexpr std::uint32_t kQueryCurrent = 1;
inline constexpr std::uint32_t kPipeGetConfigSize = 272;
struct PipeGetConfig {
    std::uint32_t Size = kPipeGetConfigSize;
    std::uint8_t Version = 0;
    std::uint32_t QueryType = kQueryCapability;
    std::uint32_t NumBlocks = 0;            // capability: out the count; with blocks: in their room
    PixelBlock* pBlockConfigs = nullptr;
};

inline constexpr std::uint32_t kSetCustom = 2;
inline constexpr std::uint32_t kPipeSetConfigSize = 32;
struct PipeSetConfig {
    std::uint32_t Size = kPipeSetConfigSize;
    std::uint8_t Version = 0;
    std::uint32_t OpType = kSetCustom;
    std::uint32_t NumBlocks = 0;
    PixelBlock* pBlockConfigs = nullptr;
    std::uint32_t Flags = 0;                // 1 for a 3D LUT
};

using InitFn = Result (*)(InitArgs*, ApiHandle*);
using CloseFn = Result (*)(ApiHandle);
using EnumerateDevicesFn = Result (*)(ApiHandle, std::uint32_t*, DeviceHandle*);
using EnumerateDisplayOutputsFn = Result (*)(DeviceHandle, std::uint32_t*, OutputHandle*);
using GetDisplayPropertiesFn = Result (*)(OutputHandle, DisplayProperties*);
using PanelDescriptorAccessFn = Result (*)(OutputHandle, DescriptorAccess*);
using I2CAccessFn = Result (*)(OutputHandle, I2CAccess*);
using PixelTransformationGetConfigFn = Result (*)(OutputHandle, PipeGetConfig*);
using PixelTransformationSetConfigFn = Result (*)(OutputHandle, PipeSetConfig*);

} // namespace Platform::Igcl
