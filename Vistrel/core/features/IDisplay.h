// The displays plug-in (plug-in 3) as other parts of Vistrel reach it. A
// "display" argument is a display id (at least 0x10000), a number n below that
// (the n-th active display in id order) or 0 (the current display).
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

    // 0 gives the current display; an id with any of bits 16-31 set comes back
    // unchanged; n gives the n-th active display, or the current one when there
    // are fewer.
    virtual std::uint32_t ResolveDisplay(std::uint32_t display) = 0;
    // The record's model id (or "Plug & Play Display"), " (", serial (or "00000000"), ")".
    virtual std::string GetDisplayUid(const DisplayInfo& record, std::string& uid) = 0;
    virtual std::uint32_t GetCurrentDisplay() = 0;
    virtual bool GetDisplayInfo(std::uint32_t display, DisplayInfo& record) = 0;
    virtual bool GetDisplays(bool includeInactive, std::vector<DisplayInfo>& records) = 0;
    virtual bool GetActiveDisplays(std::vector<DisplayInfo>& records) = 0;
    // The first min(size, 128) bytes of the display's EDID; false without one.
    virtual bool GetEdid(std::uint32_t display, std::uint8_t* buffer, std::uint32_t size) = 0;
    // The id of the screen at that 1-based position (0 and 1 give the first); 0 past the end.
    virtual std::uint32_t GetScreenByNumber(std::uint32_t number) = 0;
    // One record per screen (the first active display of each source), in id order.
    virtual bool GetScreens(std::vector<DisplayInfo>& screens) = 0;
    // The display's preferred mode; false when it has no record, already shows
    // that size, or the last change was refused as a bad mode.
    virtual bool SetNativeResolution(std::uint32_t display) = 0;
    // Shows every screen's number for five seconds.
    virtual bool ShowIdentification() = 0;
    // Posts the job to the displays plug-in's own thread.
    virtual bool RunOnDisplayThread(const Delegate& job, std::shared_ptr<IWorkToken>* token) = 0;
};

} // namespace Lumira
