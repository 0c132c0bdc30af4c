/*
 * Converts setting records to and from a fixed byte layout, independent of the machine's byte
 * order. AppendSetting and ReadSetting are mirror images built on the small field helpers, so a
 * change to one side's order or widths must be made on the other.
 */
#include "Vistrel/appsync/RecordBytes.h"

namespace Lumira::RecordBytes {

std::uint32_t ReadU32(std::string_view bytes, std::size_t offset)
{
    std::uint32_t value = 0;
    for (std::size_t i = 0; i < 4; ++i) {
        // Through unsigned char, as a negative char would fill the upper bits. Bytes 14 07 00 00
        // in hexadecimal give 0x714, which is 1812.
        value |= static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[offset + i])) << (8 * i);
    }
    return value;
}

std::u16string ReadText(std::string_view bytes, std::size_t offset)
{
    std::u16string text;
    for (std::size_t unit = 0; unit < AppSync::_SETTING::TextUnits; ++unit) {
        const std::size_t at = offset + 2 * unit;
        const auto c = static_cast<char16_t>(static_cast<unsigned char>(bytes[at]) |
                                             (static_cast<unsigned char>(bytes[at + 1]) << 8));
        if (c == u'\0') {
            break;
        }
        text.push_back(c);
    }
    return text;
}

void AppendU32(std::string& out, std::uint32_t value)
{
    for (std::size_t i = 0; i < 4; ++i) {
        out.push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
    }
}

void AppendText(std::string& out, std::u16string_view text)
{
    char16_t field[AppSync::_SETTING::TextUnits];
    // The text is copied into a full-size field first, so a short one still takes up all its bytes
    // and later fields keep their offsets.
    AppSync::SetFieldText(field, text);
    for (const char16_t c : field) {
        out.push_back(static_cast<char>(c & 0xFF));
        out.push_back(static_cast<char>(c >> 8));
    }
}

void AppendSetting(std::string& out, const AppSync::_SETTING& setting)
{
    AppendU32(out, static_cast<std::uint32_t>(SettingBytes));
    AppendU32(out, static_cast<std::uint32_t>(setting.id));
    AppendU32(out, static_cast<std::uint32_t>(setting.noPoll));
    AppendText(out, AppSync::FieldText(setting.preset));
    AppendText(out, AppSync::FieldText(setting.path));
    AppendText(out, AppSync::FieldText(setting.displayName));
}

AppSync::_SETTING ReadSetting(std::string_view bytes, std::size_t offset)
{
    AppSync::_SETTING setting;
    // The size at offset + 0 is skipped, not checked. Three 4-byte numbers put the first text at
    // 12, and 600 bytes per text give 612, 1212 and the end at 1812.
    setting.id = static_cast<std::int32_t>(ReadU32(bytes, offset + 4));
    setting.noPoll = static_cast<std::int32_t>(ReadU32(bytes, offset + 8));
    AppSync::SetFieldText(setting.preset, ReadText(bytes, offset + 12));
    AppSync::SetFieldText(setting.path, ReadText(bytes, offset + 612));
    AppSync::SetFieldText(setting.displayName, ReadText(bytes, offset + 1212));
    return setting;
}

} // namespace Lumira::RecordBytes
