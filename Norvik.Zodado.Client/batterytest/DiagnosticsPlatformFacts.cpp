// Diagnostics: the machine's SMBIOS identity and product family, the peak-shift
// window of today, the Wendrel platforms, packs not made for Norvik and the
// status word in words.
#include "Norvik.Zodado.Client/krel/Diagnostics.h"

#include "Norvik.Zodado.Client/krel/KrelDocument.h"
#include "Norvik.Zodado.Client/krel/PowerControl.h"
#include "Norvik.Zodado.Client/krel/WorkerWait.h"
#include "Norvik.Zodado.Client/smbios/SMBiosHelper.h"
#include "Platform/core/FailureText.h"
#include "Platform/core/Text.h"
#include "Platform/winrt/DateTimeFormat.h"
#include "Platform/winrt/LocalDateTime.h"

#include <pugixml.hpp>

#include <algorithm>
#include <chrono>
#include <exception>
#include <functional>
#include <stdexcept>
#include <tuple>

namespace Norvik::Zodado::Client::SDKs::KrelSDK::Commands {

namespace {

using namespace Helper;
using SmbiosSDK::SMBiosHelper;

// The first string of the structures' field, or "N/A" when there is none.
Platform::Task<std::string> FirstSmbiosString(std::int32_t type, std::int32_t index)
{
    const auto strings = co_await SMBiosHelper::ReadString(type, index);
    // The list must be tested for being empty before its front is touched. A string that is
    // present but empty is not replaced by "N/A".
    if (strings.empty() || !strings.front()) {
        co_return "N/A";
    }
    co_return *strings.front();
}

// Keeps the text before the first space, in upper case: "Abc_12 Notebook" becomes "ABC_12".
// Without a space, find gives npos and substr keeps the whole text.
Platform::Task<std::string> FamilyWord(std::int32_t type, std::int32_t index)
{
    const std::string family = co_await FirstSmbiosString(type, index);
    co_return Platform::ToUpperAscii(family.substr(0, family.find(' ')));
}

// One read on a worker, then its line; a failed read keeps the field's value.
void RefreshFact(const Diagnostics& diagnostics, std::string& field,
                 const std::function<Platform::Task<std::string>()>& read, const char* label, const char* errorLine)
{
    // The field is assigned only after the read has succeeded, so a failure leaves the earlier
    // value whole.
    try {
        field = Detail::RunOnWorkerAndWait(read);
    } catch (...) {
        Platform::LogCaughtException("Battery test: the SMBIOS fact ", label);
        // A null errorLine means that the battery test log gets no failure line for this fact.
        if (errorLine) {
            diagnostics.BatteryTestWriteLog(errorLine);
        }
    }
    // Runs after a failure too, and then logs the value kept from before.
    diagnostics.BatteryTestWriteLog(label + field + "\n");
}

// The names do double duty: they are logged, and IfInPeakshift looks for XML elements spelled
// exactly like them. Translating them would break that search.
const char* DayName(const Platform::LocalDateTime& date)
{
    static constexpr const char* names[] = {"Sunday",   "Monday", "Tuesday", "Wednesday",
                                            "Thursday", "Friday", "Saturday"};
    const std::chrono::year_month_day ymd{std::chrono::year(date.Year),
                                          std::chrono::month(static_cast<unsigned>(date.Month)),
                                          std::chrono::day(static_cast<unsigned>(date.Day))};
    // c_encoding counts from Sunday as 0, so the table has to begin with Sunday. A Wednesday gives
    // 3 and picks names[3].
    return names[std::chrono::weekday(std::chrono::sys_days(ymd)).c_encoding()];
}

// Leaves the date out, since a time parsed from the schedule need not carry today's. Tuples
// compare from the left, so 9:30 comes before 10:05 on the hour alone.
auto TimeOfDay(const Platform::LocalDateTime& t)
{
    return std::make_tuple(t.Hour, t.Minute, t.Second, t.Ticks);
}

// Only the time part of the result is used. The exception for unreadable text ends in
// IfInPeakshift's handler, which logs this message and answers false.
Platform::LocalDateTime ParseTimeOfDay(const std::string& text)
{
    const auto parsed = Platform::ParseDateTime(text);
    if (!parsed) {
        throw std::invalid_argument("String '" + text + "' was not recognized as a valid DateTime.");
    }
    return *parsed;
}

// Needs a non-null pointer, as rethrowing a null one is undefined; the call inside a catch block
// ensures that. The text is returned as a string of its own, so it does not depend on the
// exception living on.
std::string MessageOf(std::exception_ptr error)
{
    try {
        std::rethrow_exception(error);
    } catch (const std::exception& e) {
        return e.what();
    } catch (...) {
        return "unknown error";
    }
}

} // namespace

// The first argument chooses the SMBIOS structure: 2 is the baseboard, 0 the BIOS and 1 the
// system. The TYPE_2 prefix of the index names says nothing about which structure is read.
Platform::Task<std::string> Diagnostics::GetSystemID() const
{
    return FirstSmbiosString(2, TYPE_2_PRODUCT_NAME_INDEX);
}

Platform::Task<std::string> Diagnostics::GetBIOSVersion() const
{
    return FirstSmbiosString(0, TYPE_2_BIOS_VERSION_INDEX);
}

Platform::Task<std::string> Diagnostics::GetProductName() const
{
    return FirstSmbiosString(1, TYPE_2_PRODUCT_NAME_INDEX);
}

// Returns only the upper-case first word of the family string, the form in which GetFamilyType
// compares it.
Platform::Task<std::string> Diagnostics::GetFamilyID() const
{
    return FamilyWord(1, TYPE_2_FAMILY_NAME_INDEX);
}

// Fills the cached facts one after another, blocking on a worker for each. It is const, so the
// members it fills have to be mutable.
void Diagnostics::GetSMBIOSInformation() const
{
    RefreshFact(*this, SystemID, [this] { return GetSystemID(); }, "SystemID: ", "GetSystemID() threw an exception \n");
    RefreshFact(*this, BiosVersion, [this] { return GetBIOSVersion(); }, "BIOS Revision: ",
                "GetBIOSVersion() threw an exception \n");
    // The null stands for no error line: a failed read of the product name shows in the battery
    // test log only as the value kept from before.
    RefreshFact(*this, ProductName, [this] { return GetProductName(); }, "Product Name: ", nullptr);
    RefreshFact(*this, FamilyID, [this] { return GetFamilyID(); }, "FamilyID: ", "GetFamilyID() threw an exception\n");
    // Has to follow the refresh of FamilyID, from which it is derived. If that read failed, the
    // type comes from the earlier id.
    FamilyType = GetFamilyType(FamilyID);
    LogFamilyNameString(FamilyType);
}

// Maps many ids to fewer families; the gaming and premium consumer notebooks, for example, all
// become the consumer notebook family. The comparison is exact and heeds case.
NORVIK_SMBIOS_FAMILY Diagnostics::GetFamilyType(std::string_view familyId) const
{
    struct Row {
        std::string_view id;
        NORVIK_SMBIOS_FAMILY family;
    };
    const Row rows[] = {
        {NORVIK_SMBIOS_FAMILY_BUSINESS_NB, NORVIK_FAMILY_BUSINESS_NB},
        {NORVIK_SMBIOS_FAMILY_CONSUMER_NB, NORVIK_FAMILY_CONSUMER_NB},
        {NORVIK_SMBIOS_FAMILY_PREMIUM_CNB, NORVIK_FAMILY_CONSUMER_NB},
        {NORVIK_SMBIOS_FAMILY_CONSUMER_GAMING_NB, NORVIK_FAMILY_CONSUMER_NB},
        {NORVIK_SMBIOS_FAMILY_CONSUMER_PREMIUM_NB, NORVIK_FAMILY_CONSUMER_NB},
        {NORVIK_SMBIOS_FAMILY_BUSINESS_PC, NORVIK_FAMILY_BUSINESS_PC},
        {NORVIK_SMBIOS_FAMILY_CONSUMER_PC, NORVIK_FAMILY_CONSUMER_PC},
        {NORVIK_SMBIOS_FAMILY_CONSUMER_PC_1C17, NORVIK_FAMILY_CONSUMER_PC},
        {NORVIK_SMBIOS_FAMILY_CONSUMER_GAMING_PC, NORVIK_FAMILY_CONSUMER_PC},
        {NORVIK_SMBIOS_FAMILY_WORKSTATION, NORVIK_FAMILY_WORKSTATION},
        {NORVIK_SMBIOS_FAMILY_CONSUMER_GS, NORVIK_FAMILY_CONSUMER_NB},
        {NORVIK_SMBIOS_FAMILY_RPOS, NORVIK_FAMILY_RPOS},
        {NORVIK_SMBIOS_FAMILY_MOBILITY, NORVIK_FAMILY_MOBILITY},
        {NORVIK_SMBIOS_FAMILY_THINCLIENT, NORVIK_FAMILY_THINCLIENT},
        {NORVIK_SMBIOS_FAMILY_MOBILE_THINCLIENT, NORVIK_FAMILY_MOBILE_THINCLIENT},
        {NORVIK_SMBIOS_FAMILY_TABLET, NORVIK_FAMILY_TABLET},
        {NORVIK_SMBIOS_FAMILY_OSTREK, NORVIK_FAMILY_BUSINESS_NB},
        {NORVIK_SMBIOS_FAMILY_JUVRIK, NORVIK_FAMILY_JUVRIK},
        {NORVIK_SMBIOS_FAMILY_MOBILE_RPOS, NORVIK_FAMILY_RPOS},
        {NORVIK_SMBIOS_FAMILY_CONSUMER_X_NB, NORVIK_FAMILY_CONSUMER_NB},
    };
    for (const auto& row : rows) {
        if (row.id == familyId) {
            return row.family;
        }
    }
    // Serves as the answer for an id that is not in the table.
    return NORVIK_FAMILY_MAX;
}

void Diagnostics::LogFamilyNameString(NORVIK_SMBIOS_FAMILY familyType) const
{
    // Stays in place for each family without a case below, NORVIK_FAMILY_MAX among them. The
    // number logged in front of the name still tells such families apart.
    const char* name = " - Family Unknown.\n";
    switch (familyType) {
    case NORVIK_FAMILY_BUSINESS_NB:
        name = " - Family Business Notebook.\n";
        break;
    case NORVIK_FAMILY_CONSUMER_NB:
        name = " - Family Consumer Notebook.\n";
        break;
    case NORVIK_FAMILY_BUSINESS_PC:
        name = " - Family Business PC.\n";
        break;
    case NORVIK_FAMILY_CONSUMER_PC:
        name = " - Family Consumer PC.\n";
        break;
    case NORVIK_FAMILY_WORKSTATION:
        name = " - Family Workstation.\n";
        break;
    case NORVIK_FAMILY_RPOS:
        name = " - Family RPOS.\n";
        break;
    case NORVIK_FAMILY_MOBILITY:
        name = " - Family Mobility.\n";
        break;
    case NORVIK_FAMILY_THINCLIENT:
        name = " - Family Thin Client.\n";
        break;
    case NORVIK_FAMILY_TABLET:
        name = " - Family Tablet.\n";
        break;
    case NORVIK_FAMILY_MOBILE_THINCLIENT:
        name = " - Family Mobile Thin Client.\n";
        break;
    default:
        break;
    }
    BatteryTestWriteLog("FamilyType: " + std::to_string(static_cast<std::int32_t>(familyType)) + name);
}

// Answers true only when a schedule was read, it has an entry for today and the current time lies
// within it. A missing schedule, a missing day and a failure all give false.
bool Diagnostics::IfInPeakshift() const
{
    bool inPeakShift = false;
    try {
        std::string schedule;
        if (PowerControl().GetPeakShift(schedule)) {
            pugi::xml_document doc;
            if (!doc.load_buffer(schedule.data(), schedule.size())) {
                throw std::invalid_argument("the peak-shift schedule is no XML document");
            }
            // The clock is read once, so the weekday and the time compared below belong to the
            // same moment even around midnight.
            const Platform::LocalDateTime now = Platform::LocalDateTime::Now();
            const char* day = DayName(now);
            // Finds the first element named after today at whatever depth it lies. The name is
            // compared with its case, and only elements count.
            const pugi::xml_node dayNode = doc.find_node([day](const pugi::xml_node& node) {
                return node.type() == pugi::node_element && std::string_view(node.name()) == day;
            });
            // From the day on, nodes are taken by position and not by name: its first child is the
            // window, whose first two children are start and stop. Further windows of the day are
            // not read. In pugixml a child of a null node is null again, so one check after the
            // chain is enough.
            const pugi::xml_node timespan = dayNode.first_child();
            const pugi::xml_node start = timespan.first_child();
            const pugi::xml_node stop = start.next_sibling();
            if (dayNode && timespan && start && stop) {
                const std::string startText = Detail::InnerText(start);
                const std::string stopText = Detail::InnerText(stop);
                const auto from = ParseTimeOfDay(startText);
                const auto to = ParseTimeOfDay(stopText);
                // Both ends belong to the window: with 12:00 to 15:00, exactly 15:00:00 is still
                // inside and one tick later is outside.
                inPeakShift = TimeOfDay(now) >= TimeOfDay(from) && TimeOfDay(now) <= TimeOfDay(to);
                if (inPeakShift) {
                    BatteryTestWriteLog(std::string("Peakshift WeekDay: ") + day + "\n");
                    BatteryTestWriteLog("Peakshift StartTime: " + startText + "\n");
                    BatteryTestWriteLog("Peakshift StopTime: " + stopText + "\n");
                }
            }
        }
    } catch (...) {
        Platform::LogCaughtException("Battery test: the peak-shift window");
        // The current exception can be fetched only while its handler runs, so this line has to
        // stay inside the catch block.
        BatteryTestWriteLog("CheckIfInPeakshift ERROR: " + MessageOf(std::current_exception()) + "\n");
    }
    // Written on the failure path as well, so each call that gets here leaves its outcome in the
    // log.
    BatteryTestWriteLog(std::string("InPeakshift?: ") + (inPeakShift ? "True" : "False") + "\n");
    return inPeakShift;
}

// The whole id must match, case included; a prefix of a listed id is not enough.
bool Diagnostics::IsWendrelCPC(std::string_view systemId) const
{
    return std::find(WendrelSystemIds.begin(), WendrelSystemIds.end(), systemId) != WendrelSystemIds.end();
}

// Answers 1 when one of the listed labels occurs anywhere in the pack's CT label, otherwise 0.
std::int32_t Diagnostics::NonNorvikBatteryDetection(const std::optional<std::string>& BatteryCTLabel) const
{
    if (!BatteryCTLabel) {
        // Without a label the question has no answer, so this throws instead of returning 0.
        // Nothing here catches it; the caller must check first or handle it.
        throw std::invalid_argument("the battery has no CT label");
    }
    for (const auto label : NonNorvikCTLabels) {
        if (BatteryCTLabel->find(label) != std::string::npos) {
            return 1;
        }
    }
    return 0;
}

void Diagnostics::DumpStatusWordToLog(std::uint16_t statusWord) const
{
    struct Bit {
        std::uint16_t mask;
        const char* name;
    };
    // Runs from the highest bit down, which is also the order of the log lines. The lowest four
    // bits have no row and are therefore not logged.
    constexpr Bit bits[] = {
        {0x8000, "BATT_STATUS_OVER_CHARGED_ALARM"},
        {0x4000, "BATT_STATUS_TERMINATE_CHARGE_ALARM"},
        {0x2000, "BATT_STATUS_RESERVED_1"},
        {0x1000, "BATT_STATUS_OVER_TEMP_ALARM"},
        {0x0800, "BATT_STATUS_TERMINATE_DISCHARGE_ALARM"},
        {0x0400, "BATT_STATUS_RESERVED_2"},
        {0x0200, "BATT_STATUS_REMAINING_CAPACITY_ALARM"},
        {0x0100, "BATT_STATUS_REMAINING_TIME_ALARM"},
        {0x0080, "BATT_STATUS_INITIALIZED"},
        {0x0040, "BATT_STATUS_DISCHARGING"},
        {0x0020, "BATT_STATUS_FULLY_CHARGED"},
        {0x0010, "BATT_STATUS_FULLY_DISCHARGED"},
    };
    for (const auto& bit : bits) {
        // Each set bit gets a line of its own: 0x00C0 is 0x0080 + 0x0040 and logs the initialized
        // and discharging names. A word of 0 logs nothing.
        if ((statusWord & bit.mask) != 0) {
            BatteryTestWriteLog(std::string("   ") + bit.name + " - Bit Set \n");
        }
    }
}

} // namespace Norvik::Zodado::Client::SDKs::KrelSDK::Commands
