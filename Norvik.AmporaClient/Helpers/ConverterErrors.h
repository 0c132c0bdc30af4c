// The error one-way value converters raise when asked to convert back.
#pragma once

#include "Platform/xaml/ValueConverter.h"

namespace Norvik::AmporaClient::Helpers {

[[noreturn]] inline void ThrowNotImplemented() { Platform::Xaml::ThrowConverterNotImplemented(); }

} // namespace Norvik::AmporaClient::Helpers
