/*
 * Hands interface pointers between threads by cookie. The table objects hold no data of their own;
 * all work on one mutex-guarded map, so a cookie from one instance works in another. The map owns
 * one reference per entry, and fetching adds another for the caller.
 */
#include "Platform/com/GlobalInterfaceTable.h"

#include "Platform/com/UnknownObject.h"
#include "Platform/core/ProcessReset.h"

#include <atomic>
#include <map>
#include <mutex>

namespace Platform {

namespace {

struct Registration {
    WinRT::IUnknown* object = nullptr; // the `iid` interface, one reference held
    GUID iid;
};

struct TableState {
    std::mutex mutex;
    std::map<DWORD, Registration> entries;
    // Not set back by the reset, so a cookie kept from before it does not match a newly registered
    // entry. The first is 0x100, the next 0x101.
    DWORD nextCookie = 0x100;
};

TableState& State()
{
    static TableState state;
    static const bool registered = (RegisterProcessReset([] { ResetGlobalInterfaceTableForTest(); }), true);
    (void)registered;
    return state;
}

class GlobalInterfaceTableObject final : public UnknownObject<IGlobalInterfaceTable> {
public:

    HRESULT RegisterInterfaceInGlobal(WinRT::IUnknown* object, const GUID& iid, DWORD* cookie) override
    {
        if (object == nullptr || cookie == nullptr) {
            return E_INVALIDARG;
        }
        void* held = nullptr;
        // Asked before the lock is taken, because this runs the object's own code. The reference
        // it yields is the one the table keeps; the caller's own is untouched.
        const HRESULT result = object->QueryInterface(iid, &held);
        if (FAILED(result) || held == nullptr) {
            return E_NOINTERFACE;
        }
        auto& state = State();
        std::lock_guard lock(state.mutex);
        *cookie = state.nextCookie++;
        state.entries[*cookie] = Registration{static_cast<WinRT::IUnknown*>(held), iid};
        return S_OK;
    }

    HRESULT RevokeInterfaceFromGlobal(DWORD cookie) override
    {
        WinRT::IUnknown* released = nullptr;
        {
            auto& state = State();
            std::lock_guard lock(state.mutex);
            const auto found = state.entries.find(cookie);
            if (found == state.entries.end()) {
                return E_INVALIDARG;
            }
            released = found->second.object;
            state.entries.erase(found);
        }
        // Outside the lock: the last release may run code that uses the table.
        released->Release();
        return S_OK;
    }

    HRESULT GetInterfaceFromGlobal(DWORD cookie, const GUID& iid, void** object) override
    {
        if (object == nullptr) {
            return E_POINTER;
        }
        *object = nullptr;
        auto& state = State();
        std::lock_guard lock(state.mutex);
        const auto found = state.entries.find(cookie);
        if (found == state.entries.end()) {
            return E_INVALIDARG;
        }
        // Only the exact id given at registration matches: the object is not queried again, even
        // for an interface it does offer.
        if (found->second.iid != iid) {
            return E_NOINTERFACE;
        }
        // Must happen under the lock; otherwise another thread could revoke the cookie and release
        // the last reference before this one is added.
        found->second.object->AddRef();
        *object = found->second.object;
        return S_OK;
    }
};

} // namespace

WinRT::IUnknown* MakeGlobalInterfaceTable() { return static_cast<IGlobalInterfaceTable*>(new GlobalInterfaceTableObject); }

std::size_t GlobalInterfaceCountForTest()
{
    auto& state = State();
    std::lock_guard lock(state.mutex);
    // Counts registrations, not objects: one object registered twice counts as two.
    return state.entries.size();
}

void ResetGlobalInterfaceTableForTest()
{
    // The entries are swapped into a local map and released after the lock ends, since a final
    // release may run a destructor that calls the table again.
    std::map<DWORD, Registration> entries;
    {
        auto& state = State();
        std::lock_guard lock(state.mutex);
        entries.swap(state.entries);
    }
    for (auto& [cookie, entry] : entries) {
        entry.object->Release();
    }
}

} // namespace Platform
