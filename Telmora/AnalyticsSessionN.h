// "Telmora.AnalyticsSessionN": the application's identity for a session.
#pragma once

#include "Platform/winrt/InterfaceId.h"
#include "Platform/winrt/RuntimeClass.h"
#include "Telmora/LockedValue.h"
#include "Telmora/TelmoraObjects.h"

#include <string>
#include <string_view>

namespace Telmora {

// StartAppSession takes this interface from the caller and also returns it, so both sides read the
// identity through the same three properties.
struct IAnalyticsSessionN : Platform::WinRT::IInspectable {
    // Tied to the quoted name; editing that text gives the interface a new id.
    static constexpr GUID IID = Platform::WinRT::NameDerivedInterfaceId("Telmora.IAnalyticsSessionN");

    virtual std::u16string AppName() = 0;
    virtual void AppName(const std::u16string& value) = 0;
    virtual std::u16string AppVersion() = 0;
    virtual void AppVersion(const std::u16string& value) = 0;
    virtual std::u16string UserID() = 0;
    virtual void UserID(const std::u16string& value) = 0;

protected:
    ~IAnalyticsSessionN() = default;
};

// Only stores what it is given. Filling in an object starts nothing; the session begins when the
// object is passed to StartAppSession.
class AnalyticsSessionN final : public TelmoraObject<AnalyticsSessionN, IAnalyticsSessionN> {
public:
    static constexpr std::u16string_view ClassName = u"Telmora.AnalyticsSessionN";

    // Registers with the shared counter, so a session object that a caller still holds prevents
    // unloading.
    AnalyticsSessionN() : RuntimeClass(&LiveObjects()) {}

    std::u16string GetRuntimeClassName() override { return std::u16string(ClassName); }
    std::u16string AppName() override { return appName_.Get(); }
    void AppName(const std::u16string& value) override { appName_.Set(value); }
    std::u16string AppVersion() override { return appVersion_.Get(); }
    void AppVersion(const std::u16string& value) override { appVersion_.Set(value); }
    std::u16string UserID() override { return userId_.Get(); }
    void UserID(const std::u16string& value) override { userId_.Set(value); }

private:
    // Empty until set, and each is read and written separately from the other two.
    LockedValue<std::u16string> appName_, appVersion_, userId_;
};

} // namespace Telmora
