// The error one-way value converters raise when asked to convert back.
#pragma once

#include "Platform/winrt/HResultError.h"

namespace Norvik::AmporaClient::Helpers {

[[noreturn]] inline void ThrowNotImplemented()
{
    throw Platform::HResultError(E_NOTIMPL, "The method or operation is not implemented.");
}

} // namespace Norvik::AmporaClient::Helpers
