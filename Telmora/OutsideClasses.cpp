#include "Telmora/OutsideClasses.h"

#include "Platform/core/ProcessReset.h"
#include "Platform/winrt/OutsideActivation.h"

namespace Telmora {

namespace {

using Platform::Sorvith::IRpcClientStatics;

Platform::WinRT::KeptOutsideFactory<IRpcClientStatics>& KeptRpcClient()
{
    static Platform::WinRT::KeptOutsideFactory<IRpcClientStatics> kept(Platform::Sorvith::RpcClientClassName);
    static const bool registered = (Platform::RegisterProcessReset(ReleaseOutsideFactories), true);
    (void)registered;
    return kept;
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
