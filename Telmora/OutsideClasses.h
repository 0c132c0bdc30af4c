// The classes outside the component it activates by name: Sorvith's RPC client.
#pragma once

#include "Platform/rpc/Sorvith.h"
#include "Platform/winrt/ComPtr.h"

namespace Telmora {

// The statics of "Sorvith.RpcClient"; an agile factory is kept until the
// component may unload.
Platform::WinRT::ComPtr<Platform::Sorvith::IRpcClientStatics> RpcClientStatics();

void ReleaseOutsideFactories();

} // namespace Telmora
