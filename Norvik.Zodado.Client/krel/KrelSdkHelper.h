// Conversions between the firmware's byte arrays and the KREL XML documents,
// and the small encodings the KREL commands share (BCD times, 32-bit words,
// bits, privacy-panel state names, warranty dates).
//
// Output arguments are written only on success; input buffers belong to the
// caller and are written in place. Every read of firmware bytes is checked
// against the data: a short array gives false (or, where so documented, an
// exception), never a read past its end.
#pragma once

#include <pugixml.hpp>

#include <array>
#include <atomic>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace Norvik::Zodado::Client::SDKs::KrelSDK::Helper {

// How the firmware stores the warranty year.
enum class InitializationType : std::int32_t {
    NotInitialized = 0,
    TwoDigitsYear = 1,
    FourDigitsYear = 2,
};

class KrelSdkHelper {
public:
    KrelSdkHelper() = delete;

    // Day index 0 is Sunday in every schedule array and document.
    static constexpr std::array<std::string_view, 7> szWeekDays{
        "Sunday", "Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday"};

    // Learnt once per process by the warranty commands; read by the warranty converters.
    static inline std::atomic<InitializationType> eBiosFeatureWareantyYearDigits{InitializationType::NotInitialized};

    // Reply arrays to documents.
    static bool ConvertPowerScheduleDataArrayToXml(std::span<const std::uint8_t> arrayData, std::string& szXmlData);
    static bool ConvertIntelligentChargeSchedulerDataArrayToXml(std::span<const std::uint8_t> arrayData,
                                                                std::string& szXmlData);
    static bool ConvertIntelligentHibernateTimesDataArrayToXml(std::span<const std::uint8_t> arrayData,
                                                               std::string& szXmlData);
    // Appends "Start1"/"Stop1" (set below 29) or "Start2"/"Stop2" for the window
    // at byte `set`, nothing for an unused one. Throws std::out_of_range when
    // the window lies beyond the array.
    static void AppendTimeSpanNode(std::span<const std::uint8_t> arrayData, int set, pugi::xml_node timespanNode);
    static bool ConvertChargingInfoDataArrayToXml(std::span<const std::uint8_t> arrayData, std::string& szXmlData);
    static bool ConvertBatteryInfoArrayToXml(std::span<const std::uint8_t> arrayData, std::string& szXmlData);

    // Request documents to arrays.
    static bool ConvertPowerScheduleXmlToDataArray(std::string_view xmlString, std::span<std::uint8_t> byteInputData);
    static bool ConvertIntelligentChargeSchedulerXmlToDataArray(std::string_view xmlString,
                                                                std::span<std::uint8_t> byteInputData);
    static bool ConvertIntelligentHibernateTimesXmlToDataArray(std::string_view xmlString,
                                                               std::span<std::uint8_t> byteInputData);
    static bool UpdateByteInputData(int set, std::string_view szStart, std::string_view szStop,
                                    std::span<std::uint8_t> byteInputData);
    // A text that is not well-formed XML gives false, buffer untouched.
    static bool ConvertChargingInfoXmlToDataArray(std::string_view xmlString, std::span<std::uint8_t> byteInputData);

    // Bytes 0-3, little-endian, and the low 32 bits of the word; false for fewer than 4 bytes.
    static bool ConvertByteToWord(std::span<const std::uint8_t> arrayData, std::uint64_t& ulWord);
    static bool ConvertWordToBytes(std::uint64_t ulWord, std::span<std::uint8_t> arrayData);

    static std::uint8_t ConvertFromBCD(std::uint8_t byteBCD);
    // 1 when bit `position` of a positive value is set, else 0.
    static std::int32_t GetBinaryBitValue(std::int32_t decimal_value, std::int32_t position);
    static std::string ConvertPrivacyPanelStateToString(std::int32_t nState);

    // Asks the firmware (BIOS features, byte 1 bit 4) whether it keeps four-digit
    // warranty years. Clears the flag first; true when the firmware answered 0.
    // Blocks the caller while a worker runs the request; never throws.
    static bool GetFeatureWarrantyYearDigits(bool& bIsFourDigitsYear);

    static bool IsValidWarrantyYear(std::int32_t nYear);
    // Parses the date by the current culture; writes YYYYMMDD or YYMMDD as ASCII digits.
    static bool ConvertWarrantyDateStringToDataArray(std::string_view szWarranty,
                                                     std::span<std::uint8_t> byteInputData);
    // The date in the current culture's short date form. False when the year,
    // month or day is 0; throws std::out_of_range when the array is too short
    // or its digits form no calendar date.
    static bool ConvertWarrantyArrayToString(std::span<const std::uint8_t> arrayData, std::string& szWarranty);
};

} // namespace Norvik::Zodado::Client::SDKs::KrelSDK::Helper
