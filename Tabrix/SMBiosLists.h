// The typed read-only lists that the reads return.
#pragma once

#include "Platform/winrt/ComPtr.h"
#include "Platform/winrt/VectorView.h"

#include <cstdint>
#include <string>

namespace Tabrix {

using Platform::WinRT::ComPtr;

using ByteList = Platform::WinRT::IVectorView<std::uint8_t>;
using WordList = Platform::WinRT::IVectorView<std::uint16_t>;
using DWordList = Platform::WinRT::IVectorView<std::uint32_t>;
using QWordList = Platform::WinRT::IVectorView<std::uint64_t>;
using StringList = Platform::WinRT::IVectorView<std::u16string>;

} // namespace Tabrix
