// Whether this machine can use power control at all (in process only).
#include "Norvik.AmporaClientLibrary/KRELAccess/AppServiceAccess.h"

#include "Norvik.AmporaClientLibrary/ViewModel/CommonViewModel.h"

#include <array>
#include <utility>

namespace Norvik::AmporaClientLibrary::KRELAccess {

using ViewModel::CommonViewModel;

// The checks run in order and stop at the first failure, which alone sets the code. The two
// support texts are written only when every check has passed; otherwise they keep what the caller
// put in them.
void AppServiceAccess::ValidateAmporaBraxis(std::string& code, std::string& peakShift, std::string& chargeInfo)
{
    const PowerControl& power = braxisPowerInstance();
    // A probe that fails with an error fails the validation (status 11), not "1".
    if (!power.ProbeCustomCapability()) {
        code = "1";
        return;
    }
    code.clear();
    std::optional<std::string> manufacturer;
    if (!braxisPlatformInstance().GetManufacturer(manufacturer)) {
        // Drops whatever a failed read may have left, so that it counts as an empty manufacturer
        // and ends in code "2".
        manufacturer.reset();
    }
    if (manufacturer.value_or("").find("Norvik") == std::string::npos) {
        code = "2";
        return;
    }
    bool powerControl2 = false;
    // A read that fails counts the same as one that answers false.
    if (!power.GetPowerControl2Supported(powerControl2) || !powerControl2) {
        code = "4";
        return;
    }
    bool enabled = false;
    if (!power.GetPowerControlEnabled(enabled) || !enabled) {
        code = "5";
        return;
    }
    std::string ignored;
    // The text itself is thrown away; only whether the read succeeded matters.
    peakShift = power.GetPeakShift(ignored) ? "True" : "False";
    chargeInfo = power.GetBatteryChargeInfo(ignored) ? "True" : "False";
}

Platform::Task<std::int32_t> AppServiceAccess::ValidateAmpora()
{
    std::string code;
    std::string peakShift;
    std::string chargeInfo;
    // On the other road the code stays empty, so no status matches and the result is 0.
    if (CommonViewModel::IsBraxisAccess) {
        ValidateAmporaBraxis(code, peakShift, chargeInfo);
    }
    // Codes "4" and "5" map crosswise; the first contained code wins.
    constexpr std::array<std::pair<std::string_view, std::int32_t>, 5> kStatusOfCode{
        {{"1", 1}, {"2", 2}, {"4", 5}, {"5", 4}, {"6", 6}}};
    for (const auto& [text, status] : kStatusOfCode) {
        // For example, power control that is not enabled gives code "5" and therefore status 4,
        // which GetBatteryInfoValue still accepts for parsing.
        if (code.find(text) != std::string::npos) {
            CommonViewModel::IsValidationFailure = status;
            co_return status;
        }
    }
    if (chargeInfo.find("True") != std::string::npos) {
        CommonViewModel::IsBatteryChargeSupported = true;
    }
    CommonViewModel::IsValidationFailure = 0;
    co_return 0;
}

} // namespace Norvik::AmporaClientLibrary::KRELAccess
