// Sorvith's client statics as a runtime component reaches them: activated by
// class name, never linked. An agile factory is kept until the component may
// unload (the first one stored wins); any other is obtained afresh each call.
// Each shared library that links this keeps its own.
#pragma once

#include "Platform/rpc/Sorvith.h"
#include "Platform/winrt/ComPtr.h"

namespace Platform::Sorvith {

WinRT::ComPtr<IRpcClientStatics> OutsideRpcClientStatics();

// Lets go of the kept factory; the component's unload check calls it.
void ReleaseOutsideRpcClientStatics();

} // namespace Platform::Sorvith
