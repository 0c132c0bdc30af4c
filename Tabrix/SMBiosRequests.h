// The reads of the "SMBiosService" module, one service command each, sent
// through Sorvith.RpcClient on the calling thread. A service status other than
// success, or a reply that is no JSON object, gives an empty list. Any other
// failure raises HResultError and returns no list at all:
//   the RPC client class cannot be activated   its activation error
//   Sorvith raises                             Sorvith's error
//   a member missing or of another kind        the JSON class's error
//   a Base64 text that does not decode         E_INVALIDARG, "Base64Decode failed."
//   a number that does not fit the element     E_FAIL (as does an "instance" of 2^31 or more)
#pragma once

#include "Tabrix/SMBiosBytes.h"
#include "Tabrix/SMBiosLists.h"

#include <cstdint>

namespace Tabrix::SMBiosRequests {

ComPtr<ByteList> ReadRawData();
ComPtr<StructureList> ReadType(std::int32_t type);
ComPtr<StringList> ReadString(std::int32_t type, std::int32_t index);
// Field values truncated toward zero: byte and word keep the low bits of a
// 32-bit signed value (256 -> 0, -1 -> 255, 65537 -> 1); double word and quad
// word must lie in their unsigned range.
ComPtr<ByteList> ReadByte(std::int32_t type, std::int32_t index);
ComPtr<WordList> ReadWord(std::int32_t type, std::int32_t index);
ComPtr<DWordList> ReadDWord(std::int32_t type, std::int32_t index);
ComPtr<QWordList> ReadQWord(std::int32_t type, std::int32_t index);

} // namespace Tabrix::SMBiosRequests
