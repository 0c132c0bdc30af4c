// "Telmora.AnalyticsHelperNativeN": the component's operations, all statics of
// the class's factory, working on the process's one analytics session.
// Failures are raised as HResultError: a component error code as E_FAIL with
// its text, any other failing code as E_FAIL with the code in decimal, and the
// platform's own failures (RPC client, JSON reader) with their own status.
#pragma once

#include "Platform/winrt/ActivationFactory.h"
#include "Platform/winrt/InterfaceId.h"
#include "Platform/winrt/RuntimeClass.h"
#include "Telmora/AnalyticsConsentN.h"
#include "Telmora/AnalyticsDataClassN.h"
#include "Telmora/AnalyticsDocumentsN.h"
#include "Telmora/AnalyticsSessionN.h"
#include "Telmora/ProcessingPermissionsN.h"
#include "Telmora/TelmoraObjects.h"

#include <string>
#include <string_view>

namespace Telmora {

struct IAnalyticsHelperNativeN : Platform::WinRT::IInspectable {
    static constexpr GUID IID = Platform::WinRT::NameDerivedInterfaceId("Telmora.IAnalyticsHelperNativeN");

protected:
    ~IAnalyticsHelperNativeN() = default;
};

// A method that returns an object always returns a new one, never null.
struct IAnalyticsHelperNativeNStatics : Platform::WinRT::IInspectable {
    static constexpr GUID IID = Platform::WinRT::NameDerivedInterfaceId("Telmora.IAnalyticsHelperNativeNStatics");

    virtual ComPtr<IAnalyticsSessionN> StartAppSession(ComPtr<IAnalyticsSessionN> session) = 0;
    virtual bool RegisterDataClass(ComPtr<IAnalyticsSessionN> session, ComPtr<IAnalyticsDataClassN> dataClass) = 0;
    virtual bool CollectEvent(const std::u16string& eventText) = 0;
    virtual bool SendEvents() = 0;
    virtual ComPtr<IAnalyticsConsentN> GetConsent() = 0;
    virtual bool SetConsent(ComPtr<IProcessingPermissionsN> permissions) = 0;
    virtual ComPtr<IAnalyticsDocumentsN> GetDocumentURLs() = 0;
    virtual bool ReturnTrue() = 0;
    virtual bool SetConsentAll(const std::u16string& answer) = 0;

protected:
    ~IAnalyticsHelperNativeNStatics() = default;
};

class AnalyticsHelperNativeN final : public TelmoraObject<AnalyticsHelperNativeN, IAnalyticsHelperNativeN> {
public:
    static constexpr std::u16string_view ClassName = u"Telmora.AnalyticsHelperNativeN";

    AnalyticsHelperNativeN() : RuntimeClass(&LiveObjects()) {}
    std::u16string GetRuntimeClassName() override { return std::u16string(ClassName); }
};

class AnalyticsHelperNativeNFactory final
    : public TelmoraObject<AnalyticsHelperNativeNFactory, Platform::WinRT::IActivationFactory,
                           IAnalyticsHelperNativeNStatics> {
public:
    AnalyticsHelperNativeNFactory() : RuntimeClass(&LiveObjects()) {}

    std::u16string GetRuntimeClassName() override;
    ComPtr<Platform::WinRT::IInspectable> ActivateInstance() override;

    ComPtr<IAnalyticsSessionN> StartAppSession(ComPtr<IAnalyticsSessionN> session) override;
    bool RegisterDataClass(ComPtr<IAnalyticsSessionN> session, ComPtr<IAnalyticsDataClassN> dataClass) override;
    bool CollectEvent(const std::u16string& eventText) override;
    bool SendEvents() override;
    ComPtr<IAnalyticsConsentN> GetConsent() override;
    bool SetConsent(ComPtr<IProcessingPermissionsN> permissions) override;
    ComPtr<IAnalyticsDocumentsN> GetDocumentURLs() override;
    bool ReturnTrue() override;
    bool SetConsentAll(const std::u16string& answer) override;
};

} // namespace Telmora
