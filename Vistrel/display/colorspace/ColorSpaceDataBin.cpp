/*
 * Decodes a fixed-layout binary colour table into the names and records of the base class.
 * DataLoadThread reads the file into memory, ReadImage checks the panel id and builds the records,
 * and the loaded event is set last. The image is kept afterwards because GetNativeGamut decodes
 * the primaries from it on demand. Numbers are little-endian and are assembled byte by byte, since
 * fields such as the one at 58 are not aligned.
 */
#include "Vistrel/display/colorspace/ColorSpaceDataBin.h"

#include "Platform/core/Text.h"
#include "Platform/files/WindowsPath.h"
#include "Vistrel/display/colorspace/FindFileInFolderTree.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>
#include <fstream>

namespace {

// x and y of red, green, blue and white. The pairs start 12 bytes apart, so the four bytes after
// each pair, such as 66 to 69, are skipped.
constexpr std::size_t kPrimaryOffsets[8] = {58, 62, 70, 74, 82, 86, 94, 98};

// Each byte is widened before the shift, because a top byte of 0x80 or more shifted as a signed
// int would run into the sign bit. The bytes 00 00 80 3F give 0x3F800000, which GetNativeGamut
// turns into 1.0.
std::uint32_t Le32(const unsigned char* p)
{
    return static_cast<std::uint32_t>(p[0]) | static_cast<std::uint32_t>(p[1]) << 8 |
           static_cast<std::uint32_t>(p[2]) << 16 | static_cast<std::uint32_t>(p[3]) << 24;
}

double LeDouble(const unsigned char* p)
{
    return std::bit_cast<double>(static_cast<std::uint64_t>(Le32(p)) | static_cast<std::uint64_t>(Le32(p + 4)) << 32);
}

// A text field ends at its first NUL or, holding none, at the end of the field.
std::string FieldText(const unsigned char* field, std::size_t size)
{
    const char* text = reinterpret_cast<const char*>(field);
    return std::string(text, strnlen(text, size));
}

ColorSpaceEntry EntryRecord(const unsigned char* entry)
{
    ColorSpaceEntry record;
    // D0..D8 are stored column by column; the record holds the matrix row by row.
    constexpr int kRowOrder[9] = {0, 3, 6, 1, 4, 7, 2, 5, 8};
    for (int i = 0; i < 9; ++i) {
        // For i = 1 the order gives D3, read at 518 + 24 = 542, the top of the second stored
        // column.
        record.gamut[i] = static_cast<float>(LeDouble(entry + CColorSpaceDataBinQVZ2::kMatrixOffset + 8 * kRowOrder[i]));
    }
    for (std::size_t i = 0; i < ColorProfileValues::kFieldCount; ++i) {
        // Fields take four bytes in the file, but only the low 16 bits are kept.
        record.colorProfileValues.values[i] =
            static_cast<std::uint16_t>(Le32(entry + CColorSpaceDataBinQVZ2::kProfileOffset + 4 * i));
    }
    const unsigned char* ramps = entry + CColorSpaceDataBinQVZ2::kRampOffset;
    const std::array channels = {&record.red, &record.green, &record.blue};
    for (std::size_t c = 0; c < channels.size(); ++c) {
        for (std::size_t i = 0; i < ColorSpaceEntry::kRampSize; ++i) {
            // The channels follow one another as whole ramps, red, green, blue, with two bytes for
            // each step.
            const unsigned char* p = ramps + 2 * (c * ColorSpaceEntry::kRampSize + i);
            (*channels[c])[i] = static_cast<std::uint16_t>(p[0] | p[1] << 8);
        }
    }
    return record;
}

} // namespace

CColorSpaceDataBinQVZ2::CColorSpaceDataBinQVZ2(const ColorSpaceDisplay& display)
    : CColorDataObject(display.displayNumber, display.pnpId, "ct.dat")
{
}

bool CColorSpaceDataBinQVZ2::GetNativeGamut(NativeGamut& out)
{
    for (std::size_t i = 0; i < out.size(); ++i) {
        out[i] = std::bit_cast<float>(Le32(image_.data() + kPrimaryOffsets[i]));
    }
    return true;
}

DWORD CColorSpaceDataBinQVZ2::DataLoadThread()
{
    // Always the program folder itself, wherever the choice of source found a file.
    const std::string path = (ColorSpaceProgramFolder() + "ct.dat").substr(0, 260);
    const auto mapped = Platform::MapWindowsPath(path);
    std::ifstream in;
    if (mapped) {
        in.open(*mapped, std::ios::binary);
    }
    if (!in) {
        // The flag first: the owner reads it as soon as the event is set.
        valid_ = false;
        SetLoadedEvent();
        return FALSE;
    }
    // A longer file is read no further than the image holds.
    std::string file(kFileSize, '\0');
    in.read(file.data(), static_cast<std::streamsize>(file.size()));
    // A short file makes the read fail, yet gcount still tells how many bytes arrived, and those
    // are used.
    file.resize(static_cast<std::size_t>(in.gcount()));
    const bool matched = ReadImage(file);
    SetLoadedEvent();
    return matched ? TRUE : FALSE;
}

bool CColorSpaceDataBinQVZ2::ReadImage(std::string_view file)
{
    // Clearing first makes whatever a short file lacks read as zero: its missing entries get empty
    // names and zero matrices, and there are still 31 of them.
    std::fill(image_.begin(), image_.end(), 0);
    std::memcpy(image_.data(), file.data(), std::min(file.size(), kFileSize));
    panelId_ = FieldText(image_.data(), kPanelIdSize);
    // On a mismatch the names and records are left as they were, but panelId_ already holds the
    // file's id.
    if (Platform::ToLowerAscii(panelId_) != Platform::ToLowerAscii(displayPnpId_)) {
        panelMatched_ = false;
        valid_ = false;
        return false;
    }
    panelMatched_ = true;
    valid_ = true;
    gamutNames_.clear();
    gammaRampNames_.clear();
    colorProfileNames_.clear();
    std::vector<std::string> names;
    for (std::size_t i = 0; i < kEntryCount; ++i) {
        // The last entry starts at 106 + 30 * 2282 = 68566 and ends at 70848, exactly the size of
        // the image.
        names.push_back(FieldText(image_.data() + kFirstEntry + kEntrySize * i, kNameSize));
    }
    for (const auto& name : names) {
        gamutNames_.push_back("Matrix_" + name);
        gammaRampNames_.push_back("GammaRamp_" + name);
        colorProfileNames_.push_back("ColorProfileData_" + name);
    }
    gamutRecords_.clear();
    colorProfileRecords_.clear();
    for (std::size_t i = 0; i < kEntryCount; ++i) {
        gamutRecords_.push_back(EntryRecord(image_.data() + kFirstEntry + kEntrySize * i));
    }
    for (std::size_t i = 0; i < kEntryCount; ++i) {
        // When two entries share a name, the first one keeps the key, while gamutRecords_ holds
        // both.
        colorProfileRecords_.emplace("ColorProfileData_" + names[i], gamutRecords_[i]);
    }
    // The ramps therefore use the ColorProfileData_ keys as well, not the GammaRamp_ names listed
    // above.
    gammaRampRecords_ = colorProfileRecords_;
    return true;
}
