// "Telmora.PermissionsRequiredN": which permissions the user must answer; all true in a new object.
#pragma once

#include "Platform/winrt/InterfaceId.h"
#include "Platform/winrt/RuntimeClass.h"
#include "Telmora/LockedValue.h"
#include "Telmora/TelmoraObjects.h"

#include <string>
#include <string_view>

namespace Telmora {

struct IPermissionsRequiredN : Platform::WinRT::IInspectable {
    // Derived from the name text, so changing the text gives the interface another identity and
    // queries for the old one no longer match.
    static constexpr GUID IID = Platform::WinRT::NameDerivedInterfaceId("Telmora.IPermissionsRequiredN");

    virtual bool Marketing() = 0;
    virtual void Marketing(bool value) = 0;
    virtual bool Support() = 0;
    virtual void Support(bool value) = 0;
    virtual bool ProductEnhancement() = 0;
    virtual void ProductEnhancement(bool value) = 0;

protected:
    // Protected, so holders of the interface cannot delete the object and must release their
    // reference instead.
    ~IPermissionsRequiredN() = default;
};

// Each flag has its own lock: one read or write is whole, but reading all three is no snapshot
// while another thread writes.
class PermissionsRequiredN final : public TelmoraObject<PermissionsRequiredN, IPermissionsRequiredN> {
public:
    static constexpr std::u16string_view ClassName = u"Telmora.PermissionsRequiredN";

    PermissionsRequiredN() : RuntimeClass(&LiveObjects()) {}

    std::u16string GetRuntimeClassName() override { return std::u16string(ClassName); }
    bool Marketing() override { return marketing_.Get(); }
    void Marketing(bool value) override { marketing_.Set(value); }
    bool Support() override { return support_.Get(); }
    void Support(bool value) override { support_.Set(value); }
    bool ProductEnhancement() override { return productEnhancement_.Get(); }
    void ProductEnhancement(bool value) override { productEnhancement_.Set(value); }

private:
    // Kept as true when a consent record has no "permission_required" object, since
    // ReadPermissionsRequired is then not called.
    LockedValue<bool> marketing_{true};
    LockedValue<bool> support_{true};
    LockedValue<bool> productEnhancement_{true};
};

} // namespace Telmora
