// Doubles of the plug-ins the on-screen-display plug-in stands on: a DDC
// plug-in that answers from a table of monitor controls per display and logs
// every read and write, a WMI-controlled panel, the computer's volume, the
// gamma emulation of a display without DDC/CI, and a plug-in that is only
// there and ready (the display service, 13). Each keeps
// its state in public fields under one lock, so workers may use it while the
// test reads it.
#pragma once

#include "Vistrel/core/features/IGdi.h"
#include "Vistrel/core/features/IMasterVolume.h"
#include "Vistrel/core/features/IWmiBrightness.h"
#include "Vistrel/core/plugins/PlugInBase.h"
#include "Vistrel/core/product/IProduct.h"
#include "Vistrel/core/tests/DdcStub.h"
#include "Vistrel/core/events/VcpEventArgs.h"

#include <algorithm>
#include <map>
#include <mutex>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

namespace Lumira::Testing {

// One control of a monitor. The range is only reported to readers: writes are stored without being
// checked against it or against the listed values.
struct MonitorCode {
    MonitorCode() = default;
    // Range first, then the value: MonitorCode(0, 100, 40) is a continuous code at 40, and a
    // fourth argument such as {1, 3} turns it into one with listed values.
    MonitorCode(std::int32_t low, std::int32_t high, std::int32_t value, std::vector<std::int32_t> listed = {})
        : minimum(low), maximum(high), current(value), values(std::move(listed))
    {
    }

    std::int32_t minimum = 0;
    std::int32_t maximum = 100;
    std::int32_t current = 0;
    // The values the capabilities list; empty for a continuous code.
    std::vector<std::int32_t> values;
};

// (display, code, value); reads log the value 0.
using DdcCall = std::tuple<std::uint32_t, std::int32_t, std::int32_t>;

// SetCode fills the table, the DDC calls read and change it, and the logs tell the test what was
// asked. Calls are answered on the caller's thread. A write raises no event; a test that wants one
// calls Announce.
class MonitorTableDdc : public DdcStub {
public:
    explicit MonitorTableDdc(IProduct* owner, bool ready = true) : DdcStub(owner), ready_(ready) {}
    using PlugInBase::ChangeState;
    // With `ready` false, starting the plug-in leaves its state as it is, so a test can look at
    // the time before BecomeReady.
    std::int32_t SetReady() override { return ready_ ? PlugInBase::SetReady() : GetState(); }
    // Announced, as the DDC plug-in does when it becomes ready.
    void BecomeReady() { ChangeState(Ready); }

    void SetCode(std::uint32_t display, std::int32_t code, MonitorCode control)
    {
        std::lock_guard lock(mutex);
        // Replaces range, value and listed values together; from here on the code counts as
        // supported on that display.
        monitors[display][code] = std::move(control);
    }
    void SetModel(std::uint32_t display, std::string model)
    {
        std::lock_guard lock(mutex);
        models[display] = std::move(model);
    }
    std::vector<DdcCall> Writes()
    {
        // A copy made under the lock, so the test can go through it while workers keep writing.
        std::lock_guard lock(mutex);
        return writes;
    }
    std::vector<DdcCall> Reads()
    {
        std::lock_guard lock(mutex);
        return reads;
    }
    std::int32_t Current(std::uint32_t display, std::int32_t code)
    {
        std::lock_guard lock(mutex);
        // A code that was not set is added with the default range and the value 0, and is found by
        // later calls.
        return monitors[display][code].current;
    }
    // Raises the DDC plug-in's "vcp%d" event of the display's current value.
    void Announce(std::uint32_t display, std::int32_t code)
    {
        MonitorCode control;
        {
            std::lock_guard lock(mutex);
            // Copied so that the lock is released before the event is raised: a handler that reads
            // the value back on this thread would otherwise block on it.
            control = monitors[display][code];
        }
        const VcpEventArgs event(display, code, control.current, control.maximum, control.minimum);
        GetOwner()->RaiseData(PluginIds::Ddc, &event);
    }

    bool SetVCP(std::uint32_t display, std::int32_t code, std::int32_t value, Token*) override
    {
        std::lock_guard lock(mutex);
        // Logged before the lookup, so a write to an unknown display or code shows in the log
        // although it returns false.
        writes.emplace_back(display, code, value);
        auto* control = Find(display, code);
        if (control != nullptr) {
            control->current = value;
        }
        return control != nullptr;
    }
    bool SetVCPAndWait(std::uint32_t display, std::int32_t code, std::int32_t value) override
    {
        // Nothing to wait for, as SetVCP stores the value at once. SetVCP also takes the lock, so
        // it must not be held here.
        return SetVCP(display, code, value, nullptr);
    }
    bool GetVCP(std::uint32_t display, std::int32_t code, std::int32_t& minimum, std::int32_t& maximum,
                std::int32_t& current) override
    {
        std::lock_guard lock(mutex);
        // Logged even if the code turns out to be unknown, so the log shows attempts and not just
        // answered reads.
        reads.emplace_back(display, code, 0);
        return Answer(display, code, minimum, maximum, current);
    }
    // A posted read: logged as a read, answered from the table at once.
    bool ReadVCP(std::uint32_t display, std::int32_t code, std::int32_t& minimum, std::int32_t& maximum,
                 std::int32_t& current, Token*) override
    {
        return GetVCP(display, code, minimum, maximum, current);
    }
    bool GetCachedVCP(std::uint32_t display, std::int32_t code, std::int32_t& minimum, std::int32_t& maximum,
                      std::int32_t& current) override
    {
        std::lock_guard lock(mutex);
        // The same answer as GetVCP but without a log entry, which lets a test tell cached reads
        // from reads of the monitor.
        return Answer(display, code, minimum, maximum, current);
    }
    bool GetSupportedValues(std::uint32_t display, std::int32_t code, std::vector<std::int32_t>* values) override
    {
        std::lock_guard lock(mutex);
        const auto* control = Find(display, code);
        // A null `values` asks only whether the code exists. A continuous code returns true with
        // an empty list.
        if (control != nullptr && values != nullptr) {
            *values = control->values;
        }
        return control != nullptr;
    }
    bool IsValueSupported(std::uint32_t display, std::int32_t code, std::int32_t value) override
    {
        std::lock_guard lock(mutex);
        const auto* control = Find(display, code);
        // Looks at the listed values alone, so for a continuous code no value is supported, not
        // even one within its range.
        return control != nullptr && std::find(control->values.begin(), control->values.end(), value) !=
                                         control->values.end();
    }
    bool SyncVCPsEx(std::uint32_t display, const std::vector<std::int32_t>& codes, PostKind) override
    {
        std::lock_guard lock(mutex);
        // Only the request is recorded: no read is logged, no value changes, and an unknown
        // display is accepted too.
        synced.emplace_back(display, codes);
        return true;
    }
    bool GetModel(std::uint32_t display, std::string& model) override
    {
        std::lock_guard lock(mutex);
        const auto found = models.find(display);
        if (found == models.end()) {
            return false;
        }
        model = found->second;
        return true;
    }

    std::mutex mutex;
    std::map<std::uint32_t, std::map<std::int32_t, MonitorCode>> monitors;
    std::map<std::uint32_t, std::string> models;
    std::vector<DdcCall> writes;
    std::vector<DdcCall> reads;
    std::vector<std::pair<std::uint32_t, std::vector<std::int32_t>>> synced;

private:
    // The caller must hold `mutex`, and keep it while using the pointer, which leads into the
    // table. Unlike operator[] the lookup adds nothing, so unknown codes stay unknown.
    MonitorCode* Find(std::uint32_t display, std::int32_t code)
    {
        const auto monitor = monitors.find(display);
        if (monitor == monitors.end()) {
            return nullptr;
        }
        const auto control = monitor->second.find(code);
        return control == monitor->second.end() ? nullptr : &control->second;
    }
    // Needs `mutex` held by the caller. For an unknown code the three outputs stay as they were.
    bool Answer(std::uint32_t display, std::int32_t code, std::int32_t& minimum, std::int32_t& maximum,
                std::int32_t& current)
    {
        const auto* control = Find(display, code);
        if (control == nullptr) {
            return false;
        }
        minimum = control->minimum;
        maximum = control->maximum;
        current = control->current;
        return true;
    }

    bool ready_;
};

// The test sets `supported` and `levels`, and the code under test moves `level`. SetBrightness
// checks neither of the first two and raises no event.
class WmiPanelDouble : public PlugInBase, public IWmiBrightness {
public:
    explicit WmiPanelDouble(IProduct* owner) : PlugInBase(owner, PluginIds::WmiBrightness) {}

    bool SetBrightness(std::int32_t value) override
    {
        std::lock_guard lock(mutex);
        // Each value is kept in order, repeated ones too, so a test can count the writes and not
        // just see the last level.
        set.push_back(value);
        level = value;
        return true;
    }
    std::int32_t GetBrightness() override
    {
        std::lock_guard lock(mutex);
        return level;
    }
    bool IsSupported() override
    {
        std::lock_guard lock(mutex);
        return supported;
    }
    std::int32_t GetLevels(std::vector<std::int32_t>& out) override
    {
        std::lock_guard lock(mutex);
        // Appends to what `out` already holds, while the result counts only the panel's own
        // levels: with two values in `out` and three levels, `out` ends with five and 3 is
        // returned.
        out.insert(out.end(), levels.begin(), levels.end());
        return static_cast<std::int32_t>(levels.size());
    }
    std::string GetInstanceName() override { return {}; }
    // Levels and percentages are the same number here, 40 being 40 both ways, whatever `levels`
    // holds.
    std::int32_t LevelToPercent(std::int32_t value) override { return value; }
    std::int32_t PercentToLevel(std::int32_t percent) override { return percent; }
    // The plug-in's change event.
    void Announce()
    {
        // Raised without the lock, so a handler may call GetBrightness from within the event.
        const DataEventArgs changed("wmibrightness");
        GetOwner()->RaiseData(PluginIds::WmiBrightness, &changed);
    }

    std::mutex mutex;
    bool supported = false;
    std::vector<std::int32_t> levels;
    std::int32_t level = 0;
    std::vector<std::int32_t> set;
};

// Volume and mute are independent: setting one leaves the other alone. Neither setter raises an
// event, so a test has to announce a change itself.
class VolumeDouble : public PlugInBase, public IMasterVolume {
public:
    explicit VolumeDouble(IProduct* owner) : PlugInBase(owner, PluginIds::Volume) {}

    bool SetMasterVolume(std::int32_t value) override
    {
        std::lock_guard lock(mutex);
        // Stored as given, without limiting it to a range, so a test sees the exact value the
        // caller passed.
        volume = value;
        return true;
    }
    std::int32_t GetMasterVolume() override
    {
        std::lock_guard lock(mutex);
        return volume;
    }
    bool SetMute(bool on) override
    {
        std::lock_guard lock(mutex);
        muted = on;
        return true;
    }
    std::int32_t GetMute() override
    {
        std::lock_guard lock(mutex);
        return muted ? 1 : 0;
    }
    // "volume.volume" or "volume.mute", as the volume plug-in names its changes.
    void Announce(const std::string& name)
    {
        const DataEventArgs changed(name);
        GetOwner()->RaiseData(PluginIds::Volume, &changed);
    }

    std::mutex mutex;
    std::int32_t volume = 30;
    bool muted = false;
};

// The GDI gamma plug-in emulating the codes of `emulated` on every display;
// writes are logged as (display, code, value), resets by display.
class GammaEmulationDouble : public PlugInBase, public IGdi {
public:
    // `emulated` starts empty, so reads and writes of a code fail until the test adds it there.
    explicit GammaEmulationDouble(IProduct* owner) : PlugInBase(owner, PluginIds::GdiGamma) {}

    void Reset(std::uint32_t display) override
    {
        std::lock_guard lock(mutex);
        // Only logged; the values in `emulated` stay as they are.
        resets.push_back(display);
    }
    bool GetVcp(std::uint32_t, std::int32_t code, std::int32_t& minimum, std::int32_t& maximum,
                std::int32_t& value) override
    {
        std::lock_guard lock(mutex);
        // The display is not part of the key: one value per code serves all displays, always with
        // the range 0 to 100.
        const auto found = emulated.find(code);
        if (found == emulated.end()) {
            return false;
        }
        minimum = 0;
        maximum = 100;
        value = found->second;
        return true;
    }
    bool SetVcp(std::uint32_t display, std::int32_t code, std::int32_t value) override
    {
        std::lock_guard lock(mutex);
        // Logged ahead of the lookup, so refused writes appear in the log as well.
        writes.emplace_back(display, code, value);
        const auto found = emulated.find(code);
        if (found == emulated.end()) {
            return false;
        }
        // Seen by later reads on other displays too: writing 70 to a code on one display makes it
        // 70 on the next.
        found->second = value;
        return true;
    }
    bool GetSupportedValues(std::uint32_t, std::int32_t code, std::vector<std::int32_t>&) override
    {
        std::lock_guard lock(mutex);
        // Answers only whether the code is emulated and adds nothing to the caller's list, as the
        // codes are continuous.
        return emulated.count(code) != 0;
    }
    bool SetRampTable(std::uint32_t, const std::uint16_t*, std::size_t) override { return false; }
    bool Reapply(std::uint32_t) override { return false; }

    std::mutex mutex;
    std::map<std::int32_t, std::int32_t> emulated;
    std::vector<DdcCall> writes;
    std::vector<std::uint32_t> resets;
};

// A plug-in that only exists and is ready at once.
class ReadyPlugin : public PlugInBase {
public:
    // The id comes from the caller, so one class can stand in for different plug-ins that others
    // merely wait for.
    ReadyPlugin(IProduct* owner, PluginID id) : PlugInBase(owner, id) {}
};

} // namespace Lumira::Testing
