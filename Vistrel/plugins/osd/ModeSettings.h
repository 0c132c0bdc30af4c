// The contrast (code 18) and colour preset (code 20) the calibrated panel
// keeps per view mode: a locked map in memory and its copy in
// "VistrelModeSettings.xml" in the application's data folder (kind 1).
//
// The file has no single root: one "mode_value" element per mode, in
// ascending mode order, each with "mode", "contrast" and "colortemp"
// children carrying a "value" attribute. A file that does not parse, or is
// missing, leaves the map as it was; an element without a mode number is
// skipped. The file is replaced whole (temporary file, then rename) from a
// copy taken under the lock, so a failed write leaves the old file and never
// holds up readers of the map.
#pragma once

#include <cstdint>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

namespace Lumira {

class IStorage;

struct ModePair {
    std::int32_t contrast = 50;
    std::int32_t colorPreset = 1;
    bool operator==(const ModePair&) const = default;
};

class ModeSettings {
public:
    using Map = std::map<std::int32_t, ModePair>;

    static constexpr std::string_view FileName = "VistrelModeSettings.xml";
    static constexpr std::int32_t DataFolderKind = 1;

    // True when the mode was new, false when its pair was replaced.
    bool Store(std::int32_t mode, ModePair pair);
    // The mode's pair, {50, 1} when it has none.
    ModePair Get(std::int32_t mode) const;
    // Replace one half of the mode's pair (the other from its entry, or the default).
    void StoreContrast(std::int32_t mode, std::int32_t contrast);
    void StoreColorPreset(std::int32_t mode, std::int32_t colorPreset);
    void Clear();
    Map Snapshot() const;

    // False when the folder or file cannot be written; the map keeps its values.
    bool Write(IStorage* storage) const;
    // False, and the map unchanged, when there is no file or it does not parse.
    bool Read(IStorage* storage);

    // The file's text for a map, and the map a file's bytes hold (none when
    // they do not parse).
    static std::string ToXml(const Map& map);
    static std::optional<Map> ParseXml(std::string_view bytes);

private:
    static std::optional<std::string> FilePath(IStorage* storage);

    mutable std::mutex mutex_;
    Map map_;
};

} // namespace Lumira
