// The record shapes the power-control documents share: a day holding one
// timespan, a week of days with the one walk over them, the Input or Output
// that holds the data, and the root records. Conventions as for the
// peak-shift records.
#pragma once

#include "Norvik.Zodado.Client/krel/KrelSdkHelper.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>

namespace Norvik::AmporaClientLibrary::Helpers::Records {

inline constexpr std::string_view KrelNamespace = "schemas-norvik-com.krel";

// The days' element names, Sunday first, from the table the firmware's
// documents are written with; a day's number is its place here (0 = Sunday),
// as the clock counts weekdays. They also name the stored day records.
inline constexpr const auto& DayNames = Zodado::Client::SDKs::KrelSDK::Helper::KrelSdkHelper::szWeekDays;

// An element name given as a template argument.
template <std::size_t N>
struct ElementName {
    constexpr ElementName(const char (&name)[N]) { std::copy_n(name, N, text); }
    constexpr std::string_view View() const { return {text, N - 1}; }
    char text[N];
};

template <class TimespanRecord>
struct Day {
    std::optional<TimespanRecord> Timespan;

    template <class Self, class V>
    static void Fields(Self& self, V& v)
    {
        v.Child("Timespan", self.Timespan);
    }
};

// The seven days in document order, Sunday first.
template <class DayRecord>
struct Week {
    std::optional<DayRecord> Sunday;
    std::optional<DayRecord> Monday;
    std::optional<DayRecord> Tuesday;
    std::optional<DayRecord> Wednesday;
    std::optional<DayRecord> Thursday;
    std::optional<DayRecord> Friday;
    std::optional<DayRecord> Saturday;

    // The members by day number, in the order of DayNames.
    static constexpr std::array<std::optional<DayRecord> Week::*, 7> Members{
        &Week::Sunday,   &Week::Monday, &Week::Tuesday,  &Week::Wednesday,
        &Week::Thursday, &Week::Friday, &Week::Saturday};

    template <class Self, class V>
    static void Fields(Self& self, V& v)
    {
        for (std::size_t day = 0; day < Members.size(); ++day) {
            v.Child(DayNames[day], self.*Members[day]);
        }
    }
};

// The member of day `day` (0 = Sunday) of a week, const with the week;
// std::out_of_range past Saturday.
template <class WeekRecord>
auto& DayOf(WeekRecord& week, std::size_t day)
{
    return week.*std::remove_const_t<WeekRecord>::Members.at(day);
}

// Where a walk starts: some reads look at Monday to Saturday, then Sunday.
enum class FirstDay { Sunday, Monday };

// Calls f(name, member) for each of the seven days, `member` being the day's
// std::optional record of `week` (const with the week). A failure thrown by
// `f` ends the walk: the days before it have been visited, the rest not.
template <class WeekRecord, class F>
void ForEachDay(WeekRecord& week, F&& f, FirstDay first = FirstDay::Sunday)
{
    const std::size_t start = first == FirstDay::Monday ? 1 : 0;
    for (std::size_t i = 0; i < DayNames.size(); ++i) {
        const std::size_t day = (start + i) % DayNames.size();
        f(DayNames[day], DayOf(week, day));
    }
}

template <class DataRecord>
struct Input {
    std::optional<DataRecord> Data;

    template <class Self, class V>
    static void Fields(Self& self, V& v)
    {
        v.Child("Data", self.Data);
    }
};

template <class DataRecord>
struct Output {
    std::optional<DataRecord> Data;

    template <class Self, class V>
    static void Fields(Self& self, V& v)
    {
        v.Child("Data", self.Data);
    }
};

// A request document: the root and everything below it in the krel namespace.
template <ElementName Root, class InputRecord>
struct Request {
    static constexpr std::string_view RootElement = Root.View();
    static constexpr std::string_view RootNamespace = KrelNamespace;
    static constexpr std::string_view ChildNamespace = KrelNamespace;

    std::optional<InputRecord> Input;
    // When set, the value of the root's default namespace declaration.
    std::optional<std::string> Xmlns;

    template <class Self, class V>
    static void Fields(Self& self, V& v)
    {
        v.Child("Input", self.Input);
    }
};

// Which elements of a reply are in the krel namespace.
enum class KrelScope { None, RootOnly, All };

template <ElementName Root, KrelScope Scope, class OutputRecord>
struct Reply {
    static constexpr std::string_view RootElement = Root.View();
    static constexpr std::string_view RootNamespace = Scope == KrelScope::None ? "" : KrelNamespace;
    static constexpr std::string_view ChildNamespace = Scope == KrelScope::All ? KrelNamespace : "";

    std::optional<OutputRecord> Output;

    template <class Self, class V>
    static void Fields(Self& self, V& v)
    {
        v.Child("Output", self.Output);
    }
};

} // namespace Norvik::AmporaClientLibrary::Helpers::Records
