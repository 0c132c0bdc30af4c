// The implementation side of a plain COM object (no IInspectable): a
// reference count that starts at 1 and deletes the object at 0, and
// QueryInterface over the interfaces it lists, IUnknown answered by the first.
//
//   class ShellLinkObject final : public UnknownObject<IShellLinkW, IPersistFile> { ... };
#pragma once

#include "Platform/winrt/Inspectable.h"

#include <atomic>

namespace Platform {

template <class First, class... Rest>
class UnknownObject : public First, public Rest... {
public:
    UnknownObject() = default;
    UnknownObject(const UnknownObject&) = delete;
    UnknownObject& operator=(const UnknownObject&) = delete;

    HRESULT QueryInterface(const GUID& iid, void** object) noexcept override
    {
        if (object == nullptr) {
            return E_POINTER;
        }
        *object = nullptr;
        if (iid == WinRT::IUnknown::IID || iid == First::IID) {
            *object = static_cast<First*>(this);
        } else {
            static_cast<void>(((iid == Rest::IID ? (*object = static_cast<Rest*>(this), true) : false) || ...));
        }
        if (*object == nullptr) {
            return E_NOINTERFACE;
        }
        AddRef();
        return S_OK;
    }
    ULONG AddRef() noexcept override { return ++references_; }
    ULONG Release() noexcept override
    {
        const ULONG left = --references_;
        if (left == 0) {
            delete this;
        }
        return left;
    }

protected:
    virtual ~UnknownObject() = default;

private:
    std::atomic<ULONG> references_{1};
};

} // namespace Platform
