// "Telmora.AnalyticsServiceNativeErrorsExN": the texts of the component's
// error codes, as statics of its factory, each property returning its own name.
// A caller recognises a component error by comparing its description with them.
#pragma once

#include "Platform/winrt/ActivationFactory.h"
#include "Platform/winrt/InterfaceId.h"
#include "Platform/winrt/RuntimeClass.h"
#include "Telmora/TelmoraObjects.h"

#include <string>
#include <string_view>

namespace Telmora {

// Declares no methods. It gives instances of the class an interface with an id of their own, while
// the texts are reached through the statics interface.
struct IAnalyticsServiceNativeErrorsExN : Platform::WinRT::IInspectable {
    static constexpr GUID IID = Platform::WinRT::NameDerivedInterfaceId("Telmora.IAnalyticsServiceNativeErrorsExN");

protected:
    ~IAnalyticsServiceNativeErrorsExN() = default;
};

// In code order, 0x20000001 to 0x2000000D.
struct IAnalyticsServiceNativeErrorsExNStatics : Platform::WinRT::IInspectable {
    // Built from a different name than the instance interface, so the two ids differ and a query
    // on the factory for this one cannot be mistaken for the other.
    static constexpr GUID IID =
        Platform::WinRT::NameDerivedInterfaceId("Telmora.IAnalyticsServiceNativeErrorsExNStatics");

    // The position gives the code: this first method stands for 0x20000001. Insert nothing in
    // between, since that would shift both the numbering and the method table.
    virtual std::u16string FunctionNotFoundError() = 0;
    virtual std::u16string InternalError() = 0;
    virtual std::u16string RegisterDataClassError() = 0;
    virtual std::u16string CollectEventError() = 0;
    virtual std::u16string SendEventError() = 0;
    virtual std::u16string FailedToParseJSONError() = 0;
    virtual std::u16string ValueNotInCFG() = 0;
    virtual std::u16string InvalidCFGFlie() = 0;
    virtual std::u16string FailToLoadCFFile() = 0;
    // Tenth in the list, so its code is 0x2000000A; the count runs in hexadecimal.
    virtual std::u16string NoUserConsent() = 0;
    virtual std::u16string RegistryError() = 0;
    virtual std::u16string InvalidAppSession() = 0;
    virtual std::u16string InvalidFieldValues() = 0;

protected:
    ~IAnalyticsServiceNativeErrorsExNStatics() = default;
};

// Exists so that the class can be activated like the others; it carries only its name.
class AnalyticsServiceNativeErrorsExN final
    : public TelmoraObject<AnalyticsServiceNativeErrorsExN, IAnalyticsServiceNativeErrorsExN> {
public:
    static constexpr std::u16string_view ClassName = u"Telmora.AnalyticsServiceNativeErrorsExN";

    AnalyticsServiceNativeErrorsExN() : RuntimeClass(&LiveObjects()) {}
    std::u16string GetRuntimeClassName() override { return std::u16string(ClassName); }
};

// Offers two interfaces on one object: IActivationFactory to create instances and the statics
// interface to read the texts.
class AnalyticsServiceNativeErrorsExNFactory final
    : public TelmoraObject<AnalyticsServiceNativeErrorsExNFactory, Platform::WinRT::IActivationFactory,
                           IAnalyticsServiceNativeErrorsExNStatics> {
public:
    // The factory is counted too, so a caller who keeps it for later comparisons also keeps
    // CanUnloadNow at S_FALSE.
    AnalyticsServiceNativeErrorsExNFactory() : RuntimeClass(&LiveObjects()) {}

    // Reports the name of the class it creates, not a name of its own.
    std::u16string GetRuntimeClassName() override;
    Platform::WinRT::ComPtr<Platform::WinRT::IInspectable> ActivateInstance() override;

    std::u16string FunctionNotFoundError() override;
    std::u16string InternalError() override;
    std::u16string RegisterDataClassError() override;
    std::u16string CollectEventError() override;
    std::u16string SendEventError() override;
    std::u16string FailedToParseJSONError() override;
    std::u16string ValueNotInCFG() override;
    std::u16string InvalidCFGFlie() override;
    std::u16string FailToLoadCFFile() override;
    std::u16string NoUserConsent() override;
    std::u16string RegistryError() override;
    std::u16string InvalidAppSession() override;
    std::u16string InvalidFieldValues() override;
};

} // namespace Telmora
