/*
 * Finds a failure's text by its code's distance from the first enumerator and raises it, so adding
 * a code means extending the enum and the table together.
 */
#include "Telmora/ComponentErrors.h"

#include "Platform/core/Text.h"
#include "Platform/winrt/ErrorInfo.h"

#include <array>

namespace Telmora {

namespace {

constexpr std::array<std::u16string_view, 13> kTexts{
    u"FunctionNotFoundError", u"InternalError",    u"RegisterDataClassError", u"CollectEventError",
    u"SendEventError",        u"FailedToParseJSONError", u"ValueNotInCFG", u"InvalidCFGFlie",
    u"FailToLoadCFFile",      u"NoUserConsent",    u"RegistryError",          u"InvalidAppSession",
    u"InvalidFieldValues",
};

constexpr std::int32_t kFirstCode = static_cast<std::int32_t>(ComponentError::FunctionNotFoundError);

} // namespace

std::u16string_view ComponentErrorText(std::int32_t code)
{
    // Keeps the subtraction below inside the table: 0x2000000D gives index 12, the last entry,
    // while 0x2000000E returns an empty view and is raised as its decimal number.
    if (code < kFirstCode || code >= kFirstCode + static_cast<std::int32_t>(kTexts.size()))
        return {};
    return kTexts[static_cast<std::size_t>(code - kFirstCode)];
}

void RaiseFailureCode(std::int32_t code)
{
    const auto text = ComponentErrorText(code);
    Platform::WinRT::ThrowHResult(E_FAIL, text.empty() ? std::to_string(code) : Platform::Utf16ToUtf8(text));
}

} // namespace Telmora
