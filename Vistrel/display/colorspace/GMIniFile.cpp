/*
 * Answers typed reads of an ini file from one cached parse and sends writes straight to the file.
 * Every read goes through Document, which parses on demand, and every write goes through Written,
 * which drops the parse. Typed values are all converted from and to text here. The cache has no
 * lock, so an object must not be shared between threads without one.
 */
#include "Vistrel/display/colorspace/GMIniFile.h"

#include "Platform/files/FileSystem.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace LumiraSDK {

namespace {

// Gives six significant digits: 0.1234567 becomes "0.123457".
std::string SixDigits(float value)
{
    char text[32];
    std::snprintf(text, sizeof text, "%g", static_cast<double>(value));
    return text;
}

} // namespace

// The reference is valid until the next write on this object, which destroys the parse it refers
// to.
const Platform::IniDocument& CGMIniFile::Document()
{
    if (!document_) {
        document_ = Platform::IniDocument::Read(path_);
    }
    return *document_;
}

// The argument is the result of the write, so the file has been written before the parse is
// dropped. The parse goes even when the write failed; the next read then costs one more pass over
// the file.
bool CGMIniFile::Written(bool written)
{
    document_.reset();
    return written;
}

bool CGMIniFile::FileExists() { return Platform::GetFileAttributes(path_) != INVALID_FILE_ATTRIBUTES; }

unsigned CGMIniFile::GetInt(const std::string& section, const std::string& key, int defaultValue)
{
    return Document().GetInt(section, key, defaultValue);
}

float CGMIniFile::GetFloat(const std::string& section, const std::string& key, float defaultValue)
{
    // The default travels as text too, so it comes back rounded to six digits when the key is
    // missing. Text that starts with no number gives 0, not the default.
    const std::string text = Document().GetString(section, key, SixDigits(defaultValue), kReadBuffer + 1);
    return std::strtof(text.c_str(), nullptr);
}

bool CGMIniFile::GetBool(const std::string& section, const std::string& key, bool defaultValue)
{
    const std::string text = Document().GetString(section, key, defaultValue ? "true" : "false", kReadBuffer + 1);
    // Looks for lower-case "true" anywhere in the value, so "TRUE" and "1" read as false.
    return text.find("true") != std::string::npos;
}

std::string CGMIniFile::GetString(const std::string& section, const std::string& key, const std::string& defaultValue)
{
    return Document().GetString(section, key, defaultValue, kReadBuffer + 1);
}

void CGMIniFile::GetSectionNames(std::list<std::string>& out)
{
    // Names are appended; what the caller's list already holds stays.
    for (auto& name : Document().GetSectionNames(kSectionNamesBuffer)) {
        out.push_back(std::move(name));
    }
}

void CGMIniFile::GetSectionValues(const std::string& section, std::list<std::string>& out)
{
    // A "#" anywhere drops the line, not just one at its start. "3=a=Wide" gives "Wide", and a
    // line without "=" is taken whole. Results are appended to the list.
    for (const auto& line : Document().GetSection(section, kSectionBuffer)) {
        if (line.find('#') != std::string::npos) {
            continue;
        }
        const auto equals = line.rfind('=');
        out.push_back(equals == std::string::npos ? line : line.substr(equals + 1));
    }
}

bool CGMIniFile::SetInt(const std::string& section, const std::string& key, int value)
{
    return Written(Platform::WritePrivateProfileString(section, key, std::to_string(value), path_));
}

bool CGMIniFile::SetFloat(const std::string& section, const std::string& key, float value)
{
    return Written(Platform::WritePrivateProfileString(section, key, SixDigits(value), path_));
}

bool CGMIniFile::SetBool(const std::string& section, const std::string& key, bool value)
{
    return Written(Platform::WritePrivateProfileString(section, key, value ? "true" : "false", path_));
}

bool CGMIniFile::SetString(const std::string& section, const std::string& key, const std::string& value)
{
    return Written(Platform::WritePrivateProfileString(section, key, value, path_));
}

bool CGMIniFile::WriteSection(const std::string& section, const std::list<std::string>& lines)
{
    const std::vector<std::string> block(lines.begin(), lines.end());
    return Written(Platform::WritePrivateProfileSection(section, block, path_));
}

const char* CGMIniFile::GetStringBuffered(const std::string& section, const std::string& key, std::string& text)
{
    const std::string value = Document().GetString(section, key, text, kReadBuffer);
    // Clearing first and copying at most 254 characters keeps a terminating null in the 255-byte
    // buffer. The returned pointer belongs to this object, and its text changes with the next
    // call.
    buffer_.fill('\0');
    std::memcpy(buffer_.data(), value.data(), std::min(value.size(), buffer_.size() - 1));
    text = buffer_.data();
    return buffer_.data();
}

} // namespace LumiraSDK
