// The activation factory of a value class: makes new objects with their
// defaults and has no statics.
#pragma once

#include "Platform/winrt/ActivationFactory.h"
#include "Platform/winrt/RuntimeClass.h"
#include "Telmora/TelmoraObjects.h"

#include <string>

namespace Telmora {

template <class Object>
class ValueFactory final : public TelmoraObject<ValueFactory<Object>, Platform::WinRT::IActivationFactory> {
    using Base = TelmoraObject<ValueFactory<Object>, Platform::WinRT::IActivationFactory>;

public:
    ValueFactory() : Base(&LiveObjects()) {}

    std::u16string GetRuntimeClassName() override { return std::u16string(Object::ClassName); }
    Platform::WinRT::ComPtr<Platform::WinRT::IInspectable> ActivateInstance() override
    {
        return Platform::WinRT::ComPtr<Platform::WinRT::IInspectable>(Platform::WinRT::MakeObject<Object>());
    }
};

} // namespace Telmora
