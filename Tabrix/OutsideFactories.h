// The factories of classes outside the library, obtained by runtime class name.
#pragma once

#include "Platform/rpc/Sorvith.h"
#include "Platform/winrt/ComPtr.h"
#include "Platform/winrt/OutsideActivation.h"

#include <string_view>

namespace Tabrix {

using Platform::WinRT::ActivateOutsideClass;
using Platform::WinRT::ActivateOutsideFactory;

// The statics of "Sorvith.RpcClient". An agile factory is kept for the process
// (the first one stored wins); any other is obtained afresh on every call.
Platform::WinRT::ComPtr<Platform::Sorvith::IRpcClientStatics> RpcClientStatics();

// Lets go of the factories kept for the process.
void ReleaseOutsideFactories();

} // namespace Tabrix
