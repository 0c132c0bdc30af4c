/*
 * Tells whether the desktop is in clone mode, and writes colour-pipeline records to one monitor
 * through NVAPI. The view query fills a DisplayConfig in three NVAPI passes and judges by the
 * number of targets on a path. The colour setters check and copy the caller's record, settle which
 * data block it points at, and meet in ApplyColorPipeline, which turns the display's id into an
 * NVAPI display id and sends the record.
 */
#include "Vistrel/display/nvidia/NVNODDCDriver.h"

#include "Vistrel/display/SdkDebugLog.h"

#include <cstring>
#include <vector>

namespace {

// Both tables travel back to back in one block: 2 * 12288 = 24576 bytes.
constexpr NvU32 kDataSize = 2 * kNvColorTableSize;

// The three-pass display-configuration query; the paths own their arrays.
struct DisplayConfig {
    // After the second pass each path holds raw pointers into the vectors below, so those must not
    // be resized while the paths are in use.
    std::vector<NV_DISPLAYCONFIG_PATH_INFO> paths;
    std::vector<std::vector<NV_DISPLAYCONFIG_PATH_TARGET_INFO>> targets;
    std::vector<std::vector<NV_DISPLAYCONFIG_PATH_ADVANCED_TARGET_INFO>> details;
    std::vector<NV_DISPLAYCONFIG_SOURCE_MODE_INFO> sourceModes;
};

// The first call yields the path count, the second each path's target count, and the third fills
// the target and source-mode arrays allocated in between. Having no paths, or a path without
// targets, counts as an error.
NvAPI_Status QueryDisplayConfig(DisplayConfig& config)
{
    NvU32 count = 0;
    NvAPI_Status status = NvAPI_DISP_GetDisplayConfig(&count, nullptr);
    if (status != NVAPI_OK) {
        return status;
    }
    if (count == 0) {
        return NVAPI_ERROR;
    }
    try {
        config.paths.assign(count, NV_DISPLAYCONFIG_PATH_INFO{});
        for (auto& path : config.paths) {
            path.version = NV_DISPLAYCONFIG_PATH_INFO_VER2;
        }
        status = NvAPI_DISP_GetDisplayConfig(&count, config.paths.data());
        if (status != NVAPI_OK) {
            return status;
        }
        // The count may differ from the first call's: a smaller one trims the list, a larger one
        // is capped at the entries that exist.
        config.paths.resize(std::min<std::size_t>(count, config.paths.size()));
        config.sourceModes.assign(config.paths.size(), NV_DISPLAYCONFIG_SOURCE_MODE_INFO{});
        config.targets.resize(config.paths.size());
        config.details.resize(config.paths.size());
        for (std::size_t p = 0; p < config.paths.size(); ++p) {
            auto& path = config.paths[p];
            if (path.targetInfoCount == 0) {
                return NVAPI_ERROR;
            }
            config.targets[p].assign(path.targetInfoCount, NV_DISPLAYCONFIG_PATH_TARGET_INFO{});
            config.details[p].assign(path.targetInfoCount, NV_DISPLAYCONFIG_PATH_ADVANCED_TARGET_INFO{});
            for (std::size_t t = 0; t < path.targetInfoCount; ++t) {
                config.details[p][t].version = NV_DISPLAYCONFIG_PATH_ADVANCED_TARGET_INFO_VER1;
                // The inner vector already has its final size here, so the address of its element
                // stays valid.
                config.targets[p][t].details = &config.details[p][t];
            }
            path.targetInfo = config.targets[p].data();
            path.sourceModeInfo = &config.sourceModes[p];
        }
    } catch (const std::bad_alloc&) {
        return NVAPI_OUT_OF_MEMORY;
    }
    status = NvAPI_DISP_GetDisplayConfig(&count, config.paths.data());
    // The library may report more targets than there is room for: read only those made.
    for (std::size_t p = 0; p < config.paths.size(); ++p) {
        config.paths[p].targetInfoCount =
            static_cast<NvU32>(std::min<std::size_t>(config.paths[p].targetInfoCount, config.targets[p].size()));
    }
    return status;
}

} // namespace

CNVNODDCDriver::CNVNODDCDriver() { driverName_ = "NV3 NODDC API"; }

// With a single path its target count alone decides. With several, only paths whose first target
// carries this display's number are judged. A failed query also gives FALSE.
BOOL CNVNODDCDriver::GetViewClone(CDisplay* display, std::string*)
{
    CObjectLock lock(*this);
    if (!NvDisplayOf(display)) {
        return FALSE;
    }
    PrintLine("[%s] STARTUP GETViewClone\n", driverName_.c_str());
    DisplayConfig config;
    if (QueryDisplayConfig(config) != NVAPI_OK) {
        return FALSE;
    }
    if (config.paths.size() == 1) {
        if (config.paths[0].targetInfoCount == 1) {
            PrintLine("Single MODE\n");
            return FALSE;
        }
        PrintLine("Monitors in Clone MODE\n");
        return TRUE;
    }
    BOOL clone = FALSE;
    for (const auto& path : config.paths) {
        if (path.targetInfoCount == 0 || path.targetInfo[0].displayId != display->GetDisplayNumber()) {
            continue;
        }
        if (path.targetInfoCount == 1) {
            PrintLine("Monitor with Display Id 0x%x is in Extended MODE\n", path.targetInfo[0].displayId);
            continue;
        }
        for (NvU32 t = 0; t < path.targetInfoCount; ++t) {
            PrintLine("Monitors with Display Id 0x%x are in Clone MODE\n", path.targetInfo[t].displayId);
        }
        clone = TRUE;
    }
    return clone;
}

BOOL CNVNODDCDriver::ApplyColorPipeline(CNVDisplay* display, NV_COLOR_PIPELINE& record)
{
    // The low word of the id is the GPU number, counted from one, while the handle array counts
    // from zero: 0x00020001 uses handle 0. A number of 0 is traced as ffffffff because the
    // unsigned subtraction wraps.
    const NvU32 id = display->GetDisplayId();
    const NvU32 ordinal = id & 0xFFFF;
    if (ordinal < 1 || ordinal > NVAPI_MAX_PHYSICAL_GPUS) {
        SdkDebugLog("[%s] invalid gpu %x %x\n", driverName_.c_str(), ordinal - 1, id);
        return FALSE;
    }
    NvU32 nvDisplayId = 0;
    if (NvAPI_SYS_GetDisplayIdFromGpuAndOutputId(gpuHandles_[ordinal - 1], display->Record().outputId, &nvDisplayId) !=
        NVAPI_OK) {
        return FALSE;
    }
    record.version = NV_COLOR_PIPELINE_VER;
    const NvAPI_Status status = NvAPI_ColorPipelineSet(nvDisplayId, &record);
    if (status != NVAPI_OK) {
        SdkDebugLog("[%s][%s] error code: %d\n", driverName_.c_str(), StatusText(status).c_str(), status);
        return FALSE;
    }
    return TRUE;
}

BOOL CNVNODDCDriver::SetWithOwnTables(CDisplay* display, const void* bytes, DWORD size)
{
    SdkDebugLog("[CNvDriver::SetDisplayGamut] Set method\n");
    CNVDisplay* nv = NvDisplayOf(display);
    if (!nv || !bytes || size < sizeof(NV_COLOR_PIPELINE)) {
        return FALSE;
    }
    NV_COLOR_PIPELINE record;
    // The caller's record is const, so version, data size and data pointer are set on a copy. The
    // size check above makes sure a whole record can be read.
    std::memcpy(&record, bytes, sizeof record);
    if (!record.firstTable || !record.secondTable) {
        return FALSE;
    }
    // This buffer must outlive the NVAPI call, which it does because ApplyColorPipeline returns
    // before it is destroyed.
    std::vector<NvU8> data(kDataSize);
    std::memcpy(data.data(), record.firstTable, kNvColorTableSize);
    std::memcpy(data.data() + kNvColorTableSize, record.secondTable, kNvColorTableSize);
    record.dataSize = kDataSize;
    record.data = data.data();
    return ApplyColorPipeline(nv, record);
}

BOOL CNVNODDCDriver::SetDisplayGamutNv(CDisplay* display, const void* record, DWORD size)
{
    return SetWithOwnTables(display, record, size);
}

BOOL CNVNODDCDriver::SetDisplayGamma(CDisplay* display, const void* record, DWORD size)
{
    return SetWithOwnTables(display, record, size);
}

// Sends the caller's own data pointer and data size, changing only the version, so the block must
// stay valid until this returns.
BOOL CNVNODDCDriver::SetDisplayGamutEx(CDisplay* display, const void* bytes, DWORD size)
{
    SdkDebugLog("[CNvDriver::SetDisplayGamut] Set method\n");
    CNVDisplay* nv = NvDisplayOf(display);
    if (!nv || !bytes || size < sizeof(NV_COLOR_PIPELINE)) {
        return FALSE;
    }
    NV_COLOR_PIPELINE record;
    std::memcpy(&record, bytes, sizeof record);
    if (!record.data) {
        return FALSE;
    }
    return ApplyColorPipeline(nv, record);
}
