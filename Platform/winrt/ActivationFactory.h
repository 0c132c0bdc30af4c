// Activation factories and the entry points of an activation library.
#pragma once

#include "Platform/core/WinTypes.h"
#include "Platform/winrt/ComPtr.h"
#include "Platform/winrt/Inspectable.h"

#include <string>

namespace Platform::WinRT {

struct IActivationFactory : IInspectable {
    static constexpr GUID IID{0x00000035, 0x0000, 0x0000, {0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};

    // A new instance made with the default constructor.
    virtual ComPtr<IInspectable> ActivateInstance() = 0;

protected:
    ~IActivationFactory() = default;
};

// What an activation library exports with C linkage:
//   HRESULT DllGetActivationFactory(const std::u16string* activatableClassId, IActivationFactory** factory);
//   HRESULT DllCanUnloadNow();
// A null class name stands for the empty name. On success *factory holds a new
// reference; on failure it is null.
using DllGetActivationFactoryFunction = HRESULT (*)(const std::u16string* activatableClassId,
                                                    IActivationFactory** factory);
using DllCanUnloadNowFunction = HRESULT (*)();

inline constexpr const char* DllGetActivationFactoryName = "DllGetActivationFactory";
inline constexpr const char* DllCanUnloadNowName = "DllCanUnloadNow";

} // namespace Platform::WinRT
