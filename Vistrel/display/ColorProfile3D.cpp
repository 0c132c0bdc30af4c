/*
 * Turns calibration files into colour modes that can be looked up by name. Until a load has
 * succeeded, each FindMode call checks the marker file and runs Load, which reads the .3dl tables
 * into the slots and stores ramps and matrices through SetMode. The lookup then joins both halves:
 * it copies the stored mode and points its table into the slots. The mutex covers only the mode
 * map, and SetMode takes it, so Load has to run before FindMode locks it.
 */
#include "Vistrel/display/ColorProfile3D.h"

#include "Platform/core/Text.h"
#include "Platform/files/KnownFolders.h"
#include "Platform/files/WindowsPath.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstring>
#include <fstream>
#include <sstream>

namespace Lumira {

namespace {

constexpr std::size_t kMaxLine = 4095;

// Splits on whitespace and adds no empty token, even for trailing blanks; ReadTableFile relies on
// that when it looks at tokens[0][0].
std::vector<std::string> Tokens(const std::string& line)
{
    std::vector<std::string> tokens;
    std::size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && std::isspace(static_cast<unsigned char>(line[i]))) {
            ++i;
        }
        const std::size_t start = i;
        while (i < line.size() && !std::isspace(static_cast<unsigned char>(line[i]))) {
            ++i;
        }
        if (i > start) {
            tokens.push_back(line.substr(start, i - start));
        }
    }
    return tokens;
}

// Divides a table value by 16 and limits it to a byte: 2048 gives 128, 4095 and above give 255,
// negative values give 0.
std::uint8_t TableByte(int value) { return static_cast<std::uint8_t>(std::clamp(value < 0 ? 0 : value / 16, 0, 255)); }

// Uses memcpy because the offset need not be aligned for T. Bounds are not checked here, so the
// caller must test the size first.
template <class T>
T ReadLe(const std::vector<char>& bytes, std::size_t offset)
{
    T value;
    std::memcpy(&value, bytes.data() + offset, sizeof value);
    return value;
}

std::string ModeFilePath(const std::u16string& name, const char* extension)
{
    return CalibrationFolder() + Platform::Utf16ToUtf8(name) + extension;
}

} // namespace

// The order matters: Load pairs name i with slot i and stops reading mode files at Native, and
// FindMode falls back to slot 0, the Default table.
const std::array<std::u16string, 5>& ColorModeNames()
{
    static const std::array<std::u16string, 5> names = {u"Default", u"Movie(DCI-P3)", u"Photo(AdobeRGB)", u"Web(sRGB)",
                                                        u"Native"};
    return names;
}

std::string CalibrationFolder()
{
    return Platform::KnownFolderPath(Platform::KnownFolder::CommonAppData) + "\\Lumira\\Glintel\\2.0\\" + "NKVL" + "\\";
}

bool IsCalibrationComplete()
{
    const auto path = Platform::MapWindowsPath(CalibrationFolder() + "calcomplete.done");
    if (!path) {
        return false;
    }
    std::ifstream marker(*path);
    return marker.is_open();
}

bool ParseIntegers(const std::vector<std::string>& tokens, std::vector<int>& values)
{
    values.assign(tokens.size(), 0);
    for (std::size_t i = 0; i < tokens.size(); ++i) {
        std::istringstream stream(tokens[i]);
        if (!(stream >> values[i])) {
            return false;
        }
    }
    return true;
}

bool ReadModeFile(const std::string& path, ColorModeData& out)
{
    const auto file = Platform::MapWindowsPath(path);
    if (!file) {
        return false;
    }
    std::ifstream stream(*file, std::ios::binary);
    if (!stream) {
        return false;
    }
    std::vector<char> bytes((std::istreambuf_iterator<char>(stream)), std::istreambuf_iterator<char>());
    if (bytes.size() < 4) {
        return false;
    }
    // The length word must name this file, and the file must be the whole record.
    const auto length = ReadLe<std::uint32_t>(bytes, 0);
    // This check keeps the fixed offsets below in range: reserved bytes at 8, nine doubles at 16,
    // then ramps of 512 bytes at 88, 600 and 1112, ending at 1112 + 512 = 1624.
    if (length != bytes.size() || length != kModeFileSize) {
        return false;
    }
    std::memcpy(out.reserved.data(), bytes.data() + 8, out.reserved.size());
    bool anyMatrix = false;
    for (int i = 0; i < 9; ++i) {
        const double value = ReadLe<double>(bytes, 16 + 8 * i);
        out.matrix[i] = static_cast<float>(value);
        anyMatrix |= value != 0.0 || std::isnan(value);
    }
    bool anyRamp = false;
    for (int i = 0; i < 256; ++i) {
        out.red[i] = ReadLe<std::uint16_t>(bytes, 88 + 2 * i);
        out.green[i] = ReadLe<std::uint16_t>(bytes, 600 + 2 * i);
        out.blue[i] = ReadLe<std::uint16_t>(bytes, 1112 + 2 * i);
        anyRamp |= out.red[i] || out.green[i] || out.blue[i];
    }
    // A matrix or ramp set that is all zero is refused, but out has been overwritten by then, so
    // Load passes a fresh object for each name.
    return anyMatrix && anyRamp;
}

ColorProfile3D::ColorProfile3D(std::u16string displayName)
    : displayName_(std::move(displayName)), slots_(std::make_unique<std::array<ProfileSlot, 5>>())
{
}

ColorProfile3D::~ColorProfile3D() = default;

bool ColorProfile3D::SetMode(const std::u16string& name, const ColorModeData& data)
{
    std::lock_guard lock(modesMutex_);
    const auto [it, inserted] = modes_.insert_or_assign(name, data);
    return inserted;
}

bool ColorProfile3D::ReadTableFile(const std::string& path, ProfileSlot& slot, const std::u16string& name)
{
    const auto file = Platform::MapWindowsPath(path);
    if (!file) {
        return false;
    }
    std::ifstream stream(*file);
    if (!stream) {
        return false;
    }
    std::vector<std::array<int, 3>> entries;
    bool rangeLine = false;
    std::string line;
    while (std::getline(stream, line)) {
        const bool tooLong = line.size() > kMaxLine;
        if (tooLong) {
            line.resize(kMaxLine);
        }
        const auto tokens = Tokens(line);
        std::vector<int> values;
        if (!tokens.empty() && tokens[0][0] != '#' && ParseIntegers(tokens, values)) {
            if (values.size() == 3) {
                entries.push_back({values[0], values[1], values[2]});
            } else if (values.size() >= 4) {
                rangeLine = true; // remembered, its values are not used
            }
        }
        if (tooLong) {
            break;
        }
    }
    (void)rangeLine;
    // The table needs every entry: a shorter file leaves the slot as it was.
    if (entries.size() < static_cast<std::size_t>(kProfileEntries)) {
        return false;
    }
    // The file runs with the third coordinate fastest, the slot with the first fastest. Entry n =
    // 1 has k = 1, so p = 289 and its bytes start at 1156; n = 289 has i = 1 and goes to p = 1.
    // Entries past 4913 are ignored.
    for (int n = 0; n < kProfileEntries; ++n) {
        const int i = n / 289;
        const int j = (n / 17) % 17;
        const int k = n % 17;
        const int p = (k * 17 + j) * 17 + i;
        std::uint8_t* entry = slot.table.data() + 4 * p;
        entry[0] = TableByte(entries[n][0]);
        entry[1] = TableByte(entries[n][1]);
        entry[2] = TableByte(entries[n][2]);
        entry[3] = 0;
    }
    slot.name = name;
    return true;
}

bool ColorProfile3D::Load()
{
    const auto& names = ColorModeNames();
    bool result = false;
    for (std::size_t i = 0; i < names.size(); ++i) {
        result = ReadTableFile(ModeFilePath(names[i], ".3dl"), (*slots_)[i], names[i]);
    }
    for (const auto& name : names) {
        if (name == u"Native") {
            break;
        }
        ColorModeData data;
        if (ReadModeFile(ModeFilePath(name, ".cmv3"), data)) {
            SetMode(name, data);
        }
    }
    ColorModeData native;
    for (int v = 0; v < 256; ++v) {
        // The factor 257 spreads 0..255 over all 16 bits: 128 becomes 32896 and 255 becomes 65535.
        native.red[v] = native.green[v] = native.blue[v] = static_cast<std::uint16_t>(v * 257);
    }
    native.matrix = {1, 0, 0, 0, 1, 0, 0, 0, 1};
    SetMode(u"Native", native);
    return result;
}

// True does not mean the name was known: for an unknown one, out keeps the ramps and matrix it
// came with and gets slot 0's table. The table pointer is valid only while this profile lives.
bool ColorProfile3D::FindMode(const std::u16string& name, ColorModeData& out)
{
    if (!loaded_ && IsCalibrationComplete() && Load()) {
        loaded_ = true;
    }
    if (!loaded_) {
        return false;
    }
    {
        std::lock_guard lock(modesMutex_);
        if (const auto it = modes_.find(name); it != modes_.end()) {
            out = it->second;
        }
    }
    // Set after the copy above, which also overwrites table and tableSize.
    out.table = (*slots_)[0].table.data();
    out.tableSize = kProfileTableSize;
    for (const auto& slot : *slots_) {
        if (slot.name == name && !slot.name.empty()) {
            out.table = slot.table.data();
            break;
        }
    }
    return true;
}

} // namespace Lumira
