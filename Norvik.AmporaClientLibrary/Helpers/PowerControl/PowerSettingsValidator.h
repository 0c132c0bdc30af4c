// The test of one day's time interval when changes are applied: the stop
// must be later than the start. The message of the last failed test is kept.
#pragma once

#include "Norvik.AmporaClientLibrary/Model/TimeInterval.h"

#include <mutex>
#include <optional>
#include <string>

namespace Norvik::AmporaClientLibrary::Helpers::PowerControl {

class PowerSettingsValidator {
public:
    static PowerSettingsValidator& Instance();

    std::optional<std::string> PowerSettingsError() const;
    void PowerSettingsError(std::optional<std::string> value);

    // A text that is not a time throws std::invalid_argument.
    bool ValidateTimeInterval(const std::optional<std::string>& start, const std::optional<std::string>& stop);
    bool ValidatePeakshiftChargeSetting(const Model::TimeInterval& interval);

private:
    mutable std::mutex mutex_;
    std::optional<std::string> powerSettingsError_;
};

} // namespace Norvik::AmporaClientLibrary::Helpers::PowerControl
