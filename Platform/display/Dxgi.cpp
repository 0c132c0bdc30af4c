/*
 * Serves DXGI factories, adapters and outputs as reference-counted objects that read a shared,
 * constant snapshot of the simulated machine. Control enters through two functions registered by
 * name for "dxgi.dll": a factory takes the current machine once, then passes the same shared
 * pointer to its adapters, and they pass it to their outputs, so objects reached from one factory
 * agree with each other. Each object starts with one reference and deletes itself when the last is
 * released, while process-wide counters record constructions and destructions. A mutex-guarded set
 * of adapter ids makes chosen description calls fail until it is cleared.
 */
#include "Platform/display/Dxgi.h"

#include "Platform/core/ProcessReset.h"
#include "Platform/core/Text.h"
#include "Platform/display/DxgiModule.h"
#include "Platform/machine/CurrentMachine.h"
#include "Platform/modules/ModuleLoader.h"

#include <atomic>
#include <initializer_list>
#include <memory>
#include <mutex>
#include <set>

namespace Platform {

namespace {

using MachinePtr = std::shared_ptr<const SimulatedMachine>;

// Changed from constructors and destructors on whatever thread runs them, without a lock, hence
// atomic.
std::atomic<long> g_created{0};
std::atomic<long> g_released{0};

std::mutex g_faultMutex;
// The transparent comparator lets a string_view be looked up without building a string first.
std::set<std::string, std::less<>> g_descriptionFaults;
// The object counts go on: objects of before may still be released.
const bool g_faultsReset = (RegisterProcessReset([] {
    std::lock_guard lock(g_faultMutex);
    g_descriptionFaults.clear();
}), true);

// Asked on every adapter GetDesc1, so a fault set after the adapter was obtained still takes
// effect on its next call.
bool DescriptionFails(const std::string& adapterId)
{
    std::lock_guard lock(g_faultMutex);
    return g_descriptionFaults.contains(adapterId);
}

// Gives a concrete class its reference count, its share of the object counters and its id lookup.
// The count starts at 1 and belongs to whoever wrote `new`, so an enumerating method can hand the
// new object out without AddRef. Objects must live on the heap, because the last Release deletes
// them.
template <class Interface>
class Counted : public Interface {
public:
    Counted() { ++g_created; }
    ~Counted() override { ++g_released; }
    Counted(const Counted&) = delete;
    Counted& operator=(const Counted&) = delete;

    ULONG AddRef() override { return ++references_; }
    ULONG Release() override
    {
        // The result is kept in a local because the member is gone after `delete this`. The atomic
        // decrement also ensures that only one of several releasing threads sees zero.
        const ULONG left = --references_;
        if (left == 0) {
            delete this;
        }
        return left;
    }

protected:
    // The pointer is cast to its interface before it becomes void*, as the type is lost from there
    // on. The id is held by reference, so it must outlive the call; the IID constants do.
    struct Answer {
        const GUID& iid;
        void* as;
    };

    // QueryInterface over the ids the object answers to, each with its pointer.
    HRESULT Find(const GUID& iid, void** object, std::initializer_list<Answer> answers)
    {
        if (!object) {
            return E_POINTER;
        }
        *object = nullptr;
        for (const Answer& answer : answers) {
            if (iid == answer.iid) {
                // The caller receives a reference of its own and must release it. An id that is
                // not found leaves the count alone and the out pointer null.
                AddRef();
                *object = answer.as;
                return S_OK;
            }
        }
        return E_NOINTERFACE;
    }

private:
    std::atomic<ULONG> references_{1};
};

class Output final : public Counted<IDXGIOutput6> {
public:
    Output(MachinePtr machine, const MachineOutput* output) : machine_(std::move(machine)), output_(output) {}

    // EnumOutputs hands out a plain IDXGIOutput; a caller that wants GetDesc1 gets there by asking
    // here for IID_IDXGIOutput6.
    HRESULT QueryInterface(const GUID& iid, void** object) override
    {
        return Find(iid, object,
                    {{IID_IUnknown, static_cast<IDXGIOutput*>(this)},
                     {IID_IDXGIOutput, static_cast<IDXGIOutput*>(this)},
                     {IID_IDXGIOutput6, static_cast<IDXGIOutput6*>(this)}});
    }

    HRESULT GetDesc(DXGI_OUTPUT_DESC* desc) override
    {
        if (!desc) {
            return E_INVALIDARG;
        }
        Describe(*desc);
        return S_OK;
    }

    HRESULT GetDesc1(DXGI_OUTPUT_DESC1* desc) override
    {
        if (!desc) {
            return E_INVALIDARG;
        }
        Describe(*desc);
        // front() needs at least one monitor. EnumOutputs creates objects only for outputs that
        // have one, and the snapshot is constant, so this holds for the object's whole life. With
        // several monitors the first one speaks for the output.
        const auto& monitor = output_->monitors.front();
        desc->BitsPerColor = static_cast<UINT>(monitor.bitsPerColor);
        desc->ColorSpace = monitor.hdr ? DXGI_COLOR_SPACE_RGB_FULL_G2084_NONE_P2020 : DXGI_COLOR_SPACE_RGB_FULL_G22_NONE_P709;
        return S_OK;
    }

private:
    // The fields both descriptions have.
    template <class Desc>
    void Describe(Desc& desc) const
    {
        desc.DeviceName = Utf8ToUtf16(output_->deviceName);
        desc.DesktopCoordinates = output_->desktop;
        desc.AttachedToDesktop = output_->attachedToDesktop ? TRUE : FALSE;
        // The number is passed on unchanged, so the machine's rotation values have to follow
        // DXGI's numbering, where identity is 1.
        desc.Rotation = static_cast<UINT>(output_->rotation);
    }

    MachinePtr machine_; // keeps output_ alive
    const MachineOutput* output_;
};

class Adapter final : public Counted<IDXGIAdapter1> {
public:
    Adapter(MachinePtr machine, const MachineAdapter* adapter) : machine_(std::move(machine)), adapter_(adapter) {}

    HRESULT QueryInterface(const GUID& iid, void** object) override
    {
        return Find(iid, object,
                    {{IID_IUnknown, static_cast<IDXGIAdapter1*>(this)},
                     {IID_IDXGIAdapter1, static_cast<IDXGIAdapter1*>(this)}});
    }

    HRESULT EnumOutputs(UINT index, IDXGIOutput** output) override
    {
        if (!output) {
            return DXGI_ERROR_INVALID_CALL;
        }
        *output = nullptr;
        // Counts only outputs with a monitor, so indexes have no gaps. With outputs A (no
        // monitor), B and C, index 0 is B, index 1 is C and index 2 is not found.
        UINT seen = 0;
        for (const auto& candidate : adapter_->outputs) {
            if (candidate.monitors.empty()) {
                continue; // nothing connected
            }
            if (seen++ == index) {
                *output = new Output(machine_, &candidate);
                return S_OK;
            }
        }
        return DXGI_ERROR_NOT_FOUND;
    }

    HRESULT GetDesc1(DXGI_ADAPTER_DESC1* desc) override
    {
        if (!desc) {
            return E_INVALIDARG;
        }
        // Checked before any field is written, so a failing call leaves the caller's description
        // as it was.
        if (DescriptionFails(adapter_->id)) {
            return E_FAIL;
        }
        desc->Description = Utf8ToUtf16(adapter_->description);
        desc->VendorId = adapter_->vendorId;
        desc->DeviceId = adapter_->deviceId;
        desc->SubSysId = adapter_->subSysId;
        desc->Revision = adapter_->revision;
        desc->DedicatedVideoMemory = adapter_->dedicatedVideoMemory;
        desc->DedicatedSystemMemory = adapter_->dedicatedSystemMemory;
        desc->SharedSystemMemory = adapter_->sharedSystemMemory;
        desc->AdapterLuid = LUID{adapter_->luidLow, adapter_->luidHigh};
        desc->Flags = adapter_->software ? DXGI_ADAPTER_FLAG_SOFTWARE : 0;
        return S_OK;
    }

private:
    // Keeps the memory behind adapter_ alive after the factory has been released.
    MachinePtr machine_;
    const MachineAdapter* adapter_;
};

// A factory sees the machine as it was when the factory was made.
class Factory final : public Counted<IDXGIFactory4> {
public:
    Factory() : machine_(CurrentMachine()) {}

    HRESULT QueryInterface(const GUID& iid, void** object) override
    {
        return Find(iid, object,
                    {{IID_IUnknown, static_cast<IDXGIFactory1*>(this)},
                     {IID_IDXGIFactory1, static_cast<IDXGIFactory1*>(this)},
                     {IID_IDXGIFactory4, static_cast<IDXGIFactory4*>(this)}});
    }

    HRESULT EnumAdapters1(UINT index, IDXGIAdapter1** adapter) override
    {
        if (!adapter) {
            return DXGI_ERROR_INVALID_CALL;
        }
        *adapter = nullptr;
        if (index >= machine_->adapters.size()) {
            return DXGI_ERROR_NOT_FOUND;
        }
        *adapter = new Adapter(machine_, &machine_->adapters[index]);
        return S_OK;
    }

private:
    MachinePtr machine_;
};

// The id is checked before anything is built, so an unsupported one does not move the object
// counters.
HRESULT CreateFactory(const GUID& iid, void** factory)
{
    if (!factory) {
        return DXGI_ERROR_INVALID_CALL;
    }
    *factory = nullptr;
    if (!(iid == IID_IDXGIFactory1 || iid == IID_IDXGIFactory4 || iid == IID_IUnknown)) {
        return E_NOINTERFACE;
    }
    // The new factory holds one reference, QueryInterface makes it two, and Release drops the
    // first, which leaves the caller with exactly one. Had the query failed, the same Release
    // would destroy the factory.
    auto* made = new Factory();
    const HRESULT hr = made->QueryInterface(iid, factory);
    made->Release();
    return hr;
}

HRESULT CreateDXGIFactory1(const GUID& iid, void** factory) { return CreateFactory(iid, factory); }

// Accepts no flag but the debug one, which changes nothing in the result. Flags 0x1 leave 0 after
// the mask and pass; 0x3 leaves 0x2 and is refused, with the out pointer cleared if there is one.
HRESULT CreateDXGIFactory2(UINT flags, const GUID& iid, void** factory)
{
    if ((flags & ~DXGI_CREATE_FACTORY_DEBUG) != 0) {
        if (factory) {
            *factory = nullptr;
        }
        return DXGI_ERROR_INVALID_CALL;
    }
    return CreateFactory(iid, factory);
}

} // namespace

void InstallDxgiModule()
{
    if (IsModuleRegistered("dxgi.dll", LoadScope::SystemFolder)) {
        return;
    }
    // ToFarProc drops the function types, so these signatures must stay equal to
    // PFN_CREATE_DXGI_FACTORY1 and PFN_CREATE_DXGI_FACTORY2, which callers cast back to.
    RegisterModule(SimulatedModule{"dxgi.dll",
                                   LoadScope::SystemFolder,
                                   {{"CreateDXGIFactory1", ToFarProc(&CreateDXGIFactory1)},
                                    {"CreateDXGIFactory2", ToFarProc(&CreateDXGIFactory2)}},
                                   {}});
}

// The counters are read one after the other, so the pair is exact only while no other thread
// creates or releases objects.
DxgiObjectCounts GetDxgiObjectCounts() { return DxgiObjectCounts{g_created.load(), g_released.load()}; }

// Setting a fault twice keeps one entry, and clearing one that was never set does nothing.
void SetDxgiAdapterDescriptionFaultForTest(std::string_view adapterId, bool fail)
{
    std::lock_guard lock(g_faultMutex);
    if (fail) {
        g_descriptionFaults.emplace(adapterId);
    } else if (auto it = g_descriptionFaults.find(adapterId); it != g_descriptionFaults.end()) {
        g_descriptionFaults.erase(it);
    }
}

} // namespace Platform
