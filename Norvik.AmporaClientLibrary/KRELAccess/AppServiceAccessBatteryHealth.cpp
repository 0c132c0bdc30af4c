// The battery health manager's BIOS setting, its override word, and the model name.
#include "Norvik.AmporaClientLibrary/KRELAccess/AppServiceAccess.h"

#include "Norvik.Zodado.Client/krel/WordFeature.h"
#include "Platform/core/ConsoleOutput.h"

namespace Norvik::AmporaClientLibrary::KRELAccess {

namespace KrelHelper = Zodado::Client::SDKs::KrelSDK::Helper;

// An exception from the firmware read is reported like a refusal, as false. The text is emptied
// before the read and again in the handler, so a read that throws halfway leaves no partial value
// behind.
bool AppServiceAccess::GetBatteryChargeControl(std::string& value)
{
    value.clear();
    try {
        return braxisPowerInstance().GetBatteryChargeControl(value);
    } catch (...) {
        value.clear();
        return false;
    }
}

// Unlike the getter, nothing is caught here: an error inside the write reaches the caller.
bool AppServiceAccess::SetBatteryChargeControl(std::string_view value)
{
    return braxisPowerInstance().SetBatteryChargeControl(value);
}

bool AppServiceAccess::GetBatteryChargeControlOverride(std::uint64_t& word)
{
    return KrelHelper::Detail::ReadWord(KrelHelper::CommandTypes::BatteryChargeControlOverride, word);
}

bool AppServiceAccess::SetBatteryChargeControlOverride(std::uint64_t word)
{
    return KrelHelper::Detail::WriteWord(KrelHelper::CommandTypes::BatteryChargeControlOverride, word);
}

bool AppServiceAccess::GetModelNameOfDevice(IAppServiceAccessHelper& helper)
{
    // Cleared before anything can throw, so every early end of the lookup returns false rather
    // than an answer from a previous call.
    IsPlatformSupportedForICS = false;
    try {
        std::string name;
        if (!helper.GetModelName(name)) {
            name.clear();
        }
        {
            // The lock covers just the assignment, not the model read before it. A name that could
            // not be read is stored as empty text and replaces the earlier one.
            std::lock_guard lock(textMutex_);
            modelNameOfDevice_ = name;
        }
        if (!name.empty() && name.find(platformQ4J) != std::string::npos) {
            IsPlatformSupportedForICS = true;
        }
    } catch (const std::exception& error) {
        Platform::WriteConsoleLine(std::string("Exception occured while fetching the model name of the device : ") +
                                   error.what());
    } catch (...) {
        // Nothing to tell: the flag stays cleared.
    }
    return IsPlatformSupportedForICS;
}

bool AppServiceAccessHelper::GetModelName(std::string& modelName)
{
    std::optional<std::string> name;
    if (!AppServiceAccess::braxisPlatformInstance().GetModelName(name)) {
        return false;
    }
    // A successful read without a value still returns true, with empty text; a failed read leaves
    // the argument untouched.
    modelName = name.value_or("");
    return true;
}

} // namespace Norvik::AmporaClientLibrary::KRELAccess
