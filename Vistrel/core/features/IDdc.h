// The DDC plug-in (PluginIds::Ddc) as the rest of Vistrel reaches it: control-code
// reads and writes of every external monitor. Nothing here talks to a monitor
// on the caller's thread: jobs go to the plug-in's worker thread and answers
// come from its cache; a write is cached and announced ("vcp%d") at once.
// Guarded operations answer false unless the plug-in is ready and the display
// speaks DDC/CI; display 0 is the current display, and a list of displays
// comes back with its 0 entries replaced by that display's id.
// Error contract: an answer of true says the work was taken (its job is on
// the worker), never that the monitor did it; a job the worker did not take
// answers false, and a write that was not taken is neither cached nor announced.
#pragma once

#include "Vistrel/core/jobs/ILumiraJob.h"
#include "Vistrel/core/threads/ILumiraThread.h"
#include "Vistrel/core/threads/IWorkToken.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace Lumira {

class IDdc {
public:
    using Token = std::shared_ptr<IWorkToken>;

    // Not guarded: re-enumerates the monitors on the worker after the delay.
    [[nodiscard]] virtual bool Enumerate(Token* token, std::uint32_t delayMs) = 0;
    // An empty list restores the factory defaults (0x04 = 1); false when a code has no default value.
    [[nodiscard]] virtual bool RestoreDefaults(std::uint32_t display, const std::vector<std::int32_t>& codes) = 0;
    // Reads each code, then raises "ddc_sync" per answered read in order, from a thread of its own.
    [[nodiscard]] virtual bool SyncVCPsEx(std::uint32_t display, const std::vector<std::int32_t>& codes,
                                          PostKind postKind) = 0;
    [[nodiscard]] virtual bool SyncVCPs(std::uint32_t display, const std::vector<std::int32_t>& codes) = 0;
    // Whether the write job ran; the monitor's own answer is not consulted.
    [[nodiscard]] virtual bool SetVCPAndWait(std::uint32_t display, std::int32_t code, std::int32_t value) = 0;
    [[nodiscard]] virtual bool SetVCP(std::uint32_t display, std::int32_t code, std::int32_t value,
                                      Token* token = nullptr) = 0;
    // Reads and waits; true only when the monitor's value is cached.
    [[nodiscard]] virtual bool GetVCP(std::uint32_t display, std::int32_t code, std::int32_t& minimum,
                                      std::int32_t& maximum, std::int32_t& current) = 0;
    // Posts a read and answers the cached value (zeros when not cached) at once.
    [[nodiscard]] virtual bool ReadVCPEx(std::uint32_t display, std::int32_t code, std::int32_t& minimum,
                                         std::int32_t& maximum, std::int32_t& current, Token* token,
                                         PostKind postKind) = 0;
    [[nodiscard]] virtual bool ReadVCP(std::uint32_t display, std::int32_t code, std::int32_t& minimum,
                                       std::int32_t& maximum, std::int32_t& current, Token* token = nullptr) = 0;
    // Whether the monitor's capabilities list the code; `values` (may be null) gets its permitted values.
    [[nodiscard]] virtual bool GetSupportedValues(std::uint32_t display, std::int32_t code,
                                                  std::vector<std::int32_t>* values) = 0;
    [[nodiscard]] virtual bool IsValueSupported(std::uint32_t display, std::int32_t code, std::int32_t value) = 0;
    // The cached value; a listed code not read yet is read now (the answer is then the cache as it is).
    [[nodiscard]] virtual bool GetCachedVCP(std::uint32_t display, std::int32_t code, std::int32_t& minimum,
                                            std::int32_t& maximum, std::int32_t& current) = 0;
    [[nodiscard]] virtual bool PostJobEx(const std::shared_ptr<ILumiraJob>& job, Token* token,
                                         PostKind postKind) = 0;
    [[nodiscard]] virtual bool PostJob(const std::shared_ptr<ILumiraJob>& job, Token* token) = 0;
    [[nodiscard]] virtual bool IsOnDdcThread() = 0;
    [[nodiscard]] virtual bool Reserved() = 0;
    // The delta in the reference display's scale, applied to each display's own range.
    [[nodiscard]] virtual bool AdjustVCPScaled(std::int32_t code, std::uint32_t reference, std::int32_t delta,
                                               std::vector<std::uint32_t>& displays) = 0;
    [[nodiscard]] virtual bool AdjustVCP(std::int32_t code, std::int32_t delta,
                                         std::vector<std::uint32_t>& displays) = 0;
    [[nodiscard]] virtual bool SetVCPOnDisplays(std::int32_t code, std::int32_t value,
                                                std::vector<std::uint32_t>& displays) = 0;
    [[nodiscard]] virtual bool ReadVCPOnDisplays(std::int32_t code, std::vector<std::uint32_t>& displays) = 0;
    [[nodiscard]] virtual bool RestoreDefaultsOnDisplays(std::int32_t code, std::vector<std::uint32_t>& displays) = 0;
    virtual void SnapshotVCP(std::int32_t code) = 0;
    virtual void ClearSnapshot() = 0;
    [[nodiscard]] virtual bool AdjustVCPScaledAlias(std::int32_t code, std::uint32_t reference, std::int32_t delta,
                                                    std::vector<std::uint32_t>& displays) = 0;
    // Not guarded: the driver serving the display.
    [[nodiscard]] virtual bool GetDriverName(std::uint32_t display, std::string& name) = 0;
    // The model text of the monitor's capabilities.
    [[nodiscard]] virtual bool GetModel(std::uint32_t display, std::string& model) = 0;

protected:
    ~IDdc() = default;
};

} // namespace Lumira
