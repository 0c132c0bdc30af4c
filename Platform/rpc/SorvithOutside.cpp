/*
 * Reaches the client statics through one library-kept factory holder, shared by the getter and the
 * release function so both act on the same one.
 */
#include "Platform/rpc/SorvithOutside.h"

#include "Platform/winrt/OutsideActivation.h"

namespace Platform::Sorvith {

namespace {

auto& KeptRpcClient()
{
    return WinRT::LibraryKeptFactory<IRpcClientStatics, RpcClientClassName>();
}

} // namespace

WinRT::ComPtr<IRpcClientStatics> OutsideRpcClientStatics()
{
    return KeptRpcClient().Get();
}

void ReleaseOutsideRpcClientStatics()
{
    KeptRpcClient().Release();
}

} // namespace Platform::Sorvith
