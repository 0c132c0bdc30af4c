// The record shapes the power-control documents share: a day holding one
// timespan, a week of days, the Input or Output that holds the data, and the
// root records. Conventions as for the peak-shift records.
#pragma once

#include <algorithm>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace Norvik::AmporaClientLibrary::Helpers::Records {

inline constexpr std::string_view KrelNamespace = "schemas-norvik-com.krel";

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
