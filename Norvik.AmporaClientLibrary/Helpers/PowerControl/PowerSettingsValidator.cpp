/*
 * Decides whether a start and a stop text form an acceptable interval, and keeps the message id of
 * the outcome in one process-wide object. A validation empties the stored message first, then
 * either returns true or stores an id and returns false. The accessors take the lock one call at a
 * time; validation holds none between them.
 */
#include "Norvik.AmporaClientLibrary/Helpers/PowerControl/PowerSettingsValidator.h"

#include "Norvik.AmporaClientLibrary/PowerConstants.h"
#include "Platform/winrt/DateTimeFormat.h"

#include <stdexcept>

namespace Norvik::AmporaClientLibrary::Helpers::PowerControl {

PowerSettingsValidator& PowerSettingsValidator::Instance()
{
    static PowerSettingsValidator instance;
    return instance;
}

std::optional<std::string> PowerSettingsValidator::PowerSettingsError() const
{
    std::lock_guard lock(mutex_);
    return powerSettingsError_;
}

void PowerSettingsValidator::PowerSettingsError(std::optional<std::string> value)
{
    std::lock_guard lock(mutex_);
    powerSettingsError_ = std::move(value);
}

bool PowerSettingsValidator::ValidateTimeInterval(const std::optional<std::string>& start,
                                                  const std::optional<std::string>& stop)
{
    PowerSettingsError(std::nullopt);
    if (!start || !stop) {
        PowerSettingsError(std::string(PowerConstants::Timeintervalnoneid));
        return false;
    }
    const auto from = Platform::ParseDateTime(*start);
    const auto to = Platform::ParseDateTime(*stop);
    // The message is already empty here, so a throw leaves no id behind, unlike the two failures
    // that return false.
    if (!from || !to) {
        throw std::invalid_argument("not a time of day");
    }
    // Strictly later: equal texts such as 08:00 and 08:00 fail.
    if (*to > *from) {
        return true;
    }
    PowerSettingsError(std::string(PowerConstants::Validpeakerrorid));
    return false;
}

bool PowerSettingsValidator::ValidatePeakshiftChargeSetting(const Model::TimeInterval& interval)
{
    return ValidateTimeInterval(interval.Start, interval.Stop);
}

} // namespace Norvik::AmporaClientLibrary::Helpers::PowerControl
