/*
 * Hands out the RPC client statics from one kept factory; getting and releasing share an accessor,
 * so both act on the same holder.
 */
#include "Telmora/OutsideClasses.h"

#include "Platform/winrt/OutsideActivation.h"

namespace Telmora {

namespace {

using Platform::Sorvith::IRpcClientStatics;

auto& KeptRpcClient()
{
    return Platform::WinRT::LibraryKeptFactory<IRpcClientStatics, Platform::Sorvith::RpcClientClassName>();
}

} // namespace

Platform::WinRT::ComPtr<IRpcClientStatics> RpcClientStatics()
{
    return KeptRpcClient().Get();
}

void ReleaseOutsideFactories()
{
    KeptRpcClient().Release();
}

} // namespace Telmora
