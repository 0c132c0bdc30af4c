/*
 * Keeps a contrast and colour preset pair per view mode and moves the whole set to and from an XML
 * file. The setters and getters work on one map under one mutex. Write takes a snapshot, turns it
 * into text and replaces the file; Read parses the file completely before it takes the lock and
 * swaps the new map in. The text conversion is static and touches no shared state, so neither file
 * access nor parsing holds the lock.
 */
#include "Vistrel/plugins/osd/ModeSettings.h"

#include "Vistrel/core/product/IStorage.h"

#include "Platform/files/FileSystem.h"
#include "Platform/files/WindowsPath.h"

#include <pugixml.hpp>

#include <algorithm>
#include <cstdint>
#include <limits>
#include <sstream>

namespace Lumira {

namespace {

constexpr const char* EntryName = "mode_value";
constexpr const char* ModeName = "mode";
constexpr const char* ContrastName = "contrast";
// The file calls the colour preset "colortemp". Writer and reader share these constants, and
// changing one would make the values in existing files go unread.
constexpr const char* ColorPresetName = "colortemp";
constexpr const char* ValueName = "value";

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f'; }

// Leading blanks, a sign and decimal digits, as the C library reads a long
// of 32 bits: no digits give 0, too many the nearest limit.
std::int32_t ParseDecimal(const char* text)
{
    while (IsBlank(*text)) {
        ++text;
    }
    bool negative = false;
    if (*text == '+' || *text == '-') {
        negative = *text == '-';
        ++text;
    }
    // This is 2147483648, one above the largest 32-bit value, because the negative range reaches
    // one further.
    constexpr std::int64_t limit = static_cast<std::int64_t>(std::numeric_limits<std::int32_t>::max()) + 1;
    std::int64_t value = 0;
    for (; *text >= '0' && *text <= '9'; ++text) {
        value = value * 10 + (*text - '0');
        // Clamping after each digit keeps the next multiplication by ten well inside 64 bits,
        // however long the number is. "99999999999" ends as 2147483647 and "-99999999999" as
        // -2147483648.
        if (value > limit) {
            value = limit;
        }
    }
    if (negative) {
        return static_cast<std::int32_t>(-value);
    }
    return static_cast<std::int32_t>(std::min<std::int64_t>(value, std::numeric_limits<std::int32_t>::max()));
}

// The first child named `name` and its first "value" attribute.
std::optional<std::int32_t> ChildValue(pugi::xml_node entry, const char* name)
{
    // In pugixml a missing child is an empty node whose attributes are empty too, so one test
    // covers both a missing child and a missing attribute.
    const pugi::xml_attribute value = entry.child(name).attribute(ValueName);
    if (!value) {
        return std::nullopt;
    }
    return ParseDecimal(value.value());
}

void AppendChild(pugi::xml_node entry, const char* name, std::int32_t value)
{
    entry.append_child(name).append_attribute(ValueName).set_value(value);
}

} // namespace

bool ModeSettings::Store(std::int32_t mode, ModePair pair)
{
    std::lock_guard lock(mutex_);
    return map_.insert_or_assign(mode, pair).second;
}

ModePair ModeSettings::Get(std::int32_t mode) const
{
    std::lock_guard lock(mutex_);
    const auto found = map_.find(mode);
    // Looking up with find leaves the map unchanged, so asking for an unknown mode does not add an
    // entry that Write would then save.
    return found == map_.end() ? ModePair{} : found->second;
}

void ModeSettings::StoreContrast(std::int32_t mode, std::int32_t contrast)
{
    std::lock_guard lock(mutex_);
    // Indexing creates a missing entry with the defaults first: storing contrast 70 for a new mode
    // leaves {70, 1}.
    map_[mode].contrast = contrast;
}

void ModeSettings::StoreColorPreset(std::int32_t mode, std::int32_t colorPreset)
{
    std::lock_guard lock(mutex_);
    map_[mode].colorPreset = colorPreset;
}

void ModeSettings::Clear()
{
    std::lock_guard lock(mutex_);
    map_.clear();
}

ModeSettings::Map ModeSettings::Snapshot() const
{
    std::lock_guard lock(mutex_);
    // The copy is made before the lock is released, so the caller can walk through it while other
    // threads change the map.
    return map_;
}

std::string ModeSettings::ToXml(const Map& map)
{
    pugi::xml_document document;
    for (const auto& [mode, pair] : map) {
        // Entries are added directly to the document, which gives several top-level elements;
        // ParseXml walks them as siblings in the same way.
        pugi::xml_node entry = document.append_child(EntryName);
        AppendChild(entry, ModeName, mode);
        AppendChild(entry, ContrastName, pair.contrast);
        AppendChild(entry, ColorPresetName, pair.colorPreset);
    }
    std::ostringstream text;
    document.save(text, "\t", pugi::format_default, pugi::encoding_utf8);
    return text.str();
}

std::optional<ModeSettings::Map> ModeSettings::ParseXml(std::string_view bytes)
{
    pugi::xml_document document;
    // pugixml's load_buffer works on its own copy, so the caller's bytes are needed only during
    // this call.
    if (!document.load_buffer(bytes.data(), bytes.size())) {
        return std::nullopt;
    }
    Map map;
    for (pugi::xml_node entry = document.child(EntryName); entry; entry = entry.next_sibling(EntryName)) {
        const auto mode = ChildValue(entry, ModeName);
        if (!mode) {
            continue; // no mode number to keep it under
        }
        ModePair pair;
        // A missing child keeps the default, 50 here and 1 for the preset. A "value" without
        // digits is different: ParseDecimal makes it 0.
        pair.contrast = ChildValue(entry, ContrastName).value_or(pair.contrast);
        pair.colorPreset = ChildValue(entry, ColorPresetName).value_or(pair.colorPreset);
        // When a mode appears twice in the file, the later element wins.
        map.insert_or_assign(*mode, pair);
    }
    return map;
}

std::optional<std::string> ModeSettings::FilePath(IStorage* storage)
{
    std::string folder;
    if (storage == nullptr || !storage->GetDataFolder(DataFolderKind, folder)) {
        return std::nullopt;
    }
    return Platform::JoinWindowsPath(folder, FileName);
}

bool ModeSettings::Write(IStorage* storage) const
{
    const auto path = FilePath(storage);
    if (!path) {
        return false;
    }
    const auto mapped = Platform::MapWindowsPath(*path);
    return mapped && Platform::WriteFileAtomic(*mapped, ToXml(Snapshot()));
}

bool ModeSettings::Read(IStorage* storage)
{
    const auto path = FilePath(storage);
    // Each step runs only if the one before gave a result, so a missing folder, path, file or
    // valid document all end in the same false below.
    const auto mapped = path ? Platform::MapWindowsPath(*path) : std::nullopt;
    const auto bytes = mapped ? Platform::ReadWholeFile(*mapped) : std::nullopt;
    auto parsed = bytes ? ParseXml(*bytes) : std::nullopt;
    if (!parsed) {
        return false;
    }
    // The lock covers only the replacement, so readers see either the old map or the complete new
    // one. Modes that are not in the file are gone afterwards; nothing is merged.
    std::lock_guard lock(mutex_);
    map_ = std::move(*parsed);
    return true;
}

} // namespace Lumira
