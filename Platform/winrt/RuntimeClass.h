// The implementation side of runtime objects: an atomic reference count,
// QueryInterface over the interfaces a class lists, and the count of live
// objects of the library that made them (what DllCanUnloadNow reads).
//
//   class Widget final : public RuntimeClass<Widget, IWidget, IAgileObject> { ... };
//   ComPtr<Widget> w = MakeObject<Widget>(&moduleCount);
//
// The first interface must derive from IInspectable; a class is agile exactly
// when it lists IAgileObject. The derived class supplies GetRuntimeClassName.
#pragma once

#include "Platform/winrt/ComPtr.h"
#include "Platform/winrt/Inspectable.h"

#include <atomic>
#include <cstdint>
#include <type_traits>
#include <utility>

namespace Platform::WinRT {

// Live objects of one library, counted atomically.
class ModuleObjectCount {
public:
    void Add() noexcept { count_.fetch_add(1, std::memory_order_relaxed); }
    void Remove() noexcept { count_.fetch_sub(1, std::memory_order_acq_rel); }
    std::int64_t Count() const noexcept { return count_.load(std::memory_order_acquire); }

private:
    std::atomic<std::int64_t> count_{0};
};

template <class Derived, class First, class... Rest>
class RuntimeClass : public First, public Rest... {
    static_assert(std::is_base_of_v<IInspectable, First>, "the first interface must derive from IInspectable");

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
            (void)((iid == Rest::IID ? (*object = static_cast<Rest*>(this), true) : false) || ...);
        if (!*object)
            return E_NOINTERFACE;
        AddRef();
        return S_OK;
    }

    ULONG AddRef() noexcept override { return refs_.fetch_add(1, std::memory_order_relaxed) + 1; }

    ULONG Release() noexcept override
    {
        const ULONG left = refs_.fetch_sub(1, std::memory_order_acq_rel) - 1;
        if (left == 0)
            delete this;
        return left;
    }

    TrustLevel GetTrustLevel() noexcept override { return TrustLevel::BaseTrust; }

protected:
    // `module` (may be null) counts this object while it lives.
    explicit RuntimeClass(ModuleObjectCount* module = nullptr) noexcept : module_(module)
    {
        if (module_)
            module_->Add();
    }
    virtual ~RuntimeClass()
    {
        if (module_)
            module_->Remove();
    }

private:
    std::atomic<ULONG> refs_{1};
    ModuleObjectCount* module_;
};

// Creates an object with its first reference owned by the returned pointer.
template <class T, class... Args>
ComPtr<T> MakeObject(Args&&... args)
{
    return ComPtr<T>::Attach(new T(std::forward<Args>(args)...));
}

} // namespace Platform::WinRT
