/*
 * Translates between XML documents and the bytes of the privacy-panel BIOS command. A state read
 * goes from the firmware reply through a return-code check into the output document; a write
 * parses the request into a four-byte buffer and sends it only if parsing succeeded. Support is
 * found separately, by reading the feature byte as a WMI property. The methods share no state, so
 * they need no order of calls.
 */
#include "Norvik.Zodado.Client/krel/PrivacyPanel.h"

#include "Norvik.Zodado.Client/krel/BiosWmiReply.h"
#include "Norvik.Zodado.Client/krel/BiosWmiRequest.h"
#include "Norvik.Zodado.Client/krel/KrelDocument.h"
#include "Norvik.Zodado.Client/krel/WorkerWait.h"
#include "Norvik.Zodado.Client/wmi/WMIHelper.h"
#include "Platform/core/Text.h"

#include <array>
#include <optional>
#include <utility>
#include <vector>

namespace Norvik::Zodado::Client::SDKs::KrelSDK::Commands {

using Helper::CommandTypes;
using Helper::InputOutputDataBytes;
using namespace Helper::Detail;

namespace {

// Keys must be upper case without outer blanks, because LookUp normalises only the word it is
// given.
constexpr std::array<std::pair<std::string_view, std::int32_t>, 7> StateWords{{
    {"NONE", 0},
    {"RESERVED", 250},
    {"FSVDISABLED", 251},
    {"FSVENABLED", 252},
    {"MAX", 253},
    {"ON", 254},
    {"OFF", 255},
}};
// "NONE" gives 0, the same byte that is sent when a request names no adjustment.
constexpr std::array<std::pair<std::string_view, std::int32_t>, 3> AdjustmentWords{{
    {"NONE", 0},
    {"DECREASE", 254},
    {"INCREASE", 255},
}};

bool IsSpace(char c)
{
    // The range from tab to carriage return also covers line feed, vertical tab and form feed.
    // Plain comparisons avoid the locale and the trouble std::isspace has with negative char
    // values.
    return c == ' ' || (c >= '\t' && c <= '\r');
}

// Trimming only narrows the view. Inner blanks stay, so " fsv enabled " becomes "FSV ENABLED" and
// does not match "FSVENABLED".
std::string Normalised(std::string_view text)
{
    while (!text.empty() && IsSpace(text.front())) {
        text.remove_prefix(1);
    }
    while (!text.empty() && IsSpace(text.back())) {
        text.remove_suffix(1);
    }
    return ::Platform::ToUpperAscii(text);
}

// The code is assigned only on a match, which is what leaves the caller's number unchanged for
// unknown words.
template <std::size_t N>
bool LookUp(const std::array<std::pair<std::string_view, std::int32_t>, N>& table, std::string_view word,
            std::int32_t& code)
{
    const std::string key = Normalised(word);
    for (const auto& [name, value] : table) {
        if (key == name) {
            code = value;
            return true;
        }
    }
    return false;
}

} // namespace

bool PrivacyPanel::GetSupported(bool& bIsSupported) const
{
    bIsSupported = false;
    try {
        const std::optional<std::string> featureByte = RunOnWorkerAndWait([] {
            return WMISDK::WMIHelper::GetWmiPropertyValueAsync<std::optional<std::string>>(
                std::string(szValueProperty), std::string(szBIOSEnumerationWmiClass), "Name=\"Feature Byte\"",
                std::string(szKelmivoNameSpace));
        });
        if (!featureByte) {
            return false;
        }
        // For "r4j4abc" the position is 2 and 2 + 5 = 7 fits the size of 7; "r4j4ab" has only 6
        // characters and does not count.
        const std::size_t position = featureByte->find(szPrivacyPanelByte);
        // The code counts at an even position that ends before the last three characters.
        if (position != std::string::npos && position % 2 == 0 && position + 5 <= featureByte->size()) {
            bIsSupported = true;
        }
        // Answers whether the read worked, not whether the panel exists; callers must look at the
        // flag for that.
        return true;
    } catch (...) {
        return false;
    }
}

bool PrivacyPanel::GetState(std::string& szState) const
{
    try {
        const nlohmann::json reply =
            RunBiosWmiCommand(BiosWmiRequest::Read(CommandTypes::PrivacyPanelState, InputOutputDataBytes::Bytes4));
        // The reply's data is used only after return code 0; otherwise szState keeps its old text.
        if (ReturnCodeOf(reply) != 0) {
            return false;
        }
        return ConvertPrivacyPanelDataArrayToXml(ReturnDataOf(reply), szState);
    } catch (...) {
        return false;
    }
}

bool PrivacyPanel::SetState(std::string_view szState) const
{
    try {
        // The conversion fills only bytes 0 and 1, so the zero fill is what goes out in bytes 2
        // and 3.
        std::vector<std::uint8_t> buffer(static_cast<std::size_t>(InputOutputDataBytes::Bytes4), 0);
        if (!ConvertPrivacyPanelStateXmlToDataArray(szState, buffer)) {
            return false;
        }
        return ReturnCodeOf(RunBiosWmiCommand(BiosWmiRequest::Write(CommandTypes::PrivacyPanelState, buffer))) == 0;
    } catch (...) {
        return false;
    }
}

// Codes below 250 end in the default branch, as does any number above 255.
std::string PrivacyPanel::ConvertPrivacyPanelStateToString(std::int32_t nState) const
{
    switch (nState) {
    case 250: return "Unsupported";
    case 251: return "Reserved";
    case 252: return "FSVEnabled";
    case 253: return "Reserved";
    case 254: return "On";
    case 255: return "Off";
    default: return "Invalid";
    }
}

bool PrivacyPanel::ConvertPrivacyPanelStateToInt(std::string_view szState, std::int32_t& nState) const
{
    return LookUp(StateWords, szState, nState);
}

bool PrivacyPanel::ConvertPrivacyPanelAdjustmentToInt(std::string_view szAdjustment, std::int32_t& nAdjustment) const
{
    return LookUp(AdjustmentWords, szAdjustment, nAdjustment);
}

bool PrivacyPanel::ConvertPrivacyPanelDataArrayToXml(std::span<const std::uint8_t> arrayData,
                                                     std::string& szXmlData) const
{
    if (arrayData.size() < 2) {
        return false;
    }
    try {
        KrelOutputDocument document("GetPrivacyPanelStateOutput");
        AppendTextElement(document.Data(), "State", ConvertPrivacyPanelStateToString(arrayData[0]));
        AppendTextElement(document.Data(), "Visibility", std::to_string(arrayData[1]));
        // The text is assigned only once the document is complete, so an exception while building
        // it leaves szXmlData untouched.
        szXmlData = document.ToString();
        return true;
    } catch (...) {
        return false;
    }
}

bool PrivacyPanel::ConvertPrivacyPanelStateXmlToDataArray(std::string_view xmlString,
                                                          std::span<std::uint8_t> byteInputData) const
{
    if (xmlString.empty() || byteInputData.size() != 4) {
        return false;
    }
    // The nodes found below are handles into doc, so it must outlive the whole walk.
    pugi::xml_document doc;
    const std::optional<pugi::xml_node> root = LoadRoot(doc, xmlString);
    if (!root) {
        return false;
    }
    // The zeros stand for whatever the request leaves out: a document with only State "ON" gives
    // the bytes 254 and 0.
    std::int32_t state = 0;
    std::int32_t adjustment = 0;
    bool result = false;
    // "Input" and "Data" are matched with exact case here, while the item names inside them are
    // normalised first. Repeated blocks are all walked, and later values replace earlier ones.
    for (pugi::xml_node input : root->children("Input")) {
        for (pugi::xml_node data : input.children("Data")) {
            for (pugi::xml_node item : data.children()) {
                // Comments and loose text between the elements are also children and must be
                // passed over.
                if (item.type() != pugi::node_element) {
                    continue;
                }
                const std::string name = Normalised(item.name());
                if (name == "STATE") {
                    // Each recognised item overwrites result, so a valid State followed by an
                    // unknown Adjustment word makes the request fail.
                    result = ConvertPrivacyPanelStateToInt(InnerText(item), state);
                } else if (name == "ADJUSTMENT") {
                    result = ConvertPrivacyPanelAdjustmentToInt(InnerText(item), adjustment);
                }
            }
        }
    }
    // The buffer is written only here, after the walk, so a failed request leaves no half-filled
    // bytes.
    if (result) {
        byteInputData[0] = static_cast<std::uint8_t>(state & 0xFF);
        byteInputData[1] = static_cast<std::uint8_t>(adjustment & 0xFF);
    }
    return result;
}

} // namespace Norvik::Zodado::Client::SDKs::KrelSDK::Commands
