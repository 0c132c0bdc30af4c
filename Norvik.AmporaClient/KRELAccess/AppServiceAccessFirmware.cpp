// Direct firmware operations of the settings access: the battery health
// manager's BIOS setting and its override word, the model name, the battery test.
#include "Norvik.AmporaClient/KRELAccess/AppServiceAccess.h"

#include "Norvik.Zodado.Client/krel/WordFeature.h"

namespace Norvik::AmporaClient::KRELAccess {

namespace KrelHelper = Zodado::Client::SDKs::KrelSDK::Helper;

namespace {

// Model names of the generation with intelligent charging hold this.
constexpr std::string_view kIntelligentChargingModel = "Q4J";

} // namespace

bool AppServiceAccess::GetBatteryChargeControl(std::string& value)
{
    value.clear();
    try {
        return power_.GetBatteryChargeControl(value);
    } catch (...) {
        value.clear();
        return false;
    }
}

bool AppServiceAccess::SetBatteryChargeControl(std::string_view value)
{
    try {
        return power_.SetBatteryChargeControl(value);
    } catch (...) {
        return false;
    }
}

bool AppServiceAccess::GetBatteryChargeControlOverride(std::uint64_t& word)
{
    return KrelHelper::Detail::ReadWordFeature(KrelHelper::CommandTypes::BatteryChargeControlOverride, word);
}

bool AppServiceAccess::SetBatteryChargeControlOverride(std::uint64_t word)
{
    try {
        return KrelHelper::Detail::WriteWord(KrelHelper::CommandTypes::BatteryChargeControlOverride, word);
    } catch (...) {
        return false;
    }
}

bool AppServiceAccess::GetModelNameOfDevice(IAppServiceAccessHelper& source)
{
    bool flag = false;
    std::string name;
    try {
        if (!source.GetModelName(name)) {
            name.clear();
        }
        flag = !name.empty() && name.find(kIntelligentChargingModel) != std::string::npos;
    } catch (...) {
        flag = false; // the flag stays cleared
    }
    std::lock_guard lock(mutex_);
    modelName_ = name;
    modelFlag_ = flag;
    return flag;
}

std::string AppServiceAccess::ModelName() const
{
    std::lock_guard lock(mutex_);
    return modelName_;
}

bool AppServiceAccess::ModelFlag() const
{
    std::lock_guard lock(mutex_);
    return modelFlag_;
}

Platform::Task<bool> AppServiceAccess::GetBatteryTest()
{
    // The test pauses between its two readings: never on the caller's thread.
    co_await Platform::resume_background();
    co_return lastBatteryTest_.Run(diagnostics_);
}

AppServiceAccess::BatteryResultsRecord AppServiceAccess::BatteryResults() const
{
    return lastBatteryTest_.BatteryResults();
}

AppServiceAccess::BatteryPropertiesRecord AppServiceAccess::BatteryProperties() const
{
    return lastBatteryTest_.BatteryProperties();
}

AppServiceAccess::BatteryVariablesRecord AppServiceAccess::BatteryVariables() const
{
    return lastBatteryTest_.BatteryVariables();
}

} // namespace Norvik::AmporaClient::KRELAccess
