// JSON keys of the WMI module's request records and replies.
#pragma once

#include <string_view>

namespace Norvik::Zodado::Client::SDKs::WMISDK {

// One spelling of each key for the ToJson methods, which use these constants as member names. JSON
// keys are case-sensitive, so changing a text here changes the record that is sent. The views
// refer to string literals and stay valid for the whole program.
class Constants {
public:
    static constexpr std::string_view CommandJsonName = "command";
    static constexpr std::string_view CommandTypeJsonName = "commandType";
    static constexpr std::string_view InputDataSizeJsonName = "inputDataSize";
    // In the BIOS command record this holds Base64 text or null, while inputDataSize carries the
    // number given by the caller.
    static constexpr std::string_view InputDataJsonName = "inputData";
    static constexpr std::string_view ReturnDataSizeJsonName = "returnDataSize";
    static constexpr std::string_view PropertyJsonName = "property";
    static constexpr std::string_view WmiClassJsonName = "wmiClass";
    static constexpr std::string_view FilterJsonName = "filter";
    static constexpr std::string_view WmiNamespaceJsonName = "wmiNamespace";
    static constexpr std::string_view FilterEventJsonName = "filterEvent";
    static constexpr std::string_view NameJsonName = "name";
    static constexpr std::string_view ValueJsonName = "value";
    // The one key whose text does not follow its constant's name.
    static constexpr std::string_view ACJsonName = "password";
    static constexpr std::string_view ReturnDataJsonName = "returnData";
    static constexpr std::string_view ReturnCodeJsonName = "returnCode";
};

} // namespace Norvik::Zodado::Client::SDKs::WMISDK
