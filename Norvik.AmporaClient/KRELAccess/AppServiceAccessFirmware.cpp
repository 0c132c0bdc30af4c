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
    BatteryResultsRecord results;
    BatteryPropertiesRecord properties;
    BatteryVariablesRecord variables;
    const bool completed = diagnostics_.GetBatteryTest(0, results, properties, variables, true);
    if (completed) {
        std::lock_guard lock(mutex_);
        batteryResults_ = std::move(results);
        batteryProperties_ = std::move(properties);
        batteryVariables_ = std::move(variables);
    }
    co_return completed;
}

AppServiceAccess::BatteryResultsRecord AppServiceAccess::BatteryResults() const
{
    std::lock_guard lock(mutex_);
    return batteryResults_;
}

AppServiceAccess::BatteryPropertiesRecord AppServiceAccess::BatteryProperties() const
{
    std::lock_guard lock(mutex_);
    return batteryProperties_;
}

AppServiceAccess::BatteryVariablesRecord AppServiceAccess::BatteryVariables() const
{
    std::lock_guard lock(mutex_);
    return batteryVariables_;
}

} // namespace Norvik::AmporaClient::KRELAccess
