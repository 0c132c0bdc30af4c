// The internal panel's brightness through WMI, for the pages ("wmibrightness").
#pragma once

#include "Vistrel/ui/ViewModelBase.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace Lumira {

class IWmiBrightness;

class WmiBrightness_VM : public ViewModelBase {
public:
    // "brightness" is a percent of the panel's range.
    static constexpr std::int32_t MinPercent = 0;
    static constexpr std::int32_t MaxPercent = 100;

    explicit WmiBrightness_VM(IWmiBrightness* brightness);

    bool GetData(std::string_view key, std::string& out) override;
    bool SetData(std::string_view key, std::string_view value) override;

private:
    // The keys, each served by one member of a table; the plug-in is there.
    using Getter = std::string (WmiBrightness_VM::*)();
    std::string BrightnessJson();
    std::string LevelsJson();
    std::string SupportJson();

    IWmiBrightness* brightness_;
};

} // namespace Lumira
