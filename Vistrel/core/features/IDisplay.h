// The displays plug-in (PluginIds::Displays) as other parts of Vistrel reach it. A
// "display" argument is a display id (at least 0x10000), a number n below that
// (the n-th active display in id order) or 0 (the current display). Records
// and lists handed out are copies, lists in id order.
#pragma once

#include "Vistrel/core/containers/DisplayInfo.h"
#include "Vistrel/core/jobs/Delegate.h"
#include "Vistrel/core/threads/IWorkToken.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace Lumira {

class IDisplay {
public:
    virtual ~IDisplay() = default;

    // The resolved id when it is below 0x10000, else its 1-based place among
    // the active displays; 1 when it is not among them.
    virtual std::uint32_t GetDisplayNumber(std::uint32_t display) = 0;
    // 0 gives the current display; an id with any of bits 16-31 set comes back
    // unchanged; n gives the n-th active display, or the current one when there
    // are fewer.
    virtual std::uint32_t ResolveDisplay(std::uint32_t display) = 0;
    // The 1-based place of the display's screen among GetScreens; 1 when absent.
    virtual std::uint32_t GetScreenNumber(std::uint32_t display) = 0;
    // The id of the screen at that 1-based position (0 and 1 give the first); 0 past the end.
    virtual std::uint32_t GetScreenByNumber(std::uint32_t number) = 0;
    // The first display whose uid text is exactly `uid`; 0 for none or an empty text.
    virtual std::uint32_t FindDisplayByUid(const std::string& uid, bool includeInactive) = 0;
    // The first active display with both texts, else the first inactive one; 0 for none.
    virtual std::uint32_t FindDisplayByModelAndSerial(const std::string& modelId, const std::string& serial,
                                                      bool includeInactive) = 0;
    // The record's model id (or "Plug & Play Display"), " (", serial (or "00000000"), ")".
    virtual std::string GetDisplayUid(const DisplayInfo& record, std::string& uid) = 0;
    // Chooses the lowest id first when none is current yet.
    virtual std::uint32_t GetCurrentDisplay() = 0;
    // A display of the map becomes current: its screen too, "control_display_uid"
    // is written and "control_disp_changed" raised, when that changed anything.
    // Returns the current display.
    virtual std::uint32_t SetCurrentDisplay(std::uint32_t display) = 0;
    virtual bool GetDisplayInfo(std::uint32_t display, DisplayInfo& record) = 0;
    virtual bool GetDisplays(bool includeInactive, std::vector<DisplayInfo>& records) = 0;
    virtual bool GetActiveDisplays(std::vector<DisplayInfo>& records) = 0;
    // The first min(size, 128) bytes of the display's EDID into a buffer of at
    // least that many; false without an EDID, true without copying for size 0.
    virtual bool GetEdid(std::uint32_t display, std::uint8_t* buffer, std::uint32_t size) = 0;
    // The first active display with exactly these 128 bytes; 0 for any other size.
    virtual std::uint32_t FindDisplayByEdid(const std::uint8_t* edid, std::uint32_t size) = 0;
    // An active display's screen becomes current (and its display, when that is
    // another); "control_screen_changed" follows. Returns the current screen.
    virtual std::uint32_t SetCurrentScreen(std::uint32_t display) = 0;
    virtual std::uint32_t GetCurrentScreen() = 0;
    // The screen record at that 1-based position; false for 0 or past the end.
    virtual bool GetScreenInfoByNumber(std::uint32_t number, DisplayInfo& record) = 0;
    // One record per screen (the first active display of each source), in id order.
    virtual bool GetScreens(std::vector<DisplayInfo>& screens) = 0;
    // The display's preferred mode; false when it has no record, already shows
    // that size, or the last change was refused as a bad mode.
    virtual bool SetNativeResolution(std::uint32_t display) = 0;
    // Shows every screen's number for five seconds.
    virtual bool ShowIdentification() = 0;
    // Enumerates again and raises "ConfigChanged" or "SettingChanged". True.
    virtual bool RefreshAndReport() = 0;
    // A re-enumeration on the plug-in's thread after 500 ms; requests meanwhile collapse.
    virtual void RequestReEnumeration() = 0;
    // Posts the job to the displays plug-in's own thread.
    virtual bool RunOnDisplayThread(const Delegate& job, std::shared_ptr<IWorkToken>* token) = 0;
    // Every record, active or not; false when there is none.
    virtual bool GetAllDisplays(std::vector<DisplayInfo>& records) = 0;
    // Sets the record's user data (id used as given) until the next enumeration. True.
    virtual bool SetDisplayUserData(std::uint32_t displayId, std::uint64_t value) = 0;
    // The output technology of the display's screen record; false when it is no screen.
    virtual bool GetOutputTechnology(std::uint32_t display, std::int32_t& technology) = 0;
};

// A display argument through the displays plug-in (ResolveDisplay); without
// one the value stays as it is.
inline std::uint32_t ResolveDisplayThrough(IDisplay* displays, std::uint32_t display)
{
    return displays != nullptr ? displays->ResolveDisplay(display) : display;
}

} // namespace Lumira
