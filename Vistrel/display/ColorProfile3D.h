// A display's calibrated colour modes: per mode name a 17-point 3D table (from
// a ".3dl" text file), three channel ramps and a 3x3 matrix (from a ".cmv3"
// file), read from the calibration folder once its marker file is there.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace Lumira {

class ColorModeData {
public:
    virtual ~ColorModeData() = default;

    std::array<std::uint16_t, 256> red{};
    std::array<std::uint16_t, 256> green{};
    std::array<std::uint16_t, 256> blue{};
    std::array<std::uint8_t, 8> reserved{};
    std::array<float, 9> matrix{};
    const std::uint8_t* table = nullptr; // owned by the profile
    int tableSize = 0;
};

inline constexpr int kProfileGrid = 17;
inline constexpr int kProfileEntries = kProfileGrid * kProfileGrid * kProfileGrid; // 4913
inline constexpr int kProfileTableSize = kProfileEntries * 4;                   // 19652
inline constexpr std::size_t kModeFileSize = 1624;

struct ProfileSlot {
    std::u16string name;
    std::array<std::uint8_t, kProfileTableSize> table{};
};

// "Default", "Movie(DCI-P3)", "Photo(AdobeRGB)", "Web(sRGB)", "Native".
const std::array<std::u16string, 5>& ColorModeNames();

class ColorProfile3D {
public:
    explicit ColorProfile3D(std::u16string displayName);
    ~ColorProfile3D();
    ColorProfile3D(const ColorProfile3D&) = delete;
    ColorProfile3D& operator=(const ColorProfile3D&) = delete;

    // False only while the profile is not loaded.
    bool FindMode(const std::u16string& name, ColorModeData& out);
    bool Load();
    bool ReadTableFile(const std::string& path, ProfileSlot& slot, const std::u16string& name);
    // True when it inserted, false when it replaced.
    bool SetMode(const std::u16string& name, const ColorModeData& data);

    const std::u16string& DisplayName() const { return displayName_; }
    bool IsLoaded() const { return loaded_; }

private:
    std::u16string displayName_;
    std::mutex modesMutex_;
    std::map<std::u16string, ColorModeData> modes_;
    std::unique_ptr<std::array<ProfileSlot, 5>> slots_;
    bool loaded_ = false;
};

// "C:\ProgramData\Lumira\Glintel\2.0\NKVL\" on this machine.
std::string CalibrationFolder();
bool ReadModeFile(const std::string& path, ColorModeData& out);
bool IsCalibrationComplete();
bool ParseIntegers(const std::vector<std::string>& tokens, std::vector<int>& values);

} // namespace Lumira
