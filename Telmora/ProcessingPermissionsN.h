// "Telmora.ProcessingPermissionsN": the four processing permissions, each "Accepted", "Rejected" or
// "Unknown" in normal use (not checked); "Unknown" in a new object.
#pragma once

#include "Platform/winrt/InterfaceId.h"
#include "Platform/winrt/RuntimeClass.h"
#include "Telmora/LockedValue.h"
#include "Telmora/TelmoraObjects.h"

#include <string>
#include <string_view>

namespace Telmora {

// Texts rather than flags, since an answer has a third state, "Unknown", besides accepted and
// rejected. They are UTF-16 here and become UTF-8 in TextsOf before they go into a message.
struct IProcessingPermissionsN : Platform::WinRT::IInspectable {
    static constexpr GUID IID = Platform::WinRT::NameDerivedInterfaceId("Telmora.IProcessingPermissionsN");

    virtual std::u16string Marketing() = 0;
    virtual void Marketing(const std::u16string& value) = 0;
    virtual std::u16string Support() = 0;
    virtual void Support(const std::u16string& value) = 0;
    virtual std::u16string ProductEnhancement() = 0;
    virtual void ProductEnhancement(const std::u16string& value) = 0;
    virtual std::u16string TransferOutOfCountry() = 0;
    virtual void TransferOutOfCountry(const std::u16string& value) = 0;

protected:
    ~IProcessingPermissionsN() = default;
};

// SetConsentAll checks its answer before filling one of these, while SetConsent passes on whatever
// the properties hold. With a lock for each property, a writer running during TextsOf can leave a
// mix of old and new answers in the message.
class ProcessingPermissionsN final : public TelmoraObject<ProcessingPermissionsN, IProcessingPermissionsN> {
public:
    static constexpr std::u16string_view ClassName = u"Telmora.ProcessingPermissionsN";

    ProcessingPermissionsN() : RuntimeClass(&LiveObjects()) {}

    std::u16string GetRuntimeClassName() override { return std::u16string(ClassName); }
    // Returns a copy taken under the lock, so a later write does not change a text already handed
    // out.
    std::u16string Marketing() override { return marketing_.Get(); }
    // The text is copied into Set's parameter before the lock is taken, so the lock covers only
    // the swap.
    void Marketing(const std::u16string& value) override { marketing_.Set(value); }
    std::u16string Support() override { return support_.Get(); }
    void Support(const std::u16string& value) override { support_.Set(value); }
    std::u16string ProductEnhancement() override { return productEnhancement_.Get(); }
    void ProductEnhancement(const std::u16string& value) override { productEnhancement_.Set(value); }
    std::u16string TransferOutOfCountry() override { return transferOutOfCountry_.Get(); }
    void TransferOutOfCountry(const std::u16string& value) override { transferOutOfCountry_.Set(value); }

private:
    LockedValue<std::u16string> marketing_{std::u16string(u"Unknown")};
    LockedValue<std::u16string> support_{std::u16string(u"Unknown")};
    LockedValue<std::u16string> productEnhancement_{std::u16string(u"Unknown")};
    LockedValue<std::u16string> transferOutOfCountry_{std::u16string(u"Unknown")};
};

} // namespace Telmora
