/*
 * Supplies the texts of the component's error codes. Each static names one ComponentError value,
 * and TextOf turns it into a number and fetches the text through ComponentErrorText. No text is
 * written out here, so a changed text reaches these statics without an edit. They share no state
 * and can be called in any order, without a session.
 */
#include "Telmora/AnalyticsServiceNativeErrorsExN.h"

#include "Telmora/ComponentErrors.h"

namespace Telmora {

using Platform::WinRT::ComPtr;
using Platform::WinRT::IInspectable;

namespace {

// The lookup takes the numeric code, hence the cast; the highest code, 0x2000000D, fits a signed
// 32-bit integer. For FunctionNotFoundError the number is 0x20000001 and the text is
// "FunctionNotFoundError".
std::u16string TextOf(ComponentError code)
{
    return std::u16string(ComponentErrorText(static_cast<std::int32_t>(code)));
}

} // namespace

std::u16string AnalyticsServiceNativeErrorsExNFactory::GetRuntimeClassName()
{
    return std::u16string(AnalyticsServiceNativeErrorsExN::ClassName);
}

// The created object offers no texts; a caller asks the factory for the statics interface instead.
ComPtr<IInspectable> AnalyticsServiceNativeErrorsExNFactory::ActivateInstance()
{
    return ComPtr<IInspectable>(Platform::WinRT::MakeObject<AnalyticsServiceNativeErrorsExN>());
}

std::u16string AnalyticsServiceNativeErrorsExNFactory::FunctionNotFoundError()
{
    return TextOf(ComponentError::FunctionNotFoundError);
}

std::u16string AnalyticsServiceNativeErrorsExNFactory::InternalError()
{
    return TextOf(ComponentError::InternalError);
}

std::u16string AnalyticsServiceNativeErrorsExNFactory::RegisterDataClassError()
{
    return TextOf(ComponentError::RegisterDataClassError);
}

std::u16string AnalyticsServiceNativeErrorsExNFactory::CollectEventError()
{
    return TextOf(ComponentError::CollectEventError);
}

std::u16string AnalyticsServiceNativeErrorsExNFactory::SendEventError()
{
    return TextOf(ComponentError::SendEventError);
}

std::u16string AnalyticsServiceNativeErrorsExNFactory::FailedToParseJSONError()
{
    return TextOf(ComponentError::FailedToParseJSONError);
}

std::u16string AnalyticsServiceNativeErrorsExNFactory::ValueNotInCFG()
{
    return TextOf(ComponentError::ValueNotInCFG);
}

// Property name and text agree letter for letter, and callers compare against the text, so a
// rename has to cover the enum value, the property and the text together.
std::u16string AnalyticsServiceNativeErrorsExNFactory::InvalidCFGFlie()
{
    return TextOf(ComponentError::InvalidCFGFlie);
}

std::u16string AnalyticsServiceNativeErrorsExNFactory::FailToLoadCFFile()
{
    return TextOf(ComponentError::FailToLoadCFFile);
}

std::u16string AnalyticsServiceNativeErrorsExNFactory::NoUserConsent()
{
    return TextOf(ComponentError::NoUserConsent);
}

std::u16string AnalyticsServiceNativeErrorsExNFactory::RegistryError()
{
    return TextOf(ComponentError::RegistryError);
}

std::u16string AnalyticsServiceNativeErrorsExNFactory::InvalidAppSession()
{
    return TextOf(ComponentError::InvalidAppSession);
}

std::u16string AnalyticsServiceNativeErrorsExNFactory::InvalidFieldValues()
{
    return TextOf(ComponentError::InvalidFieldValues);
}

} // namespace Telmora
