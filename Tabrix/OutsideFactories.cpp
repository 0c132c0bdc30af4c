#include "Tabrix/OutsideFactories.h"

#include "Platform/core/ProcessReset.h"
#include "Platform/core/Text.h"
#include "Platform/winrt/Activation.h"
#include "Platform/winrt/ActivationLibrary.h"
#include "Platform/winrt/ErrorInfo.h"

#include <mutex>

namespace Tabrix {

namespace {

using Platform::HResultError;
using Platform::Sorvith::IRpcClientStatics;
using Platform::WinRT::ComPtr;
using Platform::WinRT::IActivationFactory;
using Platform::WinRT::IAgileObject;

struct KeptFactories {
    std::mutex mutex;
    IRpcClientStatics* rpcClient = nullptr; // one reference owned
};

KeptFactories& Kept()
{
    static KeptFactories kept;
    static const bool registered = (Platform::RegisterProcessReset(ReleaseOutsideFactories), true);
    (void)registered;
    return kept;
}

// The factory from "lib<prefix>.so" in the program's own folder, or null.
void* FromProgramFolder(std::u16string_view className, const GUID& iid)
{
    const std::u16string name(className);
    std::u16string_view prefix = className;
    for (auto dot = prefix.rfind(u'.'); dot != std::u16string_view::npos && dot > 0; dot = prefix.rfind(u'.')) {
        prefix = prefix.substr(0, dot);
        if (prefix.find(u'/') != std::u16string_view::npos)
            continue;
        const auto path = Platform::WinRT::ProgramFolder() / ("lib" + Platform::Utf16ToUtf8(prefix) + ".so");
        std::shared_ptr<const Platform::WinRT::ActivationLibrary> library;
        ComPtr<IActivationFactory> factory;
        void* wanted = nullptr;
        if (SUCCEEDED(Platform::WinRT::LoadActivationLibrary(path, library)) &&
            SUCCEEDED(library->GetActivationFactory(name, factory)) &&
            SUCCEEDED(factory->QueryInterface(iid, &wanted)))
            return wanted;
        (void)Platform::WinRT::GetRestrictedErrorInfo();
    }
    return nullptr;
}

} // namespace

void* ActivateOutsideClass(std::u16string_view className, const GUID& iid)
{
    void* factory = nullptr;
    const HRESULT first = Platform::WinRT::RoGetActivationFactory(className, iid, &factory);
    if (SUCCEEDED(first))
        return factory;
    auto firstError = Platform::WinRT::GetRestrictedErrorInfo();
    const std::string message = firstError && firstError->code == first
                                    ? firstError->message
                                    : "The class cannot be activated: " + Platform::Utf16ToUtf8(className);
    if (void* fallback = FromProgramFolder(className, iid))
        return fallback;
    throw HResultError(first, message);
}

ComPtr<IRpcClientStatics> RpcClientStatics()
{
    auto& kept = Kept();
    {
        std::lock_guard lock(kept.mutex);
        if (kept.rpcClient)
            return ComPtr<IRpcClientStatics>(kept.rpcClient);
    }
    auto statics = ActivateOutsideFactory<IRpcClientStatics>(Platform::Sorvith::RpcClientClassName);
    ComPtr<IAgileObject> agile;
    if (SUCCEEDED(statics.As(agile))) {
        std::lock_guard lock(kept.mutex);
        if (!kept.rpcClient) {
            kept.rpcClient = statics.Get();
            kept.rpcClient->AddRef();
        }
    }
    return statics;
}

void ReleaseOutsideFactories()
{
    IRpcClientStatics* released = nullptr;
    {
        auto& kept = Kept();
        std::lock_guard lock(kept.mutex);
        released = std::exchange(kept.rpcClient, nullptr);
    }
    if (released)
        released->Release();
}

} // namespace Tabrix
