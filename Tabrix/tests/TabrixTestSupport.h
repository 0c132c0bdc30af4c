// Helpers shared by the component's tests.
#pragma once

#include "Platform/core/Text.h"
#include "Platform/winrt/ErrorInfo.h"
#include "Platform/winrt/VectorView.h"
#include "Tabrix/ActivationEntry.h"
#include "Tabrix/SMBiosHelperNative.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace Tabrix::Testing {

using Platform::HResultError;
using Platform::WinRT::IActivationFactory;

// The library's own entry point, as the runtime calls it.
inline ComPtr<IActivationFactory> Factory(std::u16string_view className)
{
    // The entry point takes a pointer to a string, so the view is copied into one that lives
    // through the call.
    const std::u16string name(className);
    IActivationFactory* raw = nullptr;
    Platform::WinRT::ThrowIfFailed(GetActivationFactory(&name, &raw));
    // Attach takes over the reference the call handed out, without adding another that nobody
    // would release.
    return ComPtr<IActivationFactory>::Attach(raw);
}

inline ComPtr<ISMBiosHelperNativeStatics> Statics()
{
    return Factory(SMBiosHelperNativeClassName).As<ISMBiosHelperNativeStatics>();
}

template <class T>
std::vector<T> Items(const ComPtr<Platform::WinRT::IVectorView<T>>& list)
{
    // EXPECT_TRUE records a null list but does not stop the test, so the next line must still
    // avoid dereferencing it.
    EXPECT_TRUE(list);
    return list ? Platform::WinRT::ToVector(*list) : std::vector<T>{};
}

inline std::vector<std::vector<std::uint8_t>> StructureBytes(const ComPtr<StructureList>& list)
{
    std::vector<std::vector<std::uint8_t>> out;
    for (const auto& structure : Items(list))
        out.push_back(Items(structure->bytes()));
    return out;
}

struct Failure {
    HRESULT code = S_OK;
    std::string message;
};

// What the action raised; S_OK when it raised nothing.
inline Failure FailureOf(const std::function<void()>& action)
{
    // Only HResultError is caught; another exception passes on to the test framework and fails the
    // test there.
    try {
        action();
    } catch (const HResultError& error) {
        return {error.Code(), error.what()};
    }
    return {};
}

} // namespace Tabrix::Testing
