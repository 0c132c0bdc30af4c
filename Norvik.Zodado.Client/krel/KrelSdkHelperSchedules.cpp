// Week schedules: peak shift (one window a day) and the intelligent charge and
// hibernate schedules (two windows a day), as packed-BCD arrays and documents.
#include "Norvik.Zodado.Client/krel/KrelSdkHelper.h"

#include "Norvik.Zodado.Client/krel/KrelDocument.h"

#include <algorithm>
#include <stdexcept>

namespace Norvik::Zodado::Client::SDKs::KrelSDK::Helper {
namespace {

using namespace Detail;

// One length byte, then four bytes for each of seven days: 1 + 7 * 4 = 29. The last day takes
// bytes 25 to 28.
constexpr std::size_t PeakShiftLength = 29;
// The length byte, seven first windows and then seven second windows: 1 + 28 + 28 = 57.
constexpr std::size_t IntelligentLength = 57;
// The second windows form a block of their own behind all the first ones, so a day's two windows
// lie 28 bytes apart.
constexpr int SecondWindowOffset = 29;

// Pads a single digit, so 7 becomes "07" and 12 stays as it is.
std::string TwoDigits(int value)
{
    std::string text = std::to_string(value);
    return text.size() < 2 ? "0" + text : text;
}

// Joins a packed-BCD hour and minute with a colon: 0x08 and 0x05 give "08:05".
std::string TimeText(std::uint8_t hourBcd, std::uint8_t minuteBcd)
{
    return TwoDigits(KrelSdkHelper::ConvertFromBCD(hourBcd)) + ":" +
           TwoDigits(KrelSdkHelper::ConvertFromBCD(minuteBcd));
}

// Needs at least four bytes. The OR reaches 0xFF when the bytes together set all eight bits, as
// the 0xFF fill from PrepareRequest does. A valid time cannot match, because BCD hours end at 0x23
// and minutes at 0x59, which leaves the top bit clear.
bool IsUnusedWindow(std::span<const std::uint8_t> window)
{
    return (window[0] | window[1] | window[2] | window[3]) == 0xFF;
}

// Puts the tens in the high half of the byte: 23 becomes 2 * 16 + 3 = 35, which is 0x23. Values
// come from ParseWindow and so lie between 0 and 59.
std::uint8_t ToBcd(int value)
{
    return static_cast<std::uint8_t>(value / 10 * 16 + value % 10);
}

// Holds plain numbers, not BCD; ToBcd is applied only when they are stored in the buffer.
struct Window {
    int startHour, startMinute, stopHour, stopMinute;
};

// Parses "H:M" twice. Each text must split at ':' into exactly two parts.
std::optional<Window> ParseWindow(std::string_view start, std::string_view stop)
{
    const auto startParts = Split(start, ':');
    const auto stopParts = Split(stop, ':');
    if (startParts.size() != 2 || stopParts.size() != 2) {
        return std::nullopt;
    }
    const auto sh = ParseInt32(startParts[0]);
    const auto sm = ParseInt32(startParts[1]);
    const auto eh = ParseInt32(stopParts[0]);
    const auto em = ParseInt32(stopParts[1]);
    if (!sh || !sm || !eh || !em) {
        return std::nullopt;
    }
    // Only the ranges are checked, so "24:00" is refused. Start and stop are not compared, so a
    // window from 22:00 to 06:00 is accepted.
    const auto hourOk = [](int h) { return h >= 0 && h <= 23; };
    const auto minuteOk = [](int m) { return m >= 0 && m <= 59; };
    if (!hourOk(*sh) || !hourOk(*eh) || !minuteOk(*sm) || !minuteOk(*em)) {
        return std::nullopt;
    }
    return Window{*sh, *sm, *eh, *em};
}

// Length byte, then 0xFF to the end; false (untouched) for no text or a short buffer.
bool PrepareRequest(std::string_view xmlString, std::span<std::uint8_t> buffer, std::uint8_t length)
{
    // The minimum is 29 bytes for both kinds of schedule. For the longer one, UpdateByteInputData
    // checks each byte against the real size later.
    if (xmlString.empty() || buffer.size() < PeakShiftLength) {
        return false;
    }
    buffer[0] = length;
    // Marks each window as unused, so a day the document leaves out is not taken for 00:00 to
    // 00:00. The fill runs to the end of the buffer, beyond the length in byte 0.
    std::fill(buffer.begin() + 1, buffer.end(), std::uint8_t{0xFF});
    return true;
}

// Prepares the buffer, then finds the element that holds the days: first child of
// the root's first child, by position. An empty node where any step fails.
pugi::xml_node OpenScheduleDays(pugi::xml_document& doc, std::string_view xmlString, std::span<std::uint8_t> buffer,
                                std::uint8_t length)
{
    if (!PrepareRequest(xmlString, buffer, length)) {
        return {};
    }
    // By now the buffer is already reset, so a document that does not load still changes it. The
    // node returned below is a handle into doc, which is why the caller owns doc and must keep it
    // alive while walking the days.
    const auto root = LoadRoot(doc, xmlString);
    if (!root) {
        return {};
    }
    pugi::xml_node input = root->first_child();
    return input ? input.first_child() : pugi::xml_node();
}

// Builds both intelligent documents, which differ only in the root name. Each day gets one
// Timespan with up to two windows, fetched from the two blocks: for d = 2 they start at bytes 9
// and 37.
bool WriteIntelligentSchedule(const char* rootName, std::span<const std::uint8_t> arrayData, std::string& szXmlData)
{
    try {
        KrelOutputDocument document(rootName);
        for (std::size_t d = 0; d < KrelSdkHelper::szWeekDays.size(); ++d) {
            pugi::xml_node day = AppendElement(document.Data(), KrelSdkHelper::szWeekDays[d].data());
            pugi::xml_node timespan = AppendElement(day, "Timespan");
            KrelSdkHelper::AppendTimeSpanNode(arrayData, static_cast<int>(1 + 4 * d), timespan);
            KrelSdkHelper::AppendTimeSpanNode(arrayData, static_cast<int>(SecondWindowOffset + 4 * d), timespan);
        }
        // Assigned only after the whole week is built, so data that is too short leaves the
        // caller's text unchanged.
        szXmlData = document.ToString();
        return true;
    } catch (const std::out_of_range&) {
        // AppendTimeSpanNode throws this when the data ends before byte 57. Other exceptions pass
        // through to the caller.
        return false;
    }
}

// Shared by the charge and hibernate schedules. A bad window makes the result false but the walk
// goes on, so on false the buffer may hold a mix of converted and unused windows and must not be
// sent.
bool ReadIntelligentSchedule(std::string_view xmlString, std::span<std::uint8_t> byteInputData)
{
    pugi::xml_document doc;
    const pugi::xml_node holder =
        OpenScheduleDays(doc, xmlString, byteInputData, static_cast<std::uint8_t>(IntelligentLength));
    if (!holder) {
        return false;
    }
    bool result = true;
    for (std::size_t d = 0; d < KrelSdkHelper::szWeekDays.size(); ++d) {
        // Days are found by name, so their order in the document does not matter, and a missing
        // day keeps its 0xFF bytes.
        const pugi::xml_node day = holder.child(KrelSdkHelper::szWeekDays[d].data());
        if (!day) {
            continue;
        }
        const int first = static_cast<int>(1 + 4 * d);
        const int second = static_cast<int>(SecondWindowOffset + 4 * d);
        for (pugi::xml_node timespan : day.children()) {
            // An empty Timespan leaves the day unused without an error. The test also passes over
            // text between the elements, which has no children.
            if (!timespan.first_child()) {
                continue;
            }
            // Fresh for each Timespan, so a start from one cannot pair with a stop from another.
            // If a day has several, the last complete and valid pair for a window wins.
            std::string start1, stop1, start2, stop2;
            for (pugi::xml_node element : timespan.children()) {
                const std::string_view name = element.name();
                if (element.type() != pugi::node_element) {
                    continue;
                }
                if (name == "Start1") {
                    start1 = InnerText(element);
                } else if (name == "Stop1") {
                    stop1 = InnerText(element);
                } else if (name == "Start2") {
                    start2 = InnerText(element);
                } else if (name == "Stop2") {
                    stop2 = InnerText(element);
                }
            }
            // The two windows are stored independently: a bad first one does not keep the second
            // from being converted.
            if (!KrelSdkHelper::UpdateByteInputData(first, start1, stop1, byteInputData)) {
                result = false;
            }
            if (!KrelSdkHelper::UpdateByteInputData(second, start2, stop2, byteInputData)) {
                result = false;
            }
        }
    }
    return result;
}

} // namespace

bool KrelSdkHelper::ConvertPowerScheduleDataArrayToXml(std::span<const std::uint8_t> arrayData, std::string& szXmlData)
{
    // Must come before the loop, since subspan on a span does not check its bounds.
    if (arrayData.size() < PeakShiftLength) {
        return false;
    }
    KrelOutputDocument document("GetPeakShiftTimesOutput");
    for (std::size_t d = 0; d < szWeekDays.size(); ++d) {
        pugi::xml_node day = AppendElement(document.Data(), szWeekDays[d].data());
        pugi::xml_node timespan = AppendElement(day, "Timespan");
        const auto window = arrayData.subspan(1 + 4 * d, 4);
        // An unused day keeps its empty Timespan. ConvertPowerScheduleXmlToDataArray relies on
        // that element: it accepts an empty one but refuses a day without any.
        if (IsUnusedWindow(window)) {
            continue;
        }
        AppendTextElement(timespan, "Start", TimeText(window[0], window[1]));
        AppendTextElement(timespan, "Stop", TimeText(window[2], window[3]));
    }
    szXmlData = document.ToString();
    return true;
}

// Needs all 57 bytes; with fewer it answers false and leaves the text alone.
bool KrelSdkHelper::ConvertIntelligentChargeSchedulerDataArrayToXml(std::span<const std::uint8_t> arrayData,
                                                                    std::string& szXmlData)
{
    return WriteIntelligentSchedule("GetIntelligentChargeSchedulerOutput", arrayData, szXmlData);
}

bool KrelSdkHelper::ConvertIntelligentHibernateTimesDataArrayToXml(std::span<const std::uint8_t> arrayData,
                                                                   std::string& szXmlData)
{
    return WriteIntelligentSchedule("GetIntelligentHibernateTimesOutput", arrayData, szXmlData);
}

// The argument set is the index of the window's first byte, not a day number. An unused window
// adds nothing to the node.
void KrelSdkHelper::AppendTimeSpanNode(std::span<const std::uint8_t> arrayData, int set, pugi::xml_node timespanNode)
{
    // The sign is tested before the cast: -1 would become the largest size_t, and adding 4 would
    // wrap round to 3 and pass the size check.
    if (set < 0 || static_cast<std::size_t>(set) + 4 > arrayData.size()) {
        throw std::out_of_range("time window beyond the schedule data");
    }
    const auto window = arrayData.subspan(static_cast<std::size_t>(set), 4);
    if (IsUnusedWindow(window)) {
        return;
    }
    // The offset alone tells the window: 25 is the last first window, 29 the first second window.
    const bool first = set < SecondWindowOffset;
    AppendTextElement(timespanNode, first ? "Start1" : "Start2", TimeText(window[0], window[1]));
    AppendTextElement(timespanNode, first ? "Stop1" : "Stop2", TimeText(window[2], window[3]));
}

bool KrelSdkHelper::ConvertPowerScheduleXmlToDataArray(std::string_view xmlString,
                                                       std::span<std::uint8_t> byteInputData)
{
    pugi::xml_document doc;
    const pugi::xml_node holder =
        OpenScheduleDays(doc, xmlString, byteInputData, static_cast<std::uint8_t>(PeakShiftLength));
    if (!holder) {
        return false;
    }
    bool result = true;
    for (std::size_t d = 0; d < szWeekDays.size(); ++d) {
        const pugi::xml_node day = holder.child(szWeekDays[d].data());
        if (!day) {
            continue;
        }
        // The first child counts as the time span whatever its name, and further children of the
        // day are not read.
        const pugi::xml_node timespan = day.first_child();
        if (!timespan) {
            result = false; // a day must hold its time span
            continue;
        }
        // An empty time span means no window that day, so the 0xFF bytes stay.
        if (!timespan.first_child()) {
            continue;
        }
        std::string start, stop;
        for (pugi::xml_node element : timespan.children()) {
            if (element.type() != pugi::node_element) {
                continue;
            }
            const std::string_view name = element.name();
            if (name == "Start") {
                start = InnerText(element);
            } else if (name == "Stop") {
                stop = InnerText(element);
            }
        }
        // A lone start or stop counts as no window, not as an error.
        if (start.empty() || stop.empty()) {
            continue;
        }
        const auto window = ParseWindow(start, stop);
        // The loop goes on to the other days, but the false result tells the caller not to use the
        // buffer.
        if (!window) {
            result = false;
            continue;
        }
        // Needs no bounds check here: PrepareRequest required 29 bytes, and the last day writes up
        // to byte 28.
        const std::size_t offset = 1 + 4 * d;
        byteInputData[offset] = ToBcd(window->startHour);
        byteInputData[offset + 1] = ToBcd(window->startMinute);
        byteInputData[offset + 2] = ToBcd(window->stopHour);
        byteInputData[offset + 3] = ToBcd(window->stopMinute);
    }
    return result;
}

bool KrelSdkHelper::ConvertIntelligentChargeSchedulerXmlToDataArray(std::string_view xmlString,
                                                                    std::span<std::uint8_t> byteInputData)
{
    return ReadIntelligentSchedule(xmlString, byteInputData);
}

bool KrelSdkHelper::ConvertIntelligentHibernateTimesXmlToDataArray(std::string_view xmlString,
                                                                   std::span<std::uint8_t> byteInputData)
{
    return ReadIntelligentSchedule(xmlString, byteInputData);
}

// Stores one window at byte index set: 5 with "08:30" and "17:00" writes 0x08, 0x30, 0x17, 0x00 to
// bytes 5 to 8.
bool KrelSdkHelper::UpdateByteInputData(int set, std::string_view szStart, std::string_view szStop,
                                        std::span<std::uint8_t> byteInputData)
{
    // An incomplete pair succeeds without a write, so the window keeps what PrepareRequest put
    // there.
    if (szStart.empty() || szStop.empty()) {
        return true;
    }
    const auto window = ParseWindow(szStart, szStop);
    if (!window || set < 0) {
        return false;
    }
    const int values[] = {window->startHour, window->startMinute, window->stopHour, window->stopMinute};
    for (std::size_t i = 0; i < 4; ++i) {
        const std::size_t at = static_cast<std::size_t>(set) + i;
        // Checked byte by byte, so a window that crosses the end has its leading bytes written
        // before the false.
        if (at >= byteInputData.size()) {
            return false;
        }
        byteInputData[at] = ToBcd(values[i]);
    }
    return true;
}

} // namespace Norvik::Zodado::Client::SDKs::KrelSDK::Helper
