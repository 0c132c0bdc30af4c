/*
 * Keeps one holder for the RPC client's factory, shared by getting and releasing it.
 */
#include "Tabrix/OutsideFactories.h"

#include "Platform/core/ProcessReset.h"

namespace Tabrix {

namespace {

using Platform::Sorvith::IRpcClientStatics;
using Platform::WinRT::ComPtr;

Platform::WinRT::KeptOutsideFactory<IRpcClientStatics>& KeptRpcClient()
{
    static Platform::WinRT::KeptOutsideFactory<IRpcClientStatics> kept(Platform::Sorvith::RpcClientClassName);
    // A static initializer runs once, so the reset hook is registered on first use only; the comma
    // gives it a value.
    static const bool registered = (Platform::RegisterProcessReset(ReleaseOutsideFactories), true);
    (void)registered;
    return kept;
}

} // namespace

ComPtr<IRpcClientStatics> RpcClientStatics()
{
    return KeptRpcClient().Get();
}

void ReleaseOutsideFactories()
{
    KeptRpcClient().Release();
}

} // namespace Tabrix
