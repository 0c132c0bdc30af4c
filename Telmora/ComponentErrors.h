// The component's error codes and their texts, and how an integer failure code
// crosses the boundary: E_FAIL with the code's text, or with the code in
// signed decimal when it is not one of the component's.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace Telmora {

enum class ComponentError : std::int32_t {
    FunctionNotFoundError = 0x20000001,
    InternalError = 0x20000002,
    RegisterDataClassError = 0x20000003,
    CollectEventError = 0x20000004,
    SendEventError = 0x20000005,
    FailedToParseJSONError = 0x20000006,
    ValueNotInCFG = 0x20000007,
    InvalidCFGFlie = 0x20000008,
    FailToLoadCFFile = 0x20000009,
    NoUserConsent = 0x2000000A,
    RegistryError = 0x2000000B,
    InvalidAppSession = 0x2000000C,
    InvalidFieldValues = 0x2000000D,
};

// "" for a code that is not the component's.
std::u16string_view ComponentErrorText(std::int32_t code);

[[noreturn]] void RaiseFailureCode(std::int32_t code);
[[noreturn]] inline void RaiseFailureCode(ComponentError code)
{
    RaiseFailureCode(static_cast<std::int32_t>(code));
}

} // namespace Telmora
