// The factories of classes outside the library, obtained by runtime class name.
#pragma once

#include "Platform/rpc/Sorvith.h"
#include "Platform/winrt/ComPtr.h"

#include <string_view>

namespace Tabrix {

// The activation factory of `className` as interface `iid` (a new reference),
// asked of the Windows Runtime first. When the runtime cannot provide it, the
// class name is cut at its last dot and "lib<prefix>.so" is loaded from the
// program's own folder, then each shorter dotted prefix; never along the library
// search path. When nothing provides it, raises the runtime's first error.
void* ActivateOutsideClass(std::u16string_view className, const GUID& iid);

template <class I>
Platform::WinRT::ComPtr<I> ActivateOutsideFactory(std::u16string_view className)
{
    return Platform::WinRT::ComPtr<I>::Attach(static_cast<I*>(ActivateOutsideClass(className, I::IID)));
}

// The statics of "Sorvith.RpcClient". An agile factory is kept for the process
// (the first one stored wins); any other is obtained afresh on every call.
Platform::WinRT::ComPtr<Platform::Sorvith::IRpcClientStatics> RpcClientStatics();

// Lets go of the factories kept for the process.
void ReleaseOutsideFactories();

} // namespace Tabrix
