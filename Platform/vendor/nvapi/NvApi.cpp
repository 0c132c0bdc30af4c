/*
 * Forwards each kit function to the driver's library, which is loaded at run time so that the
 * program also starts on machines without it. NvAPI_Initialize loads the library, finds its query
 * export and runs the library's own initialisation; until that succeeds the forwarding functions
 * answer with a status and call nothing. They share one state object behind a mutex, which is held
 * to read or change the state but not while a library entry runs. NvAPI_Unload reverses the steps,
 * after which the kit can be initialised again.
 */
#include "Platform/vendor/nvapi/NvApi.h"

#include "Platform/core/ProcessReset.h"
#include "Platform/modules/ModuleLoader.h"

#include <cstdio>
#include <mutex>

namespace {

using QueryInterface = void* (*)(NvU32);

// module and query are set and cleared together. initialized is separate: it turns true once the
// library's own entry has returned NVAPI_OK, so a library can be loaded while the kit is not
// initialised.
struct Kit {
    std::mutex mutex;
    HMODULE module = nullptr;
    QueryInterface query = nullptr;
    bool initialized = false;
};

// Never destroyed: a driver may still unload the kit as the process ends.
Kit& TheKit()
{
    static Kit& kit = *new Kit;
    // The comma expression makes the registration part of a static's initialiser, so it runs once
    // however often this function is called. The reset only forgets the module and does not free
    // it.
    static const bool registered = (Platform::RegisterProcessReset([] {
        std::lock_guard lock(kit.mutex);
        kit.module = nullptr;
        kit.query = nullptr;
        kit.initialized = false;
    }), true);
    (void)registered;
    return kit;
}

// The entry for `id`, or nullptr when the library lacks it.
template <class Function>
Function* Resolve(QueryInterface query, NvU32 id)
{
    // The cast is unchecked, so Function must have the exact signature of the entry behind the id.
    return query ? reinterpret_cast<Function*>(query(id)) : nullptr;
}

// Calls an entry of an initialised kit.
template <class Function, class... Args>
NvAPI_Status Call(NvU32 id, Args... args)
{
    QueryInterface query = nullptr;
    {
        Kit& kit = TheKit();
        std::lock_guard lock(kit.mutex);
        if (!kit.initialized) {
            return NVAPI_API_NOT_INITIALIZED;
        }
        // Copied under the lock and used after it is released, so a slow driver call does not
        // block other threads.
        query = kit.query;
    }
    auto* entry = Resolve<Function>(query, id);
    return entry ? entry(args...) : NVAPI_NO_IMPLEMENTATION;
}

// Gives nullptr for a status it does not list, which tells the caller to print the number instead.
const char* StatusName(NvAPI_Status status)
{
    switch (status) {
    case NVAPI_OK: return "NVAPI_OK";
    case NVAPI_ERROR: return "NVAPI_ERROR";
    case NVAPI_LIBRARY_NOT_FOUND: return "NVAPI_LIBRARY_NOT_FOUND";
    case NVAPI_NO_IMPLEMENTATION: return "NVAPI_NO_IMPLEMENTATION";
    case NVAPI_API_NOT_INITIALIZED: return "NVAPI_API_NOT_INITIALIZED";
    case NVAPI_INVALID_ARGUMENT: return "NVAPI_INVALID_ARGUMENT";
    case NVAPI_NVIDIA_DEVICE_NOT_FOUND: return "NVAPI_NVIDIA_DEVICE_NOT_FOUND";
    case NVAPI_INVALID_HANDLE: return "NVAPI_INVALID_HANDLE";
    case NVAPI_INCOMPATIBLE_STRUCT_VERSION: return "NVAPI_INCOMPATIBLE_STRUCT_VERSION";
    case NVAPI_DATA_NOT_FOUND: return "NVAPI_DATA_NOT_FOUND";
    case NVAPI_OUT_OF_MEMORY: return "NVAPI_OUT_OF_MEMORY";
    default: return nullptr;
    }
}

} // namespace

NvAPI_Status NvAPI_Initialize()
{
    Kit& kit = TheKit();
    QueryInterface query = nullptr;
    {
        std::lock_guard lock(kit.mutex);
        // A library that is already loaded is kept, so a repeated call only runs its
        // initialisation entry again.
        if (!kit.module) {
            HMODULE module = Platform::LoadLibrary("nvapi64.dll", Platform::LoadScope::SystemFolder);
            if (!module) {
                return NVAPI_LIBRARY_NOT_FOUND;
            }
            auto found = reinterpret_cast<QueryInterface>(Platform::GetProcAddress(module, "nvapi_QueryInterface"));
            if (!found) {
                // A library without the export is of no use here. Freeing it before anything is
                // stored lets a later call start afresh.
                Platform::FreeLibrary(module);
                return NVAPI_LIBRARY_NOT_FOUND;
            }
            kit.module = module;
            kit.query = found;
        }
        query = kit.query;
    }
    auto* entry = Resolve<NvAPI_Status()>(query, NvApiId::Initialize);
    const NvAPI_Status status = entry ? entry() : NVAPI_NO_IMPLEMENTATION;
    std::lock_guard lock(kit.mutex);
    // Any other status clears the flag, even after an earlier success, but the library stays
    // loaded for another attempt.
    kit.initialized = status == NVAPI_OK;
    return status;
}

NvAPI_Status NvAPI_Unload()
{
    // Goes through Call, so without a successful NvAPI_Initialize it returns
    // NVAPI_API_NOT_INITIALIZED and frees nothing.
    const NvAPI_Status status = Call<NvAPI_Status()>(NvApiId::Unload);
    Kit& kit = TheKit();
    std::lock_guard lock(kit.mutex);
    // When the library refuses to unload, the state is left alone and the other entries keep
    // working.
    if (status == NVAPI_OK) {
        kit.initialized = false;
        Platform::FreeLibrary(kit.module);
        kit.module = nullptr;
        kit.query = nullptr;
    }
    return status;
}

NvAPI_Status NvAPI_GetErrorMessage(NvAPI_Status status, NvAPI_ShortString text)
{
    if (!text) {
        return NVAPI_INVALID_ARGUMENT;
    }
    if (const char* name = StatusName(status)) {
        // The size comes from the type because an array parameter is really a pointer, and
        // sizeof(text) would be the size of that pointer. snprintf cuts at 63 characters and
        // always terminates.
        std::snprintf(text, sizeof(NvAPI_ShortString), "%s", name);
    } else {
        // A status without a listed name, such as -7, reads "NVAPI status -7". The library is not
        // needed for either text.
        std::snprintf(text, sizeof(NvAPI_ShortString), "NVAPI status %d", status);
    }
    return NVAPI_OK;
}

NvAPI_Status NvAPI_EnumPhysicalGPUs(NvPhysicalGpuHandle handles[NVAPI_MAX_PHYSICAL_GPUS], NvU32* count)
{
    // The signature is spelled out because an id carries no type. The array parameter reaches the
    // library as a plain pointer, so the caller must provide room for NVAPI_MAX_PHYSICAL_GPUS
    // handles.
    return Call<NvAPI_Status(NvPhysicalGpuHandle*, NvU32*)>(NvApiId::EnumPhysicalGPUs, handles, count);
}

NvAPI_Status NvAPI_GPU_GetEDID(NvPhysicalGpuHandle gpu, NvU32 outputId, NV_EDID* edid)
{
    // Structures are passed on as they are. Nothing here fills in the version word, so the caller
    // sets it first.
    return Call<NvAPI_Status(NvPhysicalGpuHandle, NvU32, NV_EDID*)>(NvApiId::GPU_GetEDID, gpu, outputId, edid);
}

NvAPI_Status NvAPI_I2CWrite(NvPhysicalGpuHandle gpu, NV_I2C_INFO* info)
{
    return Call<NvAPI_Status(NvPhysicalGpuHandle, NV_I2C_INFO*)>(NvApiId::I2CWrite, gpu, info);
}

NvAPI_Status NvAPI_I2CRead(NvPhysicalGpuHandle gpu, NV_I2C_INFO* info)
{
    return Call<NvAPI_Status(NvPhysicalGpuHandle, NV_I2C_INFO*)>(NvApiId::I2CRead, gpu, info);
}

NvAPI_Status NvAPI_DISP_GetDisplayConfig(NvU32* pathCount, NV_DISPLAYCONFIG_PATH_INFO* paths)
{
    return Call<NvAPI_Status(NvU32*, NV_DISPLAYCONFIG_PATH_INFO*)>(NvApiId::DISP_GetDisplayConfig, pathCount, paths);
}

NvAPI_Status NvAPI_SYS_GetDisplayIdFromGpuAndOutputId(NvPhysicalGpuHandle gpu, NvU32 outputId, NvU32* displayId)
{
    return Call<NvAPI_Status(NvPhysicalGpuHandle, NvU32, NvU32*)>(NvApiId::SYS_GetDisplayIdFromGpuAndOutputId, gpu,
                                                                  outputId, displayId);
}

NvAPI_Status NvAPI_ColorPipelineSet(NvU32 displayId, NV_COLOR_PIPELINE* record)
{
    // Resolved by id like the others, so a library without this entry gives
    // NVAPI_NO_IMPLEMENTATION at the call and the rest of the kit still works.
    return Call<NvAPI_Status(NvU32, NV_COLOR_PIPELINE*)>(NvApiId::ColorPipelineSet, displayId, record);
}

NvAPI_Status NvAPI_ColorPipelineGet(NvU32 displayId, NV_COLOR_PIPELINE* record)
{
    return Call<NvAPI_Status(NvU32, NV_COLOR_PIPELINE*)>(NvApiId::ColorPipelineGet, displayId, record);
}
