// The module "SMBiosService": reads of the SMBIOS structure table.
//
//   1  ReadRawData  any request (clients send "dummy") -> {"result":"<Base64 of the whole table>"}
//   2  ReadType     {"type":T}            -> {"result":{"instance":N,"1":"<Base64 of structure 1>",...}}
//   3  ReadString   {"type":T,"index":I}  -> {"result":{"instance":N,"1":"<text>",...}}
//   4..7 ReadByte, ReadWord, ReadDWord, ReadQWord: as 3, members are numbers
// Members are numbered 1..N in table order. A structure whose field at I is
// absent (string number 0, or outside its formatted area) has no member, so a
// client sees fewer members than "instance" says.
// Numbers in requests may be integers or integral doubles.
//   request not a JSON object         -> 0x20000002
//   type absent or outside 0..255     -> 0x20000004
//   no structure of that type         -> 0x20000005
//   index absent, negative, or past the formatted area of every structure -> 0x20000006
#pragma once

#include "Simulators/service/ServiceCore.h"
#include "Simulators/service/SmbiosTable.h"

#include <memory>
#include <string>

namespace Simulators::Service {

namespace SmbiosServiceStatus {
inline constexpr std::int32_t InternalError = 0x20000002;
inline constexpr std::int32_t RequestTypeUnknown = 0x20000004;
inline constexpr std::int32_t RequestTypeNotSupported = 0x20000005;
inline constexpr std::int32_t RequestIndexNotSupported = 0x20000006;
} // namespace SmbiosServiceStatus

void AddSmbiosServiceModule(ServiceCore& core, const std::string& endpoint, std::shared_ptr<SmbiosTable> table);

} // namespace Simulators::Service
