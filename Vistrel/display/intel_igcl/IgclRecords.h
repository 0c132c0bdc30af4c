// The records of the Intel control-library drivers: the vendor record each
// display keeps (with its pipeline block positions, -1 when absent), the
// capability entry of an output, and what tells version 10 from version 06.
#pragma once

#include "Platform/vendor/igcl/IgclApi.h"
#include "Vistrel/display/CardInfo.h"

#include <cstdint>
#include <vector>

// Version 10: with the run of a 1D LUT, a matrix with offsets and a 1D LUT.
struct IgclDisplayRecord {
    Platform::Igcl::DeviceHandle adapter = nullptr;
    Platform::Igcl::OutputHandle output = nullptr;
    // Zero-filled, so an unfilled record reads as an empty string.
    char displayName[50] = {};
    // 128 bytes are one EDID base block; extension blocks have no room here.
    BYTE edid[128] = {};
    DWORD displayId = 0;
    // This field, runFirstLut and runMatrix exist only in the version 10 record. Shared template
    // code may name them only under if constexpr (V::kRuns), or it will not compile for version
    // 06.
    std::int32_t runSecondLut = -1;
    std::int32_t runFirstLut = -1;
    std::int32_t firstLut = -1;
    std::int32_t firstMatrix = -1;
    // Starts at 0 where the other positions start at -1, so -1 cannot serve as the unset mark for
    // this field.
    std::int32_t secondMatrix = 0;
    std::int32_t first3DLut = -1;
    std::int32_t runMatrix = -1;
};

// Version 06: no run fields.
struct Igcl06DisplayRecord {
    Platform::Igcl::DeviceHandle adapter = nullptr;
    Platform::Igcl::OutputHandle output = nullptr;
    char displayName[50] = {};
    BYTE edid[128] = {};
    DWORD displayId = 0;
    std::int32_t firstLut = -1;
    std::int32_t firstMatrix = -1;
    std::int32_t secondMatrix = 0;
    std::int32_t first3DLut = -1;
};

// What one output can do. The colour driver finds the entry by its output handle and copies a
// block from it as the template for a read or a write, so sample counts and block ids come from
// here.
struct IgclCapabilityEntry {
    Platform::Igcl::OutputHandle output = nullptr;
    Platform::Igcl::PipeGetConfig answer;
    // Keep the blocks in the order reported: the version 10 gamma write recognises a run by
    // looking at the types of neighbours. Callers also hold pointers into this vector, which
    // refilling it would leave dangling.
    std::vector<Platform::Igcl::PixelBlock> blocks;
};

// A set of compile-time traits, never a driver itself. The driver templates take it as V and read
// the record type, names and log texts from it, so one body of code serves both versions.
struct Igcl10 {
    using Record = IgclDisplayRecord;
    // Tested with if constexpr. When true, the gamma write refreshes the capabilities first and
    // may pick the last LUT of a run, and the gamut write remembers its matrix.
    static constexpr bool kRuns = true;
    static constexpr DWORD kType = 13;
    static constexpr DWORD kKind = kKindIntelIgcl10;
    static constexpr const char* kCombinedName = "INTELIGCL10 API";
    static constexpr const char* kDdcName = "INTELIGCL10 DDC API";
    // The colour driver's constructor takes this as its driver name.
    static constexpr const char* kNoDdcName = "INTELIGCL10 NODDC API";
    // The texts from here on are printf formats, so the arguments at the place of use must match:
    // one integer here, but none for kMallocOutputs or kNoLut.
    static constexpr const char* kInitFailed = "[CIntelControl10EnumDriver::EnumerateDisplays] ctlInit failed: %d\n";
    static constexpr const char* kMallocDevices =
        "[CIntelControl10EnumDriver::EnumerateDisplays] Malloc hDevices failed, CTL_RESULT_ERROR_INVALID_NULL_POINTER: %d\n";
    static constexpr const char* kMallocOutputs =
        "[CIntelControl10EnumDriver::EnumerateDisplays] Malloc DisplayOutput failed, CTL_RESULT_ERROR_INVALID_NULL_POINTER.\n";
    static constexpr const char* kOutputsFailed =
        "[CIntelControlEnumDriver::EnumerateDisplays] ctlEnumerateDisplayOutputs returned failure code: 0x%X\n";
    static constexpr const char* kEdidFailed = "[CIntelControlDriver::EnumerateDisplays] Failed to get edid for enumIndex:%d \r\n";
    static constexpr const char* kDescriptorSizeFailed =
        "[CIntelControl10EnumDriver::GetPanelDescriptor] ctlPanelDescriptorAccess for querying DescriptorDataSize returned "
        "failure code: 0x%X\n";
    static constexpr const char* kDescriptorFailed =
        "[CIntelControl10EnumDriver::GetPanelDescriptor] ctlPanelDescriptorAccess returned failure code: 0x%X\n";
    static constexpr const char* kNoLut =
        "[CIntelControl10EnumDriver::PixTxGetSetConfig] ctlPixelTransformationGetConfig did not report two 1D LUT capability.\n";
    static constexpr const char* kCapabilityFailed =
        "[CIntelControl10NODDCDriver::GetPixelCapability] ctlPixelTransformationGetConfig for query type capability returned "
        "failure code: 0x%X\n";
};

// Must offer the same member names as Igcl10, because the templates refer to them through V; a
// member added to one and used by shared code is needed in the other too.
struct Igcl06 {
    using Record = Igcl06DisplayRecord;
    // Drops the run code at compile time, which is what lets the smaller record above work with
    // the same templates.
    static constexpr bool kRuns = false;
    static constexpr DWORD kType = 12;
    static constexpr DWORD kKind = kKindIntelIgcl06;
    static constexpr const char* kCombinedName = "INTELIGCL06 API";
    static constexpr const char* kDdcName = "INTELIGCL06 DDC API";
    static constexpr const char* kNoDdcName = "INTELIGCL06 NODDC API";
    static constexpr const char* kInitFailed = "[CIntelControl06EnumDriver::EnumerateDisplays] ctlInit failed: %d\n";
    static constexpr const char* kMallocDevices =
        "[CIntelControl06EnumDriver::EnumerateDisplays] Malloc hDevices failed, CTL_RESULT_ERROR_INVALID_NULL_POINTER: %d\n";
    static constexpr const char* kMallocOutputs =
        "[CIntelControl06EnumDriver::EnumerateDisplays] Malloc DisplayOutput failed, CTL_RESULT_ERROR_INVALID_NULL_POINTER.\n";
    static constexpr const char* kOutputsFailed =
        "[CIntelControl06EnumDriver::EnumerateDisplays] ctlEnumerateDisplayOutputs returned failure code: 0x%X\n";
    static constexpr const char* kEdidFailed = "[CIntelControl06EnumDriver::EnumerateDisplays] Failed to get edid for enumIndex:%d \r\n";
    static constexpr const char* kDescriptorSizeFailed =
        "[CIntelControl06EnumDriver::GetPanelDescriptor] ctlPanelDescriptorAccess for querying DescriptorDataSize returned "
        "failure code: 0x%X\n";
    static constexpr const char* kDescriptorFailed =
        "[CIntelControl06EnumDriver::GetPanelDescriptor] ctlPanelDescriptorAccess returned failure code: 0x%X\n";
    static constexpr const char* kNoLut =
        "[CIntelControl06EnumDriver::PixTxGetSetConfig] ctlPixelTransformationGetConfig did not report two 1D LUT capability.\n";
    static constexpr const char* kCapabilityFailed =
        "[CIntelControl06NODDCDriver::GetPixelCapability] ctlPixelTransformationGetConfig for query type capability returned "
        "failure code: 0x%X\n";
};
