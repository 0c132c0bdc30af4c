// Typed records of the peak-shift schedule documents. A field that is empty
// (nullopt) is left out when written and stays empty when its element is
// missing; every leaf is text, kept as it stands.
//
// Each record lists its elements in document order in Fields(); root records
// also name their root element and the namespaces of root and descendants.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace Norvik::AmporaClientLibrary::Helpers::PowerControl {

inline constexpr std::string_view KrelNamespace = "schemas-norvik-com.krel";

struct Timespan {
    std::optional<std::string> Start;
    std::optional<std::string> Stop;

    template <class Self, class V>
    static void Fields(Self& self, V& v)
    {
        v.Leaf("Start", self.Start);
        v.Leaf("Stop", self.Stop);
    }
};

// The seven day records share one shape.
#define NORVIK_PEAK_SHIFT_DAY(DayName)                                                                                 \
    struct DayName {                                                                                                   \
        std::optional<::Norvik::AmporaClientLibrary::Helpers::PowerControl::Timespan> Timespan;                         \
        template <class Self, class V>                                                                                 \
        static void Fields(Self& self, V& v)                                                                           \
        {                                                                                                              \
            v.Child("Timespan", self.Timespan);                                                                        \
        }                                                                                                              \
    };
NORVIK_PEAK_SHIFT_DAY(Sunday)
NORVIK_PEAK_SHIFT_DAY(Monday)
NORVIK_PEAK_SHIFT_DAY(Tuesday)
NORVIK_PEAK_SHIFT_DAY(Wednesday)
NORVIK_PEAK_SHIFT_DAY(Thursday)
NORVIK_PEAK_SHIFT_DAY(Friday)
NORVIK_PEAK_SHIFT_DAY(Saturday)
#undef NORVIK_PEAK_SHIFT_DAY


struct Data {
    std::optional<::Norvik::AmporaClientLibrary::Helpers::PowerControl::Sunday> Sunday;
    std::optional<::Norvik::AmporaClientLibrary::Helpers::PowerControl::Monday> Monday;
    std::optional<::Norvik::AmporaClientLibrary::Helpers::PowerControl::Tuesday> Tuesday;
    std::optional<::Norvik::AmporaClientLibrary::Helpers::PowerControl::Wednesday> Wednesday;
    std::optional<::Norvik::AmporaClientLibrary::Helpers::PowerControl::Thursday> Thursday;
    std::optional<::Norvik::AmporaClientLibrary::Helpers::PowerControl::Friday> Friday;
    std::optional<::Norvik::AmporaClientLibrary::Helpers::PowerControl::Saturday> Saturday;

    template <class Self, class V>
    static void Fields(Self& self, V& v)
    {
        v.Child("Sunday", self.Sunday);
        v.Child("Monday", self.Monday);
        v.Child("Tuesday", self.Tuesday);
        v.Child("Wednesday", self.Wednesday);
        v.Child("Thursday", self.Thursday);
        v.Child("Friday", self.Friday);
        v.Child("Saturday", self.Saturday);
    }
};

struct Input {
    std::optional<::Norvik::AmporaClientLibrary::Helpers::PowerControl::Data> Data;
    template <class Self, class V>
    static void Fields(Self& self, V& v)
    {
        v.Child("Data", self.Data);
    }
};

struct Output {
    std::optional<::Norvik::AmporaClientLibrary::Helpers::PowerControl::Data> Data;
    template <class Self, class V>
    static void Fields(Self& self, V& v)
    {
        v.Child("Data", self.Data);
    }
};

struct SetPeakShiftTimesInput {
    static constexpr std::string_view RootElement = "SetPeakShiftTimesInput";
    static constexpr std::string_view RootNamespace = KrelNamespace;
    static constexpr std::string_view ChildNamespace = KrelNamespace;

    std::optional<::Norvik::AmporaClientLibrary::Helpers::PowerControl::Input> Input;
    // When set, the value of the root's default namespace declaration.
    std::optional<std::string> Xmlns;

    template <class Self, class V>
    static void Fields(Self& self, V& v)
    {
        v.Child("Input", self.Input);
    }
};

// The schedule as the in-process command returns it: the root in the krel
// namespace, everything below in none.
struct GetPeakShiftTimesOutput {
    static constexpr std::string_view RootElement = "GetPeakShiftTimesOutput";
    static constexpr std::string_view RootNamespace = KrelNamespace;
    static constexpr std::string_view ChildNamespace = "";

    std::optional<::Norvik::AmporaClientLibrary::Helpers::PowerControl::Output> Output;
    template <class Self, class V>
    static void Fields(Self& self, V& v)
    {
        v.Child("Output", self.Output);
    }
};

// The same schedule as the desktop component sends it: no namespace at all.
struct GetPeakShiftTimesOutputKrel {
    static constexpr std::string_view RootElement = "GetPeakShiftTimesOutput";
    static constexpr std::string_view RootNamespace = "";
    static constexpr std::string_view ChildNamespace = "";

    std::optional<::Norvik::AmporaClientLibrary::Helpers::PowerControl::Output> Output;
    template <class Self, class V>
    static void Fields(Self& self, V& v)
    {
        v.Child("Output", self.Output);
    }
};

} // namespace Norvik::AmporaClientLibrary::Helpers::PowerControl
