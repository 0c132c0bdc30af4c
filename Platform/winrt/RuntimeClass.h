// The implementation side of runtime objects: an atomic reference count,
// QueryInterface over the interfaces a class lists, and the count of live
// objects of the library that made them (what DllCanUnloadNow reads).
//
//   class Widget final : public RuntimeClass<Widget, IWidget, IAgileObject> { ... };
//   ComPtr<Widget> w = MakeObject<Widget>(&moduleCount);
//
// The first interface must derive from IInspectable; a class is agile exactly
// when it lists IAgileObject, and gives weak references exactly when it lists
// WeakReferenceSource (WeakReference.h). The derived class supplies
// GetRuntimeClassName.
#pragma once

#include "Platform/winrt/ComPtr.h"
#include "Platform/winrt/Inspectable.h"
#include "Platform/winrt/ModuleObjectCount.h"
#include "Platform/winrt/WeakReference.h"

#include <atomic>
#include <cstdint>
#include <type_traits>
#include <utility>

namespace Platform::WinRT {

namespace Detail {
// The interface a listed base answers for: itself, or the interface a mixin implements.
template <class T>
struct QueriedAs {
    using type = T;
};
template <>
struct QueriedAs<WeakReferenceSource> {
    using type = IWeakReferenceSource;
};
} // namespace Detail

template <class Derived, class First, class... Rest>
class RuntimeClass : public First, public Rest... {
    static_assert(std::is_base_of_v<IInspectable, First>, "the first interface must derive from IInspectable");
    static constexpr bool kWeak = (std::is_same_v<Rest, WeakReferenceSource> || ...);

public:
    RuntimeClass(const RuntimeClass&) = delete;
    RuntimeClass& operator=(const RuntimeClass&) = delete;

    HRESULT QueryInterface(const GUID& iid, void** object) noexcept override
    {
        if (!object)
            return E_POINTER;
        *object = nullptr;
        if (iid == IUnknown::IID)
            *object = static_cast<IUnknown*>(static_cast<First*>(this));
        else if (iid == IInspectable::IID)
            *object = static_cast<IInspectable*>(static_cast<First*>(this));
        else if (iid == First::IID)
            *object = static_cast<First*>(this);
        else
            (void)((iid == Rest::IID
                        ? (*object = static_cast<typename Detail::QueriedAs<Rest>::type*>(static_cast<Rest*>(this)), true)
                        : false) ||
                   ...);
        if (!*object)
            return E_NOINTERFACE;
        AddRef();
        return S_OK;
    }

    ULONG AddRef() noexcept override
    {
        if constexpr (kWeak)
            return static_cast<WeakReferenceSource*>(this)->WeakReferenceBlock().AddStrong();
        else
            return refs_.fetch_add(1, std::memory_order_relaxed) + 1;
    }

    ULONG Release() noexcept override
    {
        ULONG left = 0;
        if constexpr (kWeak)
            left = static_cast<WeakReferenceSource*>(this)->WeakReferenceBlock().ReleaseStrong();
        else
            left = refs_.fetch_sub(1, std::memory_order_acq_rel) - 1;
        if (left == 0)
            delete this;
        return left;
    }

    TrustLevel GetTrustLevel() noexcept override { return TrustLevel::BaseTrust; }

protected:
    // `module` (may be null) counts this object while it lives.
    // Only a weak-reference block is allocated, so only then can it throw.
    explicit RuntimeClass(ModuleObjectCount* module = nullptr) noexcept(!kWeak) : module_(module)
    {
        if (module_)
            module_->Add();
        if constexpr (kWeak)
            static_cast<WeakReferenceSource*>(this)->WeakReferenceBlock().CountIn(module_);
    }
    virtual ~RuntimeClass()
    {
        if (module_)
            module_->Remove();
    }

private:
    std::atomic<ULONG> refs_{1}; // unused when the weak-reference block holds the count
    ModuleObjectCount* module_;
};

// Creates an object with its first reference owned by the returned pointer.
template <class T, class... Args>
ComPtr<T> MakeObject(Args&&... args)
{
    return ComPtr<T>::Attach(new T(std::forward<Args>(args)...));
}

} // namespace Platform::WinRT
