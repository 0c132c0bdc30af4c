// The displays plug-in's part for the Windows display configuration: primary
// display, clone or extended desktop, rotation, position, and the paths as
// records. Status results are those of SetDisplayConfig or QueryDisplayConfig
// (0 success); 1 means nothing was done, 3 that a display could not be placed.
#pragma once

#include <cstdint>
#include <vector>

namespace Lumira {

// One path of the configuration.
struct DisplayPathRecord {
    std::uint32_t size = 36;
    // In a list to apply, records with one source id share their source.
    std::uint32_t sourceId = 0;
    std::uint32_t displayId = 0;
    std::int32_t x = 0;
    std::int32_t y = 0;
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    // 1 none, 2 90 degrees, 3 180, 4 270.
    std::uint32_t rotation = 1;
    std::uint32_t scaling = 0;

    friend bool operator==(const DisplayPathRecord&, const DisplayPathRecord&) = default;
};

class IDisplayTopology {
public:
    static constexpr std::int32_t NothingDone = 1;
    static constexpr std::int32_t NotPlaced = 3;

    virtual std::int32_t SetPrimaryDisplay(std::uint32_t display) = 0;
    virtual std::int32_t SetCloneTopology() = 0;
    virtual std::int32_t SetExtendTopology() = 0;
    // Rotation 2, 3 or 4 as given, any other value as 1.
    virtual std::int32_t SetRotation(std::uint32_t display, std::uint32_t rotation) = 0;
    virtual std::int32_t GetRotation(std::uint32_t display, std::uint32_t& rotation) = 0;
    virtual std::int32_t SetPosition(std::uint32_t display, std::int32_t x, std::int32_t y) = 0;
    virtual std::int32_t RefreshTopology() = 0;
    virtual std::int32_t GetPathInfo(std::uint32_t display, DisplayPathRecord& record) = 0;
    virtual std::int32_t GetPathRecords(std::vector<DisplayPathRecord>& records) = 0;
    virtual std::int32_t ApplyPathRecords(const std::vector<DisplayPathRecord>& records) = 0;

protected:
    ~IDisplayTopology() = default;
};

} // namespace Lumira
