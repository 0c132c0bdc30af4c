#include "Tabrix/OutsideFactories.h"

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
    return kept;
}

} // namespace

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
