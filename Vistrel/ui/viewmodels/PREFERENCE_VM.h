// The settings page's view model ("preferences"): each setting of the
// preferences plug-in as a JSON object or, with "native" in the key, as its
// bare value text.
#pragma once

#include "Vistrel/ui/ViewModelBase.h"

namespace Lumira {

class IPreference;
class IProduct;

class PREFERENCE_VM : public ViewModelBase {
public:
    static constexpr std::int32_t MinimumTransparency = 120;
    static constexpr std::int32_t MaximumTransparency = 255;

    explicit PREFERENCE_VM(HtmlPresenter* presenter);

    // Takes the product's preferences plug-in and keeps its transparency in range.
    void BindPlugins(IProduct* product);
    void BindPlugins(IPreference* preference);

    bool GetData(std::string_view key, std::string& out) override;
    bool SetData(std::string_view key, std::string_view value) override;
    bool Call(std::string_view command, std::string_view argument, std::string& out) override;

private:
    IPreference* preference_ = nullptr;
};

} // namespace Lumira
