// "Telmora.AnalyticsDataClassN": the shape of an event record. `Fields` holds
// the elements of the field array as JSON text, without brackets.
#pragma once

#include "Platform/winrt/InterfaceId.h"
#include "Platform/winrt/RuntimeClass.h"
#include "Telmora/LockedValue.h"
#include "Telmora/TelmoraObjects.h"

#include <string>
#include <string_view>

namespace Telmora {

struct IAnalyticsDataClassN : Platform::WinRT::IInspectable {
    // The id follows from this string alone, so the name must stay as it is for existing callers
    // to find the interface.
    static constexpr GUID IID = Platform::WinRT::NameDerivedInterfaceId("Telmora.IAnalyticsDataClassN");

    virtual std::u16string Name() = 0;
    virtual void Name(const std::u16string& value) = 0;
    virtual std::u16string Id() = 0;
    virtual void Id(const std::u16string& value) = 0;
    virtual std::u16string Version() = 0;
    virtual void Version(const std::u16string& value) = 0;
    // Kept exactly as given, with no parsing at this point. For the array [{"a":1},{"b":2}] the
    // value is {"a":1},{"b":2}, and whoever builds the full JSON adds the brackets.
    virtual std::u16string Fields() = 0;
    virtual void Fields(const std::u16string& value) = 0;

protected:
    ~IAnalyticsDataClassN() = default;
};

// A plain holder that a caller fills property by property and then passes to RegisterDataClass of
// the helper's factory.
class AnalyticsDataClassN final : public TelmoraObject<AnalyticsDataClassN, IAnalyticsDataClassN> {
public:
    static constexpr std::u16string_view ClassName = u"Telmora.AnalyticsDataClassN";

    // Passing the shared counter makes this object count as live, which keeps CanUnloadNow at
    // S_FALSE until the last reference is gone.
    AnalyticsDataClassN() : RuntimeClass(&LiveObjects()) {}

    std::u16string GetRuntimeClassName() override { return std::u16string(ClassName); }
    std::u16string Name() override { return name_.Get(); }
    void Name(const std::u16string& value) override { name_.Set(value); }
    std::u16string Id() override { return id_.Get(); }
    void Id(const std::u16string& value) override { id_.Set(value); }
    std::u16string Version() override { return version_.Get(); }
    void Version(const std::u16string& value) override { version_.Set(value); }
    std::u16string Fields() override { return fields_.Get(); }
    void Fields(const std::u16string& value) override { fields_.Set(value); }

private:
    // All four start empty and change one at a time.
    LockedValue<std::u16string> name_, id_, version_, fields_;
};

} // namespace Telmora
