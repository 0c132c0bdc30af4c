// Typed records of the intelligent charge and hibernate schedule documents:
// two windows per day. Conventions as for the peak-shift records.
#pragma once

#include "Norvik.AmporaClientLibrary/Helpers/PowerControl/PeakShiftRecords.h"

#include <optional>
#include <string>
#include <string_view>

namespace Norvik::AmporaClientLibrary::Helpers::PowerControlICS {

using PowerControl::KrelNamespace;

struct Timespan {
    std::optional<std::string> Start1;
    std::optional<std::string> Stop1;
    std::optional<std::string> Start2;
    std::optional<std::string> Stop2;

    template <class Self, class V>
    static void Fields(Self& self, V& v)
    {
        v.Leaf("Start1", self.Start1);
        v.Leaf("Stop1", self.Stop1);
        v.Leaf("Start2", self.Start2);
        v.Leaf("Stop2", self.Stop2);
    }
};

#define NORVIK_ICS_DAY(DayName)                                                                                        \
    struct DayName {                                                                                                   \
        std::optional<::Norvik::AmporaClientLibrary::Helpers::PowerControlICS::Timespan> Timespan;                      \
        template <class Self, class V>                                                                                 \
        static void Fields(Self& self, V& v)                                                                           \
        {                                                                                                              \
            v.Child("Timespan", self.Timespan);                                                                        \
        }                                                                                                              \
    };
NORVIK_ICS_DAY(Sunday)
NORVIK_ICS_DAY(Monday)
NORVIK_ICS_DAY(Tuesday)
NORVIK_ICS_DAY(Wednesday)
NORVIK_ICS_DAY(Thursday)
NORVIK_ICS_DAY(Friday)
NORVIK_ICS_DAY(Saturday)
#undef NORVIK_ICS_DAY

struct Data {
    std::optional<::Norvik::AmporaClientLibrary::Helpers::PowerControlICS::Sunday> Sunday;
    std::optional<::Norvik::AmporaClientLibrary::Helpers::PowerControlICS::Monday> Monday;
    std::optional<::Norvik::AmporaClientLibrary::Helpers::PowerControlICS::Tuesday> Tuesday;
    std::optional<::Norvik::AmporaClientLibrary::Helpers::PowerControlICS::Wednesday> Wednesday;
    std::optional<::Norvik::AmporaClientLibrary::Helpers::PowerControlICS::Thursday> Thursday;
    std::optional<::Norvik::AmporaClientLibrary::Helpers::PowerControlICS::Friday> Friday;
    std::optional<::Norvik::AmporaClientLibrary::Helpers::PowerControlICS::Saturday> Saturday;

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
    std::optional<::Norvik::AmporaClientLibrary::Helpers::PowerControlICS::Data> Data;
    template <class Self, class V>
    static void Fields(Self& self, V& v)
    {
        v.Child("Data", self.Data);
    }
};

struct Output {
    std::optional<::Norvik::AmporaClientLibrary::Helpers::PowerControlICS::Data> Data;
    template <class Self, class V>
    static void Fields(Self& self, V& v)
    {
        v.Child("Data", self.Data);
    }
};

#define NORVIK_ICS_REQUEST(Record)                                                                                     \
    struct Record {                                                                                                    \
        static constexpr std::string_view RootElement = #Record;                                                       \
        static constexpr std::string_view RootNamespace = KrelNamespace;                                               \
        static constexpr std::string_view ChildNamespace = KrelNamespace;                                              \
        std::optional<::Norvik::AmporaClientLibrary::Helpers::PowerControlICS::Input> Input;                            \
        std::optional<std::string> Xmlns;                                                                              \
        template <class Self, class V>                                                                                 \
        static void Fields(Self& self, V& v)                                                                           \
        {                                                                                                              \
            v.Child("Input", self.Input);                                                                              \
        }                                                                                                              \
    };
NORVIK_ICS_REQUEST(SetIntelligentSchedulerTimesInput)
NORVIK_ICS_REQUEST(SetIntelligentHibernateTimesInput)
#undef NORVIK_ICS_REQUEST

#define NORVIK_ICS_REPLY(Record)                                                                                       \
    struct Record {                                                                                                    \
        static constexpr std::string_view RootElement = #Record;                                                       \
        static constexpr std::string_view RootNamespace = KrelNamespace;                                               \
        static constexpr std::string_view ChildNamespace = "";                                                         \
        std::optional<::Norvik::AmporaClientLibrary::Helpers::PowerControlICS::Output> Output;                          \
        template <class Self, class V>                                                                                 \
        static void Fields(Self& self, V& v)                                                                           \
        {                                                                                                              \
            v.Child("Output", self.Output);                                                                            \
        }                                                                                                              \
    };
NORVIK_ICS_REPLY(GetIntelligentChargeSchedulerOutput)
NORVIK_ICS_REPLY(GetIntelligentHibernateTimesOutput)
#undef NORVIK_ICS_REPLY

} // namespace Norvik::AmporaClientLibrary::Helpers::PowerControlICS
