// The charging engine's JSON week turned into the firmware's week requests:
// the charge scheduler request when "ICS_Supported" reads "true", the
// hibernate request when "IHS_Supported" does; both carry the same windows.
//
// The reply is one object with the seven day names (exact); a day is "NA"
// (any value whose JSON text holds NA: no window) or an array of window texts
// "start-stop": the first element is the first window, the last the second
// only when there are exactly two. Two windows are read as times (hours up to
// 23, minutes up to 59) and put in order of their starts, rewritten "hh:mm"
// when swapped; a one-window day passes its texts on as they stand, trimmed.
//
// Failures throw JsonConversionError (or the JSON reader's error): a reply
// that is no object, a missing day, a day that is neither "NA" nor an array,
// a window without "-", an unreadable time on a two-window day. With neither
// setting "true" the reply is not read at all.
#pragma once

#include "Norvik.AmporaBackgroundTask/Helpers/JsonData.h"
#include "Norvik.AmporaBackgroundTask/Helpers/PowerControlRecords.h"

#include <array>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

namespace Norvik::AmporaBackgroundTask::Helpers {

class JsonConversionError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class JsonDataConversion {
public:
    explicit JsonDataConversion(std::string_view reply);

    std::optional<PowerControlICS::SetIntelligentSchedulerTimesInput> SetPeakValueForICS;
    std::optional<PowerControlICS::SetIntelligentHibernateTimesInput> SetPeakValueForIHS;

    static std::string GetSettings(std::string_view key);

    // One day's windows: start and stop of the first, then of the second.
    struct DayTimes {
        std::optional<std::string> start_time_1, charge_time_1, start_time_2, charge_time_2;
    };

    void SetPeakValues_From__JSON_When_ICS_Enabled(std::string_view reply);
    void SetPeakValues_From__JSON_When_IHS_Enabled(std::string_view reply);
    static void AssignTime(const std::optional<std::string>& first, const std::optional<std::string>& second,
                           DayTimes& day);
    void InitializeSetPeakValueForICS();
    void InitializeSetPeakValueForIHS();
    void SetPeakValues_ICS();
    void SetPeakValues_IHS();

    // Sunday first.
    DayTimes sunday, monday, tuesday, wednesday, thursday, friday, saturday;

private:
    void ParseReply(std::string_view reply);
    // The days' times by day number, as Records::DayNames.
    std::array<DayTimes*, 7> DaysByNumber();
    template <class Request>
    void Initialize(std::optional<Request>& request);
    template <class Request>
    void CopyFields(std::optional<Request>& request);
};

} // namespace Norvik::AmporaBackgroundTask::Helpers
