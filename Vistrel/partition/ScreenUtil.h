// The name a user sees for a screen in the layout menu and the pages' screen
// lists: the display's description and serial number, with the screen's
// number in front when the desktop has several screens. Made on the stack
// around one use.
#pragma once

#include "Vistrel/core/containers/DisplayInfo.h"

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace Lumira {

class IDisplay;

class ScreenUtil {
public:
    // Names are cut to what a 300-unit wide buffer holds.
    static constexpr std::size_t MaxNameUnits = 299;
    static constexpr const char* GenericName = "Generic Display";

    explicit ScreenUtil(IDisplay* displays) : displays_(displays) {}
    virtual ~ScreenUtil() = default;

    // The display's label when its record is read and it is attached to the
    // desktop; otherwise `name` is emptied.
    void GetScreenName(std::uint32_t display, std::string& name);
    // The label of every screen of the displays plug-in, in its order.
    void FillScreenNames(std::vector<std::string>& names);
    // The first active screen with exactly this label; 0 for none.
    std::uint32_t FindScreenByName(std::string_view name);
    // "N - name" when the displays plug-in lists two or more screens, else the name alone.
    virtual std::string GetScreenLabel(const DisplayInfo& record);
    // "description(serial)", the description alone without a serial, or "Generic Display".
    virtual std::string GetDisplayName(const DisplayInfo& record);

protected:
    // Cuts a name at the buffer's limit without splitting a character.
    static std::string Limited(const std::string& name);

    IDisplay* displays_;
};

} // namespace Lumira
