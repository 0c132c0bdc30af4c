/*
 * Tells whether the display output with a given device name currently uses the HDR10 colour space
 * (full-range RGB, ST 2084 curve, BT.2020 primaries). It walks the outputs of each hardware
 * adapter until the name matches. False therefore also covers an output that was not found and a
 * DXGI call that failed.
 */
#include "Vistrel/core/system/DXGI_API.h"

#include "Platform/core/ProcessReset.h"
#include "Platform/core/Text.h"
#include "Platform/display/Dxgi.h"
#include "Platform/modules/ModuleLoader.h"

#include <atomic>
#include <optional>
#include <string>

namespace Lumira {

namespace {

// Looked up once for the process.
std::atomic<Platform::PFN_CREATE_DXGI_FACTORY2> g_createFactory2{nullptr};
// Registered during static initialisation; the hook clears the cached address, so the next query
// looks it up again in its own module.
const bool g_createFactory2Reset = (Platform::RegisterProcessReset([] { g_createFactory2.store(nullptr); }), true);

// Holds one COM reference and releases it on every way out of a scope, including continue and
// break. Copying is disabled because two holders would release the same reference twice.
template <class T>
struct Released {
    T* object = nullptr;
    ~Released()
    {
        if (object != nullptr) {
            object->Release();
        }
    }
    Released() = default;
    Released(const Released&) = delete;
    Released& operator=(const Released&) = delete;
};

// The output's colour space when its device name is `name`.
std::optional<UINT> ColorSpaceOf(Platform::IDXGIOutput* output, std::u16string_view name)
{
    Released<Platform::IDXGIOutput6> output6;
    // Colour space is reported through IDXGIOutput6, so an output without that interface is passed
    // over like one with another name.
    if (FAILED(output->QueryInterface(Platform::IID_IDXGIOutput6, reinterpret_cast<void**>(&output6.object))) ||
        output6.object == nullptr) {
        return std::nullopt;
    }
    Platform::DXGI_OUTPUT_DESC1 description;
    if (FAILED(output6.object->GetDesc1(&description)) || description.DeviceName != name) {
        return std::nullopt;
    }
    return description.ColorSpace;
}

} // namespace

HMODULE DXGI_API::LoadModule() { return Platform::LoadLibrary("dxgi.dll", Platform::LoadScope::SystemFolder); }

bool DXGI_API::EnumOutputs(std::string_view deviceName) const
{
    if (module_ == nullptr) {
        return false;
    }
    // Threads that find no address at the same time may each look it up; storing the result twice
    // does no harm.
    Platform::PFN_CREATE_DXGI_FACTORY2 create = g_createFactory2.load();
    if (create == nullptr) {
        create = reinterpret_cast<Platform::PFN_CREATE_DXGI_FACTORY2>(
            Platform::GetProcAddress(module_, "CreateDXGIFactory2"));
        if (create == nullptr) {
            return false;
        }
        g_createFactory2.store(create);
    }
    // The factory is made for each call and only the function address is cached, so the walk
    // starts from the present adapters and outputs.
    Released<Platform::IDXGIFactory4> factory;
    if (FAILED(create(0, Platform::IID_IDXGIFactory4, reinterpret_cast<void**>(&factory.object))) ||
        factory.object == nullptr) {
        return false;
    }
    const std::u16string name = Platform::Utf8ToUtf16(deviceName);
    for (UINT a = 0;; ++a) {
        Released<Platform::IDXGIAdapter1> adapter;
        // Enumeration fails past the last adapter, which is how the endless loop finishes when no
        // output matched.
        if (FAILED(factory.object->EnumAdapters1(a, &adapter.object)) || adapter.object == nullptr) {
            return false;
        }
        Platform::DXGI_ADAPTER_DESC1 adapterDescription;
        // Software adapters are skipped, as are those whose description cannot be read; the search
        // goes on with the next index.
        if (FAILED(adapter.object->GetDesc1(&adapterDescription)) ||
            (adapterDescription.Flags & Platform::DXGI_ADAPTER_FLAG_SOFTWARE) != 0) {
            continue;
        }
        for (UINT o = 0;; ++o) {
            Released<Platform::IDXGIOutput> output;
            // Running out of outputs ends this adapter only.
            if (FAILED(adapter.object->EnumOutputs(o, &output.object)) || output.object == nullptr) {
                break;
            }
            // An empty result means keep looking, whereas a match settles the answer even when its
            // colour space is a different one.
            if (auto colorSpace = ColorSpaceOf(output.object, name)) {
                return *colorSpace == Platform::DXGI_COLOR_SPACE_RGB_FULL_G2084_NONE_P2020;
            }
        }
    }
}

} // namespace Lumira
