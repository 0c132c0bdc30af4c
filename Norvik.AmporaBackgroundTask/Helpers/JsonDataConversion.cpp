/*
 * Turns one JSON week into firmware requests in two stages. ParseReply first fills the seven
 * DayTimes members, putting two windows of a day in order; CopyFields then carries these members
 * into a request whose week Initialize has prepared. The DayTimes are shared by the charging and
 * the hibernate request, so both stages must run in this order for each. Days are matched by their
 * number, Sunday being 0, and an empty text becomes an absent field on the way out.
 */
#include "Norvik.AmporaBackgroundTask/Helpers/JsonDataConversion.h"

#include "Norvik.AmporaBackgroundTask/Helpers/ICSConstants.h"
#include "Norvik.AmporaBackgroundTask/Helpers/LocalSettings.h"
#include "Platform/json/JsonParse.h"
#include "Platform/json/JsonRead.h"

#include <array>
#include <cstdio>
#include <utility>

namespace Norvik::AmporaBackgroundTask::Helpers {

namespace {

// Strips spaces, tabs and line ends on both sides; a text of nothing else gives an empty string,
// which Present later turns into an absent field.
std::string Trim(std::string_view text)
{
    const auto first = text.find_first_not_of(" \t\r\n");
    if (first == std::string_view::npos) {
        return {};
    }
    const auto last = text.find_last_not_of(" \t\r\n");
    return std::string(text.substr(first, last - first + 1));
}

// A string element gives its value, anything else its JSON text.
std::string ElementText(const nlohmann::json& element)
{
    auto text = ::Platform::JsonAs<std::string>(element);
    return text ? std::move(*text) : element.dump();
}

// Cuts a window into trimmed start and stop without checking that they are times; ReadTime does
// that, and just for days with two windows.
std::pair<std::string, std::string> SplitWindow(const std::string& window)
{
    const auto dash = window.find('-');
    if (dash == std::string::npos) {
        throw JsonConversionError("the window \"" + window + "\" has no \"-\"");
    }
    // The stop ends at a second dash if there is one: "22:00 - 06:00 - x" gives "22:00" and
    // "06:00", and the rest is dropped.
    const auto next = window.find('-', dash + 1);
    const std::string stop = window.substr(dash + 1, next == std::string::npos ? std::string::npos : next - dash - 1);
    return {Trim(std::string_view(window).substr(0, dash)), Trim(stop)};
}

// Minutes of the day of a time "h:mm" or "hh:mm" (seconds ":ss" allowed).
int ReadTime(const std::string& text)
{
    int fields[3] = {0, 0, 0};
    int count = 0;
    std::size_t i = 0;
    while (count < 3) {
        const std::size_t start = i;
        // Takes at most two digits per field, so "123:00" stops after "12", meets "3" where a
        // colon is due and throws.
        while (i < text.size() && i - start < 2 && text[i] >= '0' && text[i] <= '9') {
            fields[count] = fields[count] * 10 + (text[i] - '0');
            ++i;
        }
        // Catches a field without digits, as in ":30" or "10:".
        if (i == start) {
            throw JsonConversionError("\"" + text + "\" is no time of day");
        }
        ++count;
        if (i == text.size()) {
            break;
        }
        if (text[i] != ':') {
            throw JsonConversionError("\"" + text + "\" is no time of day");
        }
        ++i;
    }
    // Refuses a lone hour such as "7" (count is 1), text left over after the third field, and
    // values out of range.
    if (i != text.size() || count < 2 || fields[0] > 23 || fields[1] > 59 || fields[2] > 59) {
        throw JsonConversionError("\"" + text + "\" is no time of day");
    }
    // Seconds are checked but dropped: "22:15:40" gives 22 * 60 + 15 = 1335.
    return fields[0] * 60 + fields[1];
}

// The reverse of ReadTime, with leading zeros: 390 becomes "06:30".
std::string TimeText(int minutes)
{
    char text[24];
    std::snprintf(text, sizeof text, "%02d:%02d", minutes / 60, minutes % 60);
    return text;
}

// Makes an empty text absent, so that the blanks AssignTime starts from are not written as times.
std::optional<std::string> Present(const std::optional<std::string>& field)
{
    if (!field || field->empty()) {
        return std::nullopt;
    }
    return field;
}

} // namespace

// Fills a request for each supported scheduler. With both supported the reply is parsed twice into
// the same days, with the same result. An exception from parsing leaves the constructor, so no
// half-filled object comes into being.
JsonDataConversion::JsonDataConversion(std::string_view reply)
{
    if (LocalSettingIsTrue(ICSConstants::ICSSupported)) {
        SetPeakValueForICS.emplace();
        SetPeakValues_From__JSON_When_ICS_Enabled(reply);
        InitializeSetPeakValueForICS();
        SetPeakValues_ICS();
    }
    if (LocalSettingIsTrue(ICSConstants::IHSSupported)) {
        SetPeakValueForIHS.emplace();
        SetPeakValues_From__JSON_When_IHS_Enabled(reply);
        InitializeSetPeakValueForIHS();
        SetPeakValues_IHS();
    }
}

std::string JsonDataConversion::GetSettings(std::string_view key) { return GetLocalSetting(key); }

void JsonDataConversion::SetPeakValues_From__JSON_When_ICS_Enabled(std::string_view reply) { ParseReply(reply); }

void JsonDataConversion::SetPeakValues_From__JSON_When_IHS_Enabled(std::string_view reply) { ParseReply(reply); }

// Reads the seven days into the DayTimes members. The days are looked up before the first one is
// assigned, so a missing name throws with the members untouched; a bad window later in the week
// throws after the days before it have changed.
void JsonDataConversion::ParseReply(std::string_view reply)
{
    const nlohmann::json week = Platform::ParseJsonOrThrow(reply);
    if (!week.is_object()) {
        throw JsonConversionError("the engine's reply is no JSON object");
    }
    auto day = [&](const char* name) {
        const auto found = week.find(name);
        if (found == week.end()) {
            throw JsonConversionError(std::string("the engine's reply has no ") + name);
        }
        return *found;
    };
    const JsonData data{day("Sunday"),   day("Monday"), day("Tuesday"), day("Wednesday"),
                        day("Thursday"), day("Friday"), day("Saturday")};
    // Must keep the order of DaysByNumber, since the loop pairs the two arrays by index.
    const std::array values{&data.Sunday,   &data.Monday, &data.Tuesday,  &data.Wednesday,
                            &data.Thursday, &data.Friday, &data.Saturday};
    const auto days = DaysByNumber();
    for (std::size_t number = 0; number < values.size(); ++number) {
        const nlohmann::json* value = values[number];
        DayTimes* times = days[number];
        // Such a day is skipped without being reset; on a new object its four fields are absent
        // and stay so in the request.
        if (value->dump().find("NA") != std::string::npos) {
            continue;
        }
        if (!value->is_array()) {
            throw JsonConversionError("a day of the engine's reply is neither NA nor a list of windows");
        }
        // An empty list yields an empty text, which SplitWindow then refuses for lack of a "-".
        const std::string first = value->empty() ? std::string() : ElementText(value->front());
        std::optional<std::string> second;
        // With three or more elements just the first counts, and the day is treated as having one
        // window.
        if (value->size() == 2) {
            second = ElementText(value->back());
        }
        AssignTime(first, second, *times);
    }
}

// Splits the window texts into the day's four fields and sorts two windows by start. The old
// values are overwritten first, so nothing of an earlier reply remains.
void JsonDataConversion::AssignTime(const std::optional<std::string>& firstText,
                                    const std::optional<std::string>& second, DayTimes& day)
{
    day = DayTimes{std::string(), std::string(), std::string(), std::string()};
    std::optional<std::string> first = firstText;
    if ((!first || first->empty()) && second && !second->empty()) {
        first = second;
    }
    if (first) {
        auto [start, stop] = SplitWindow(*first);
        day.start_time_1 = std::move(start);
        day.charge_time_1 = std::move(stop);
    }
    if (second) {
        auto [start, stop] = SplitWindow(*second);
        day.start_time_2 = std::move(start);
        day.charge_time_2 = std::move(stop);
    }
    // The four times are read before the comparison, so a bad one throws even if the windows are
    // already in order.
    if (first && second) {
        const int start1 = ReadTime(*day.start_time_1);
        const int stop1 = ReadTime(*day.charge_time_1);
        const int start2 = ReadTime(*day.start_time_2);
        const int stop2 = ReadTime(*day.charge_time_2);
        // For "22:00-23:00" and "6:30-7:15" the starts are 1320 and 390, so the windows change
        // places and the first becomes "06:30" to "07:15". In the opposite order the texts stay as
        // sent, "6:30" included.
        if (start2 <= start1) {
            day.start_time_1 = TimeText(start2);
            day.charge_time_1 = TimeText(stop2);
            day.start_time_2 = TimeText(start1);
            day.charge_time_2 = TimeText(stop1);
        }
    }
}

// Gives the request a new Input in which each day has a Timespan without times. What the request
// held in Input before is lost.
template <class Request>
void JsonDataConversion::Initialize(std::optional<Request>& request)
{
    if (!request) {
        request.emplace();
    }
    PowerControlICS::Data week;
    Records::ForEachDay(week, [](std::string_view, auto& day) { day.emplace().Timespan.emplace(); });
    request->Input.emplace();
    request->Input->Data = std::move(week);
}

void JsonDataConversion::InitializeSetPeakValueForICS() { Initialize(SetPeakValueForICS); }

void JsonDataConversion::InitializeSetPeakValueForIHS() { Initialize(SetPeakValueForIHS); }

// Writes the DayTimes into the request's week, overwriting the four fields of each day. It makes
// whatever level is missing, so the public setters also work without a prior Initialize call.
template <class Request>
void JsonDataConversion::CopyFields(std::optional<Request>& request)
{
    if (!request || !request->Input || !request->Input->Data) {
        Initialize(request);
    }
    // Bound after the check above, because Initialize replaces Input and would leave an earlier
    // reference dangling.
    auto& week = *request->Input->Data;
    const auto days = DaysByNumber();
    for (std::size_t number = 0; number < days.size(); ++number) {
        auto& dayRecord = Records::DayOf(week, number);
        const DayTimes* times = days[number];
        if (!dayRecord) {
            dayRecord.emplace();
        }
        auto& timespan = dayRecord->Timespan;
        if (!timespan) {
            timespan.emplace();
        }
        timespan->Start1 = Present(times->start_time_1);
        timespan->Stop1 = Present(times->charge_time_1);
        timespan->Start2 = Present(times->start_time_2);
        timespan->Stop2 = Present(times->charge_time_2);
    }
}

// The index is the day number that Records::DayOf takes, so Wednesday must stay at 3. The pointers
// lead into this object and are valid as long as it lives.
std::array<JsonDataConversion::DayTimes*, 7> JsonDataConversion::DaysByNumber()
{
    return {&sunday, &monday, &tuesday, &wednesday, &thursday, &friday, &saturday};
}

void JsonDataConversion::SetPeakValues_ICS() { CopyFields(SetPeakValueForICS); }

void JsonDataConversion::SetPeakValues_IHS() { CopyFields(SetPeakValueForIHS); }

} // namespace Norvik::AmporaBackgroundTask::Helpers
