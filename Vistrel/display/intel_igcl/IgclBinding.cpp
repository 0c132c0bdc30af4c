/*
 * Forwards control-library calls to entries looked up by name in one process-wide module. ctlInit
 * loads the module, the other functions go through Call, and ctlClose frees it. A mutex guards the
 * handle, and it is held for the load, lookup or release but not while a library entry runs.
 */
#include "Vistrel/display/intel_igcl/IgclBinding.h"

#include "Platform/core/ProcessReset.h"
#include "Platform/modules/ModuleLoader.h"

#include <cstdio>
#include <mutex>

namespace IgclBinding {

namespace {

std::mutex g_mutex;
HMODULE g_module = nullptr;
// Runs during static initialisation; the comma expression turns the registration into a bool so
// that it can initialise a constant.
const bool g_reset = (Platform::RegisterProcessReset([] {
    std::lock_guard lock(g_mutex);
    g_module = nullptr; // the loader forgets its handles in the same reset
}), true);

template <class Fn>
Fn Entry(const char* name)
{
    std::lock_guard lock(g_mutex);
    if (!g_module) {
        return nullptr;
    }
    return reinterpret_cast<Fn>(Platform::GetProcAddress(g_module, name));
}

// Entry releases the mutex before the function is called. Fn must match the entry's real
// signature, because the lookup only casts an address.
template <class Fn, class... Args>
Result Call(const char* name, Args... args)
{
    const Fn function = Entry<Fn>(name);
    return function ? function(args...) : kErrorNotLoaded;
}

} // namespace

Result ctlInit(InitArgs* args, ApiHandle* handle)
{
    // The major version is the upper 16 bits: 0x00010000 gives 1 and passes, 0x00020000 gives 2
    // and is refused before anything is loaded. A null record skips this check and goes on to the
    // library.
    if (args && (args->AppVersion >> 16) > 1) {
        return kErrorInitFailed;
    }
    {
        // This scope has to end before Call, because Entry locks the same non-recursive mutex and
        // would otherwise deadlock.
        std::lock_guard lock(g_mutex);
        if (!g_module) {
            char file[32];
            std::snprintf(file, sizeof file, "%s.dll", kLibraryName);
            g_module = Platform::LoadLibrary(file, Platform::LoadScope::SystemFolder);
            if (!g_module) {
                return kErrorInitFailed;
            }
        }
    }
    return Call<InitFn>("ctlInit", args, handle);
}

Result ctlClose(ApiHandle handle)
{
    // The session is closed while the module is still loaded. The module is then freed whatever
    // the result, and that result is what the caller gets.
    const Result result = Call<CloseFn>("ctlClose", handle);
    std::lock_guard lock(g_mutex);
    if (g_module) {
        Platform::FreeLibrary(g_module);
        g_module = nullptr;
    }
    return result;
}

Result ctlEnumerateDevices(ApiHandle handle, std::uint32_t* count, DeviceHandle* devices)
{
    return Call<EnumerateDevicesFn>("ctlEnumerateDevices", handle, count, devices);
}

Result ctlEnumerateDisplayOutputs(DeviceHandle device, std::uint32_t* count, OutputHandle* outputs)
{
    return Call<EnumerateDisplayOutputsFn>("ctlEnumerateDisplayOutputs", device, count, outputs);
}

Result ctlGetDisplayProperties(OutputHandle output, DisplayProperties* properties)
{
    return Call<GetDisplayPropertiesFn>("ctlGetDisplayProperties", output, properties);
}

Result ctlPanelDescriptorAccess(OutputHandle output, DescriptorAccess* access)
{
    return Call<PanelDescriptorAccessFn>("ctlPanelDescriptorAccess", output, access);
}

Result ctlI2CAccess(OutputHandle output, I2CAccess* access)
{
    return Call<I2CAccessFn>("ctlI2CAccess", output, access);
}

Result ctlPixelTransformationGetConfig(OutputHandle output, PipeGetConfig* config)
{
    return Call<PixelTransformationGetConfigFn>("ctlPixelTransformationGetConfig", output, config);
}

Result ctlPixelTransformationSetConfig(OutputHandle output, PipeSetConfig* config)
{
    return Call<PixelTransformationSetConfigFn>("ctlPixelTransformationSetConfig", output, config);
}

bool IsLoaded()
{
    std::lock_guard lock(g_mutex);
    return g_module != nullptr;
}

} // namespace IgclBinding
