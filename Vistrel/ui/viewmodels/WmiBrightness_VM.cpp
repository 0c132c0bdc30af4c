/*
 * Gives the pages the panel's brightness, its list of levels and whether it is supported, and
 * takes a new brightness. Reads go through a table of handlers that each return finished JSON
 * text, while the single writable key is checked in place. The plug-in pointer may be null, and
 * then both directions answer false.
 */
#include "Vistrel/ui/viewmodels/WmiBrightness_VM.h"

#include "Vistrel/core/features/IWmiBrightness.h"
#include "Vistrel/ui/JsonHelper.h"
#include "Vistrel/ui/KeyTable.h"

#include "Platform/core/WholeNumber.h"

#include <utility>

namespace Lumira {

WmiBrightness_VM::WmiBrightness_VM(IWmiBrightness* brightness) : brightness_(brightness) { SetName("wmibrightness"); }

bool WmiBrightness_VM::GetData(std::string_view key, std::string& out)
{
    static const KeyEntry<Getter> Getters[] = {
        {"brightness", &WmiBrightness_VM::BrightnessJson},
        {"levels", &WmiBrightness_VM::LevelsJson},
        {"support", &WmiBrightness_VM::SupportJson},
    };
    const Getter* get = FindKey(Getters, key);
    // This is the one null test for all the getters: they use the plug-in without checking, so
    // they must be reached only through here.
    if (brightness_ == nullptr || get == nullptr) {
        return false;
    }
    out = (this->**get)();
    return true;
}

std::string WmiBrightness_VM::BrightnessJson()
{
    return MakeNamedValueJson("wmibrightness.brightness", std::to_string(brightness_->GetBrightness()));
}

std::string WmiBrightness_VM::LevelsJson()
{
    std::vector<std::int32_t> levels;
    brightness_->GetLevels(levels);
    JsonHelper json("wmibrightness.levels");
    json.AddIntList("values", std::move(levels));
    return json.ToString();
}

std::string WmiBrightness_VM::SupportJson()
{
    return MakeNamedValueJson("wmibrightness.support", brightness_->IsSupported() ? "1" : "0");
}

bool WmiBrightness_VM::SetData(std::string_view key, std::string_view value)
{
    // Parsed before the key is looked at, but read only after the test for a missing number below.
    // "100" passes on, while "101" or "abc" gives false.
    const auto level = Platform::ParseWholeNumber(value);
    // The plug-in queues the write and answers true: a level no panel takes must stop here.
    if (brightness_ == nullptr || key != "brightness" || !level || *level < MinPercent || *level > MaxPercent) {
        return false;
    }
    return brightness_->SetBrightness(*level);
}

} // namespace Lumira
