// The names the pages show for displays and send back: "N - description(serial)"
// among several displays, the base name alone for one. Made on the stack
// around one use.
#pragma once

#include "Vistrel/core/containers/DisplayInfo.h"
#include "Vistrel/core/detection/TestSystemInfo.h"

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace Lumira {

class IDisplay;

class DisplayUtil {
public:
    // The clone number text ("1|2|...") is cut here.
    static constexpr std::size_t MaxNumberText = 49;
    using Filter = std::function<bool(const DisplayInfo&)>;

    explicit DisplayUtil(IDisplay* displays, Filter filter = {}) : displays_(displays), filter_(std::move(filter)) {}
    virtual ~DisplayUtil() = default;

    virtual void FillDisplayNames(std::vector<std::string>& names);
    // Empty when the display has no active record.
    virtual std::string GetDisplayName(std::uint32_t display);
    virtual std::string GetBaseName(const DisplayInfo& record);
    virtual bool GetDisplays(std::vector<DisplayInfo>& records);
    // 1-based among GetDisplays; 1 when absent.
    virtual std::uint32_t GetDisplayNumber(std::uint32_t display);

    std::string FormatDisplayName(const DisplayInfo& record);
    // 0 when no active display has this name.
    std::uint32_t FindDisplayByName(std::string_view name);

protected:
    IDisplay* displays_;
    Filter filter_;
};

// The all-in-one naming: the product's panel by its description alone, or
// "Laptop" without one on the maker's systems.
class DisplayUtil_Zentu : public DisplayUtil {
public:
    DisplayUtil_Zentu(IDisplay* displays, DisplayProbe probe) : DisplayUtil(displays), probe_(probe) {}

    std::string GetBaseName(const DisplayInfo& record) override;

private:
    DisplayProbe probe_;
};

} // namespace Lumira
