// Word packing, BCD, bits, privacy-panel state names and warranty dates.
#include "Norvik.Zodado.Client/krel/KrelSdkHelper.h"

#include "Platform/core/ProcessReset.h"
#include "Platform/winrt/Culture.h"
#include "Platform/winrt/DateTimeFormat.h"

#include <stdexcept>
#include <vector>

namespace Norvik::Zodado::Client::SDKs::KrelSDK::Helper {

namespace {
// The mode is learnt again after a reset. Registered here, beside the
// converters that read it: whatever uses the mode links this file.
const bool g_yearDigitModeResets = (Platform::RegisterProcessReset([] {
    KrelSdkHelper::eBiosFeatureWareantyYearDigits = InitializationType::NotInitialized;
}), true);
} // namespace

bool KrelSdkHelper::ConvertByteToWord(std::span<const std::uint8_t> arrayData, std::uint64_t& ulWord)
{
    if (arrayData.size() < 4) {
        return false;
    }
    // Each byte is widened before its shift; as a plain int, a top byte of 0x80 or more would
    // reach the sign bit and spill into the upper half of the word. Bytes 01 02 00 00 give 513.
    ulWord = static_cast<std::uint64_t>(arrayData[0]) | (static_cast<std::uint64_t>(arrayData[1]) << 8) |
             (static_cast<std::uint64_t>(arrayData[2]) << 16) | (static_cast<std::uint64_t>(arrayData[3]) << 24);
    return true;
}

bool KrelSdkHelper::ConvertWordToBytes(std::uint64_t ulWord, std::span<std::uint8_t> arrayData)
{
    if (arrayData.size() < 4) {
        return false;
    }
    // 0x12345678 is stored as 78 56 34 12. Bytes of the array after the fourth are left alone.
    for (std::size_t i = 0; i < 4; ++i) {
        arrayData[i] = static_cast<std::uint8_t>((ulWord >> (8 * i)) & 0xFF);
    }
    return true;
}

// The high half-byte holds the tens: 0x59 gives 5 * 10 + 9 = 59. The halves are not checked to be
// decimal, so 0x1F gives 25.
std::uint8_t KrelSdkHelper::ConvertFromBCD(std::uint8_t byteBCD)
{
    return static_cast<std::uint8_t>((byteBCD >> 4) * 10 + (byteBCD & 0x0F));
}

std::int32_t KrelSdkHelper::GetBinaryBitValue(std::int32_t decimal_value, std::int32_t position)
{
    // A positive 32-bit value has no bit 31 or above.
    if (decimal_value <= 0 || position < 0 || position > 30) {
        return 0;
    }
    // For the value 10 (binary 1010), position 3 gives 1 and position 2 gives 0.
    return (decimal_value >> position) & 1;
}

std::string KrelSdkHelper::ConvertPrivacyPanelStateToString(std::int32_t nState)
{
    switch (nState) {
    case 0: return "None";
    case 250: return "Unsupported";
    case 251: return "FSVDisabled";
    case 252: return "FSVEnabled";
    case 253: return "Max";
    case 254: return "On";
    case 255: return "Off";
    default: return "Invalid";
    }
}

bool KrelSdkHelper::IsValidWarrantyYear(std::int32_t nYear)
{
    switch (eBiosFeatureWareantyYearDigits.load()) {
    case InitializationType::TwoDigitsYear: return nYear >= 0 && nYear <= 99;
    case InitializationType::FourDigitsYear: return nYear >= 0;
    // Until the mode is learnt no year is valid, so ConvertWarrantyDateStringToDataArray answers
    // false.
    case InitializationType::NotInitialized: break;
    }
    return false;
}

bool KrelSdkHelper::ConvertWarrantyDateStringToDataArray(std::string_view szWarranty,
                                                         std::span<std::uint8_t> byteInputData)
{
    // Read once, so that shortening the year and choosing the number of digits follow the same
    // mode even if it changes meanwhile.
    const InitializationType mode = eBiosFeatureWareantyYearDigits.load();
    const auto date = Platform::ParseDateTime(szWarranty, Platform::CurrentCulture());
    if (!date) {
        return false;
    }
    int year = date->Year;
    if (mode == InitializationType::TwoDigitsYear) {
        // Must come before the range check, which takes only 0 to 99 in this mode: 2024 becomes
        // 24.
        year %= 100;
    }
    if (!IsValidWarrantyYear(year) || date->Month < 1 || date->Month > 12 || date->Day < 1 || date->Day > 31) {
        return false;
    }
    std::vector<int> digits;
    // Only four-digit mode puts the century first. 7 March 2024 becomes "20240307" there and
    // "240307" in two-digit mode.
    if (mode == InitializationType::FourDigitsYear) {
        digits = {year / 1000 % 10, year / 100 % 10};
    }
    digits.insert(digits.end(), {year / 10 % 10, year % 10, date->Month / 10, date->Month % 10, date->Day / 10,
                                 date->Day % 10});
    for (std::size_t i = 0; i < digits.size(); ++i) {
        // When the buffer is too short, the digits that fit have already been written by the time
        // false is returned.
        if (i >= byteInputData.size()) {
            return false;
        }
        byteInputData[i] = static_cast<std::uint8_t>('0' + digits[i]);
    }
    return true;
}

bool KrelSdkHelper::ConvertWarrantyArrayToString(std::span<const std::uint8_t> arrayData, std::string& szWarranty)
{
    // Any mode but FourDigitsYear, NotInitialized included, is read as two digits.
    const bool fourDigits = eBiosFeatureWareantyYearDigits.load() == InitializationType::FourDigitsYear;
    const std::size_t yearDigits = fourDigits ? 4 : 2;
    if (arrayData.size() < yearDigits + 4) {
        throw std::out_of_range("warranty date array too short");
    }
    // Expects ASCII digits and does not check for them. A zero byte counts as -48, so an array of
    // zero bytes does not take the false return below, while one of '0' characters with a
    // four-digit year does.
    const auto digit = [&](std::size_t i) { return static_cast<int>(arrayData[i]) - '0'; };
    // Starting from 20 puts two-digit years into the 2000s: "24" runs 20, 202, 2024.
    int year = fourDigits ? 0 : 20;
    for (std::size_t i = 0; i < yearDigits; ++i) {
        year = year * 10 + digit(i);
    }
    const int month = 10 * digit(yearDigits) + digit(yearDigits + 1);
    const int day = 10 * digit(yearDigits + 2) + digit(yearDigits + 3);
    // A zero part is an ordinary false and has to be caught before the calendar check, which
    // throws.
    if (year == 0 || month == 0 || day == 0) {
        return false;
    }
    const Platform::LocalDateTime date{year, month, day, 0, 0, 0, 0};
    if (!date.IsValid()) {
        throw std::out_of_range("warranty digits form no calendar date");
    }
    szWarranty = Platform::FormatDateTime(date, "d", Platform::CurrentCulture());
    return true;
}

} // namespace Norvik::Zodado::Client::SDKs::KrelSDK::Helper
