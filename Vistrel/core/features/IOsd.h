// What the rest of Vistrel asks of the on-screen-display plug-in
// (PluginIds::Osd): reads, writes and value lists of a monitor's control
// codes, routed to the monitor, the panel's brightness, the computer's
// volume, the view modes or the gamma emulation. Display 0 is the product
// display. Every operation answers false (or does nothing) until the
// plug-in is ready; nothing throws across it.
#pragma once

#include "Vistrel/core/jobs/ILumiraJob.h"
#include "Vistrel/core/threads/ILumiraThread.h"
#include "Vistrel/core/threads/IWorkToken.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace Lumira {

class IOsd {
public:
    virtual ~IOsd() = default;

    // Sets view mode 0 where the monitor has none of its own, then the monitor's own reset.
    virtual bool RestoreFactoryDefaults(std::uint32_t display) = 0;
    // Re-reads the codes the monitor lists (volume and mute are the computer's, never read).
    virtual bool RefreshValues(std::uint32_t display, const std::vector<std::uint8_t>& codes,
                               PostKind postKind) = 0;
    // Only while ready: re-reads the code from the monitor.
    virtual bool RefreshValue(std::uint32_t display, std::uint8_t code) = 0;
    // 0x62 and 0x8D answer true with no list.
    virtual bool GetSupportedValues(std::uint32_t display, std::uint8_t code, std::vector<std::uint16_t>& values) = 0;
    // The plug-in's known value; for 0xDC its own display-mode state. True when
    // known, except brightness (0x10): filled from the brightness control, answered false.
    virtual bool GetValue(std::uint32_t display, std::uint8_t code, std::uint16_t& minimum, std::uint16_t& maximum,
                          std::uint16_t& current) = 0;
    // Reads the code from the monitor first, then answers as GetValue.
    virtual bool QueryValue(std::uint32_t display, std::uint8_t code, std::uint16_t& minimum, std::uint16_t& maximum,
                            std::uint16_t& current) = 0;
    // Queues the write; the caller does not wait for it.
    virtual bool SetValueAsync(std::uint32_t display, std::uint8_t code, std::uint16_t value) = 0;
    // Queues the write and waits for it; true when it was taken and ran.
    virtual bool SetValue(std::uint32_t display, std::uint8_t code, std::uint16_t value) = 0;
    virtual bool SwitchToComputerInput(std::uint32_t display) = 0;
    virtual bool SwitchToExternalInput(std::uint32_t display) = 0;
    // Runs the job on the plug-in's worker (at once when already there).
    virtual bool PostJob(const std::shared_ptr<ILumiraJob>& job, std::shared_ptr<IWorkToken>* token) = 0;
    // Writes 0xDC, reads it back and raises "vcp220" when the plug-in allows it now.
    virtual void ApplyViewMode(std::uint32_t display, std::uint16_t mode) = 0;
    // GetValue for the display service's requests.
    virtual bool GetValueForService(std::uint32_t display, std::uint8_t code, std::uint16_t& minimum,
                                    std::uint16_t& maximum, std::uint16_t& current) = 0;
};

} // namespace Lumira
