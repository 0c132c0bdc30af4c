// KREL privacy-panel commands: whether the built-in privacy screen is supported
// (its code "j4" in the BIOS feature byte), its state as a KREL document, and
// setting state and adjustment from a request document. Every command catches
// every failure and answers false; nothing is logged.
//
// Reading and writing name the state codes with two different tables: 250
// reads "Unsupported" but is written by "RESERVED", 251 and 253 read
// "Reserved" but are written by "FSVDISABLED" and "MAX", 0 is written by
// "NONE" and reads "Invalid".
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace Norvik::Zodado::Client::SDKs::KrelSDK::Commands {

class PrivacyPanel {
public:
    static constexpr std::string_view szPrivacyPanelByte = "j4";
    static constexpr std::string_view szValueProperty = "Value";
    static constexpr std::string_view szKelmivoNameSpace = "ROOT\\Norvik\\Kelmivo";
    // Holds the class of the string settings, its name notwithstanding.
    static constexpr std::string_view szBIOSEnumerationWmiClass = "NorvikBIOS_BIOSString";

    PrivacyPanel() = default;

    // The flag is cleared first; true when the feature byte could be read.
    bool GetSupported(bool& bIsSupported) const;
    // The text becomes a "GetPrivacyPanelStateOutput" document.
    bool GetState(std::string& szState) const;
    // A document that gives no state request sends nothing.
    bool SetState(std::string_view szState) const;

    std::string ConvertPrivacyPanelStateToString(std::int32_t nState) const;
    // Words are compared trimmed and upper-cased; false and the number unchanged for an unknown word.
    bool ConvertPrivacyPanelStateToInt(std::string_view szState, std::int32_t& nState) const;
    bool ConvertPrivacyPanelAdjustmentToInt(std::string_view szAdjustment, std::int32_t& nAdjustment) const;
    // Needs at least 2 bytes (state, visibility); false and the text unchanged otherwise.
    bool ConvertPrivacyPanelDataArrayToXml(std::span<const std::uint8_t> arrayData, std::string& szXmlData) const;
    // Writes bytes 0 (state) and 1 (adjustment) of the 4-byte buffer from the
    // last "State" or "Adjustment" below "Input"/"Data". False, buffer
    // unchanged, for an empty text, a buffer of another size, text that is not
    // XML, or when that last conversion failed.
    bool ConvertPrivacyPanelStateXmlToDataArray(std::string_view xmlString, std::span<std::uint8_t> byteInputData) const;
};

} // namespace Norvik::Zodado::Client::SDKs::KrelSDK::Commands
