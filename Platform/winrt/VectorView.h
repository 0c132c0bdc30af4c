// A read-only list (IVectorView<T>) and the platform's implementation of it:
// an immutable vector, so any thread may read it.
#pragma once

#include "Platform/winrt/ErrorInfo.h"
#include "Platform/winrt/InterfaceId.h"
#include "Platform/winrt/RuntimeClass.h"

#include <cstdint>
#include <limits>
#include <string>
#include <vector>

namespace Platform::WinRT {

inline constexpr GUID VectorViewGenericIid{0xBBE1FA4C, 0xB0E3, 0x4583,
                                           {0xBA, 0xEF, 0x1F, 0x1B, 0x2E, 0x48, 0x3E, 0x56}};

template <class T>
struct IVectorView : IInspectable {
    static constexpr GUID IID = DeriveInterfaceId(VectorViewGenericIid, TypeSignature<T>::value);

    virtual std::uint32_t Size() = 0;
    // E_BOUNDS for an index at or past Size().
    virtual T GetAt(std::uint32_t index) = 0;

protected:
    ~IVectorView() = default;
};

template <class T>
class VectorView final : public RuntimeClass<VectorView<T>, IVectorView<T>, IAgileObject> {
public:
    // `module` counts the list among its library's live objects (may be null).
    VectorView(std::vector<T> items, ModuleObjectCount* module)
        : RuntimeClass<VectorView<T>, IVectorView<T>, IAgileObject>(module), items_(std::move(items))
    {
        if (items_.size() > std::numeric_limits<std::uint32_t>::max())
            ThrowHResult(E_BOUNDS, "The list is too long.");
    }

    std::u16string GetRuntimeClassName() override { return u"Windows.Foundation.Collections.IVectorView`1"; }

    std::uint32_t Size() override { return static_cast<std::uint32_t>(items_.size()); }

    T GetAt(std::uint32_t index) override
    {
        if (index >= items_.size())
            ThrowHResult(E_BOUNDS, "The index is out of range.");
        return items_[index];
    }

private:
    const std::vector<T> items_;
};

template <class T>
ComPtr<IVectorView<T>> MakeVectorView(std::vector<T> items, ModuleObjectCount* module = nullptr)
{
    return MakeObject<VectorView<T>>(std::move(items), module);
}

// Every element of a list, in order.
template <class T>
std::vector<T> ToVector(IVectorView<T>& view)
{
    std::vector<T> out;
    const std::uint32_t size = view.Size();
    for (std::uint32_t i = 0; i < size; ++i)
        out.push_back(view.GetAt(i));
    return out;
}

} // namespace Platform::WinRT
