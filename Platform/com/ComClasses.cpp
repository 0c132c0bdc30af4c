/*
 * Maps class ids to factories and programmatic ids to class ids, both behind one mutex. A caller
 * may turn a programmatic id into a class id with CLSIDFromProgID and pass that to
 * CoCreateInstance, which copies the factory out, runs it unlocked and asks the new object for the
 * wanted interface.
 */
#include "Platform/com/ComClasses.h"

#include "Platform/com/ComRuntime.h"
#include "Platform/com/GlobalInterfaceTable.h"
#include "Platform/core/ProcessReset.h"
#include "Platform/core/Text.h"

#include <map>
#include <mutex>
#include <string>

namespace Platform {

namespace {

constexpr HRESULT CLASS_E_NOAGGREGATION = static_cast<HRESULT>(0x80040110u);

struct GuidLess {
    bool operator()(const GUID& a, const GUID& b) const
    {
        // Orders by the three numeric fields, then by the eight bytes of Data4, so two ids that
        // differ only in their last byte remain separate map keys.
        return std::tie(a.Data1, a.Data2, a.Data3) < std::tie(b.Data1, b.Data2, b.Data3) ||
               (std::tie(a.Data1, a.Data2, a.Data3) == std::tie(b.Data1, b.Data2, b.Data3) &&
                std::lexicographical_compare(a.Data4, a.Data4 + 8, b.Data4, b.Data4 + 8));
    }
};

struct ClassState {
    std::mutex mutex;
    std::map<GUID, ComClassFactory, GuidLess> classes;
    std::map<std::string, GUID> progIds; // lower-cased
};

ClassState& State()
{
    static ClassState state;
    static const bool registered = (RegisterProcessReset([] { ResetComClassesForTest(); }), true);
    (void)registered;
    return state;
}

} // namespace

void RegisterComClass(const GUID& clsid, std::string_view progId, ComClassFactory factory)
{
    auto& state = State();
    std::lock_guard lock(state.mutex);
    state.classes[clsid] = std::move(factory);
    // Without a programmatic id the class can be reached by its CLSID alone. Earlier programmatic
    // ids of the same class stay valid.
    if (!progId.empty()) {
        state.progIds[ToLowerAscii(progId)] = clsid;
    }
}

HRESULT CoCreateInstance(const GUID& clsid, void* outer, DWORD, const GUID& iid, void** object)
{
    if (object == nullptr) {
        return E_POINTER;
    }
    *object = nullptr;
    if (outer != nullptr) {
        return CLASS_E_NOAGGREGATION;
    }
    if (!CurrentComApartment()) {
        return CO_E_NOTINITIALIZED;
    }
    // Copied so that it can run after the lock is released; a factory that itself registers or
    // creates classes would otherwise deadlock.
    ComClassFactory factory;
    {
        auto& state = State();
        std::lock_guard lock(state.mutex);
        const auto found = state.classes.find(clsid);
        if (found != state.classes.end()) {
            // Registered classes are looked up first, so a registration under the table's CLSID
            // takes precedence over the built-in one.
            factory = found->second;
        } else if (clsid == CLSID_StdGlobalInterfaceTable) {
            // Built into the runtime: no registration to reset away.
            factory = MakeGlobalInterfaceTable;
        } else {
            return REGDB_E_CLASSNOTREG;
        }
    }
    WinRT::IUnknown* made = factory ? factory() : nullptr;
    if (made == nullptr) {
        return E_OUTOFMEMORY;
    }
    const HRESULT result = made->QueryInterface(iid, object);
    // Drops the factory's reference. On success the count went from 1 to 2 in QueryInterface and
    // returns to 1, owned by the caller; on failure this frees the object.
    made->Release();
    return result;
}

HRESULT CLSIDFromProgID(std::string_view progId, GUID* clsid)
{
    auto& state = State();
    std::lock_guard lock(state.mutex);
    const auto found = state.progIds.find(ToLowerAscii(progId));
    // A null clsid gives the same error as an unknown id. The lookup ignores ASCII case because
    // both sides are lower-cased.
    if (clsid == nullptr || found == state.progIds.end()) {
        return CO_E_CLASSSTRING;
    }
    *clsid = found->second;
    return S_OK;
}

void ResetComClassesForTest()
{
    auto& state = State();
    std::lock_guard lock(state.mutex);
    state.classes.clear();
    state.progIds.clear();
}

} // namespace Platform
