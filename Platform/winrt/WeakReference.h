// Weak references to runtime objects (IWeakReferenceSource, IWeakReference):
// a holder that must not keep an object alive asks it later for a strong
// reference, and gets none once the object is gone.
//
// A class offers them by listing WeakReferenceSource among its interfaces:
//   class Widget final : public RuntimeClass<Widget, IWidget, IAgileObject, WeakReferenceSource> { ... };
// Its strong count then lives in a small block shared with its weak
// references, so a Resolve racing the last Release either gets the object
// before it goes or finds it gone, never a freed one. The block counts among
// the library's live objects while a weak reference outlives the object, as
// its code is the library's.
#pragma once

#include "Platform/winrt/Inspectable.h"
#include "Platform/winrt/ModuleObjectCount.h"

#include <atomic>

namespace Platform::WinRT {

struct IWeakReference : IUnknown {
    static constexpr GUID IID{0x00000037, 0x0000, 0x0000, {0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};

    // S_OK with a new reference of interface `iid` in *object, or S_OK with
    // null once the object is gone; E_NOINTERFACE when it lacks `iid`.
    virtual HRESULT Resolve(const GUID& iid, void** object) noexcept = 0;

protected:
    ~IWeakReference() = default;
};

struct IWeakReferenceSource : IUnknown {
    static constexpr GUID IID{0x00000038, 0x0000, 0x0000, {0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};

    // A new reference to the object's weak reference in *reference.
    virtual HRESULT GetWeakReference(IWeakReference** reference) noexcept = 0;

protected:
    ~IWeakReferenceSource() = default;
};

namespace Detail {

// The object's strong count and the weak references to it. Owned by the
// object (one reference) and by every weak reference handed out.
class WeakReferenceBlock final : public IWeakReference {
public:
    explicit WeakReferenceBlock(IUnknown* target) noexcept : target_(target) {}
    WeakReferenceBlock(const WeakReferenceBlock&) = delete;
    WeakReferenceBlock& operator=(const WeakReferenceBlock&) = delete;

    void CountIn(ModuleObjectCount* module) noexcept
    {
        module_ = module;
        if (module_)
            module_->Add();
    }

    ULONG AddStrong() noexcept { return strong_.fetch_add(1, std::memory_order_relaxed) + 1; }
    // The strong references left; at 0 the object deletes itself.
    ULONG ReleaseStrong() noexcept { return strong_.fetch_sub(1, std::memory_order_acq_rel) - 1; }

    HRESULT QueryInterface(const GUID& iid, void** object) noexcept override
    {
        if (!object)
            return E_POINTER;
        if (iid != IUnknown::IID && iid != IWeakReference::IID) {
            *object = nullptr;
            return E_NOINTERFACE;
        }
        AddRef();
        *object = static_cast<IWeakReference*>(this);
        return S_OK;
    }
    ULONG AddRef() noexcept override { return refs_.fetch_add(1, std::memory_order_relaxed) + 1; }
    ULONG Release() noexcept override
    {
        const ULONG left = refs_.fetch_sub(1, std::memory_order_acq_rel) - 1;
        if (left == 0) {
            ModuleObjectCount* module = module_;
            delete this;
            if (module)
                module->Remove();
        }
        return left;
    }

    HRESULT Resolve(const GUID& iid, void** object) noexcept override
    {
        if (!object)
            return E_POINTER;
        *object = nullptr;
        // A strong reference only while one still exists: once 0, the object is going.
        ULONG strong = strong_.load(std::memory_order_relaxed);
        while (strong != 0 &&
               !strong_.compare_exchange_weak(strong, strong + 1, std::memory_order_acquire, std::memory_order_relaxed)) {
        }
        if (strong == 0)
            return S_OK;
        const HRESULT result = target_->QueryInterface(iid, object);
        target_->Release(); // the strong reference taken above
        return result;
    }

private:
    ~WeakReferenceBlock() = default;

    std::atomic<ULONG> strong_{1};
    std::atomic<ULONG> refs_{1};
    IUnknown* target_;
    ModuleObjectCount* module_ = nullptr;
};

} // namespace Detail

// Lists a runtime class as a source of weak references (see the top).
class WeakReferenceSource : public IWeakReferenceSource {
public:
    WeakReferenceSource(const WeakReferenceSource&) = delete;
    WeakReferenceSource& operator=(const WeakReferenceSource&) = delete;

    HRESULT GetWeakReference(IWeakReference** reference) noexcept override
    {
        if (!reference)
            return E_POINTER;
        block_->AddRef();
        *reference = block_;
        return S_OK;
    }

    Detail::WeakReferenceBlock& WeakReferenceBlock() noexcept { return *block_; }

protected:
    WeakReferenceSource() : block_(new Detail::WeakReferenceBlock(static_cast<IWeakReferenceSource*>(this))) {}
    ~WeakReferenceSource() { block_->Release(); }

private:
    Detail::WeakReferenceBlock* block_;
};

} // namespace Platform::WinRT
