// The fixed names and numbers of the "SMBiosService" module of Norvik's system service.
#pragma once

#include <cstdint>
#include <string_view>

namespace Tabrix {

inline constexpr std::u16string_view SysInfoEndpoint = u"NorvikSysInfoRpcEndpoint";
inline constexpr std::u16string_view SMBiosServiceModule = u"SMBiosService";

// Members of the request object and of the reply.
inline constexpr std::string_view TypeMember = "type";
inline constexpr std::string_view IndexMember = "index";
inline constexpr std::string_view ResultMember = "result";
inline constexpr std::string_view InstanceMember = "instance";

// The whole message of the raw-data read.
inline constexpr std::u16string_view RawDataMessage = u"dummy";

inline constexpr std::string_view Base64DecodeFailedMessage = "Base64Decode failed.";

// The only service status that counts as success.
inline constexpr std::int32_t ServiceSuccess = 0;

enum class SMBiosCommand : std::uint32_t {
    ReadRawData = 1,
    ReadType = 2,
    ReadString = 3,
    ReadByte = 4,
    ReadWord = 5,
    ReadDWord = 6,
    ReadQWord = 7,
};

} // namespace Tabrix
