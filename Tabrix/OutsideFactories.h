// The factories of classes outside the library, obtained by runtime class name.
#pragma once

#include "Platform/rpc/SorvithOutside.h"
#include "Platform/winrt/OutsideActivation.h"

#include <string_view>

namespace Tabrix {

using Platform::WinRT::ActivateOutsideClass;
using Platform::WinRT::ActivateOutsideFactory;

// The statics of "Sorvith.RpcClient", and letting go of the factory kept for them.
using Platform::Sorvith::OutsideRpcClientStatics;
using Platform::Sorvith::ReleaseOutsideRpcClientStatics;

} // namespace Tabrix
