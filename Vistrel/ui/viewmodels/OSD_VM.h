// The on-screen-display view model ("osd", also "ddc"): monitor controls by
// code ("vcp<N>", "cap<N>"), the product display's calibration, the DDC
// plug-in's night schedule and the monitor's events back to the page.
//
// Routing: the all-in-one panel's codes go through the on-screen-display
// plug-in, every other monitor's through the DDC plug-in (volume and mute on
// a few platforms through the former too). Writes are never confirmed; the
// page learns values from the events that follow them.
//
// Input: a code or value is read as the C library converts it, so a text
// without a number is 0 and digits past the 32-bit range are its nearest
// limit. Codes outside 0..255 (but the pseudo control 999) and values
// outside 0..65535 are refused, never cut to fit, as is a comma list with a
// piece that holds no number or one past the 32-bit range. A plug-in part
// the product lacks answers false, or "supported" 0.
//
// Threads: page calls on the page's thread, events on the plug-ins'
// threads; the selected display and the brightness write tick are atomics.
#pragma once

#include "Vistrel/core/detection/MonitorType.h"
#include "Vistrel/ui/JsonHelper.h"
#include "Vistrel/ui/ViewModelBase.h"

#include <atomic>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace Lumira {

class IDdc;
class IDisplay;
class INightModeSchedule;
class IOsd;
class IPlugin;
class IProduct;
class VcpEventArgs;
struct DisplayProbe;

class OSD_VM : public ViewModelBase {
public:
    // Brightness events this soon after our own panel write are its echo.
    static constexpr std::uint32_t BrightnessEchoMs = 500;
    static constexpr const char* HdmiWarningCookie = "hide_hdmi_warning";
    static constexpr const char* FirstRunValue = "Intel3dlFirstRunHack";

    OSD_VM(HtmlPresenter* presenter, IProduct* product);
    ~OSD_VM() override;

    bool GetData(std::string_view key, std::string& out) override;
    bool SetData(std::string_view key, std::string_view value) override;
    bool Call(std::string_view command, std::string_view argument, std::string& out) override;

    void OnDataEvent(std::uint32_t source, const DataEventArgs* args) override;
    void OnPluginState(std::uint32_t source, std::int32_t state) override;

    // 0: the plug-ins' own default display.
    std::uint32_t SelectedDisplay() const { return selectedDisplay_.load(); }

private:
    DisplayProbe Probe() const;
    std::uint32_t ControlDisplay() const;
    std::uint32_t Resolved(std::uint32_t display) const;
    std::uint32_t DisplayNumber(std::uint32_t display) const;
    bool IsAllInOneAt(std::uint32_t display) const;
    bool UsesOsdPath(std::uint32_t display, std::int32_t code) const;
    bool DdcReady() const;
    INightModeSchedule* Night() const;

    // Allowed values through the plug-in that serves the code; whether it serves it.
    bool SupportedValues(bool throughOsd, std::uint32_t display, std::int32_t code,
                         std::vector<std::int32_t>& values) const;
    std::string ReadControl(std::uint32_t display, std::int32_t code, bool throughOsd) const;
    // The display mode's values as the tray menu names them ("names", one per value; empty for one it does not offer).
    void AddModeNames(JsonHelper& json, std::uint32_t display, std::int32_t code,
                      const std::vector<std::int32_t>& values) const;
    std::string ReadValue(std::int32_t code) const;
    std::string ReadLutOnly() const;
    std::string ReadCapabilities(std::string_view key, std::int32_t code) const;
    std::string CalibratedJson(std::string_view name, MonitorType type, bool withType8) const;
    bool NightTimeJson(bool begin, std::string& out) const;
    // A value outside the list the display gives for the code is none it offers.
    bool Allows(bool throughOsd, std::uint32_t display, std::int32_t code, std::int32_t value) const;
    bool WriteValue(std::int32_t code, std::int32_t value);
    bool WriteControl(std::int32_t code, std::int32_t value);
    bool WriteLutOnly(std::int32_t value);
    bool SetNightTime(std::string_view argument, bool begin);

    // The keys and commands other than "vcp<N>" and "cap<N>", each served by
    // one member of a table.
    using Getter = bool (OSD_VM::*)(std::string& out) const;
    using Setter = bool (OSD_VM::*)(std::int32_t value);
    using Command = bool (OSD_VM::*)(std::string_view argument, std::string& out);
    bool CalibratedModeJson(std::string& out) const;
    bool CalibratedSystemJson(std::string& out) const;
    bool SupportedJson(std::string& out) const;
    bool NightModeJson(std::string& out) const;
    bool NightScheduleOnJson(std::string& out) const;
    bool NightBeginJson(std::string& out) const;
    bool NightEndJson(std::string& out) const;
    bool SetNightModeValue(std::int32_t value);
    bool EnableScheduleValue(std::int32_t value);
    bool GetInfo(std::string_view argument, std::string& out);
    bool SelectInternal(std::string_view argument, std::string& out);
    bool SelectControl(std::string_view argument, std::string& out);
    bool RequestRead(std::string_view codes, std::string& out);
    bool Reset(std::string_view argument, std::string& out);
    bool Set(std::string_view argument, std::string& out);
    bool SetNightBegin(std::string_view argument, std::string& out);
    bool SetNightEnd(std::string_view argument, std::string& out);
    bool SetNightModeCommand(std::string_view argument, std::string& out);
    bool EnableNightModeCommand(std::string_view argument, std::string& out);
    bool IsLblSupported(std::string_view argument, std::string& out);
    bool IsQuaro(std::string_view argument, std::string& out);
    bool IsLaptop(std::string_view argument, std::string& out);
    bool IsReady(std::string_view argument, std::string& out);

    void ClearHdmiWarning();
    bool IsBrightnessEcho() const;
    void PublishVcp(const VcpEventArgs& event);
    void PublishValue(const std::string& name, std::int32_t value);

    IProduct* product_ = nullptr;
    IOsd* osd_ = nullptr;
    IDisplay* displays_ = nullptr;
    IDdc* ddc_ = nullptr;
    IPlugin* ddcPlugin_ = nullptr;
    std::atomic<std::uint32_t> selectedDisplay_{0};
    std::atomic<std::uint32_t> lastBrightnessWriteTick_{0};
};

} // namespace Lumira
