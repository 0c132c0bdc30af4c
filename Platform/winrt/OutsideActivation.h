// Factories of classes outside an activation library, obtained by runtime
// class name, and the ones a library keeps until it may unload.
#pragma once

#include "Platform/core/ProcessReset.h"
#include "Platform/core/WinTypes.h"
#include "Platform/winrt/ComPtr.h"
#include "Platform/winrt/Inspectable.h"

#include <mutex>
#include <string_view>
#include <utility>

namespace Platform::WinRT {

// The activation factory of `className` as interface `iid` (a new reference),
// asked of the Windows Runtime first. When the runtime cannot provide it, the
// class name is cut at its last dot and "lib<prefix>.so" is loaded from the
// program's own folder, then each shorter dotted prefix; never along the library
// search path. When nothing provides it, raises the runtime's first error.
void* ActivateOutsideClass(std::u16string_view className, const GUID& iid);

template <class I>
ComPtr<I> ActivateOutsideFactory(std::u16string_view className)
{
    return ComPtr<I>::Attach(static_cast<I*>(ActivateOutsideClass(className, I::IID)));
}

// One outside factory kept for as long as the library lives: an agile factory
// is kept (the first one stored wins); any other is obtained afresh on every call.
template <class I>
class KeptOutsideFactory {
public:
    explicit KeptOutsideFactory(std::u16string_view className) : className_(className) {}
    KeptOutsideFactory(const KeptOutsideFactory&) = delete;
    KeptOutsideFactory& operator=(const KeptOutsideFactory&) = delete;
    // Kept on purpose at exit: the factory's library may be gone by then.
    ~KeptOutsideFactory() = default;

    ComPtr<I> Get()
    {
        {
            std::lock_guard lock(mutex_);
            if (kept_)
                return ComPtr<I>(kept_);
        }
        auto factory = ActivateOutsideFactory<I>(className_);
        ComPtr<IAgileObject> agile;
        if (SUCCEEDED(factory.As(agile))) {
            std::lock_guard lock(mutex_);
            if (!kept_) {
                kept_ = factory.Get();
                kept_->AddRef();
            }
        }
        return factory;
    }

    // Lets go of the kept factory.
    void Release() noexcept
    {
        I* released = nullptr;
        {
            std::lock_guard lock(mutex_);
            released = std::exchange(kept_, nullptr);
        }
        if (released)
            released->Release();
    }

private:
    std::u16string_view className_;
    std::mutex mutex_;
    I* kept_ = nullptr; // one reference owned
};

// The one factory of `ClassName` this library keeps, made on first use; a
// process reset lets go of it as the library's unload check does.
template <class I, const std::u16string_view& ClassName>
KeptOutsideFactory<I>& LibraryKeptFactory()
{
    static KeptOutsideFactory<I> kept(ClassName);
    static const bool registered = (RegisterProcessReset([] { kept.Release(); }), true);
    (void)registered;
    return kept;
}

} // namespace Platform::WinRT
