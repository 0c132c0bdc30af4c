// "Telmora.StorageRequirementsN": where the user's data may be stored.
#pragma once

#include "Platform/winrt/InterfaceId.h"
#include "Platform/winrt/RuntimeClass.h"
#include "Telmora/LockedValue.h"
#include "Telmora/TelmoraObjects.h"

#include <string>
#include <string_view>

namespace Telmora {

// Getter and setter of a flag share one name and differ by their parameter. Declaration order
// fixes the slots of the interface's vtable and the IID is computed from the name string, so
// reordering the methods or changing the string breaks callers built against the old form.
struct IStorageRequirementsN : Platform::WinRT::IInspectable {
    static constexpr GUID IID = Platform::WinRT::NameDerivedInterfaceId("Telmora.IStorageRequirementsN");

    virtual bool TransferOutAllowed() = 0;
    virtual void TransferOutAllowed(bool value) = 0;
    virtual bool TransferOutConsentRequired() = 0;
    virtual void TransferOutConsentRequired(bool value) = 0;
    virtual bool InCountryStorageRequired() = 0;
    virtual void InCountryStorageRequired(bool value) = 0;
    virtual bool InCountryStorageAvailable() = 0;
    virtual void InCountryStorageAvailable(bool value) = 0;

protected:
    // Protected and not virtual, so nobody can delete an object through the interface; its life
    // ends by reference count.
    ~IStorageRequirementsN() = default;
};

// The flags are locked one by one, not as a set: a reader running between two setter calls can see
// one new value beside one old.
class StorageRequirementsN final : public TelmoraObject<StorageRequirementsN, IStorageRequirementsN> {
public:
    static constexpr std::u16string_view ClassName = u"Telmora.StorageRequirementsN";

    // Passing the counter makes the object count as live, which keeps the module loaded while it
    // exists.
    StorageRequirementsN() : RuntimeClass(&LiveObjects()) {}

    std::u16string GetRuntimeClassName() override { return std::u16string(ClassName); }
    bool TransferOutAllowed() override { return transferOutAllowed_.Get(); }
    void TransferOutAllowed(bool value) override { transferOutAllowed_.Set(value); }
    bool TransferOutConsentRequired() override { return transferOutConsentRequired_.Get(); }
    void TransferOutConsentRequired(bool value) override { transferOutConsentRequired_.Set(value); }
    bool InCountryStorageRequired() override { return inCountryStorageRequired_.Get(); }
    void InCountryStorageRequired(bool value) override { inCountryStorageRequired_.Set(value); }
    bool InCountryStorageAvailable() override { return inCountryStorageAvailable_.Get(); }
    void InCountryStorageAvailable(bool value) override { inCountryStorageAvailable_.Set(value); }

private:
    // A new object is permissive: data may leave the country and needs no consent for it until a
    // setter says otherwise.
    LockedValue<bool> transferOutAllowed_{true};
    LockedValue<bool> transferOutConsentRequired_{false};
    LockedValue<bool> inCountryStorageRequired_{false};
    LockedValue<bool> inCountryStorageAvailable_{false};
};

} // namespace Telmora
