// The display settings page's view model ("display"): names, identity,
// modes, rotation and hot keys of the control display, and the changes of
// them, all through the displays plug-in; its data events become page updates.
#pragma once

#include "Vistrel/core/containers/DisplayInfo.h"
#include "Vistrel/core/containers/DisplaySetting.h"
#include "Vistrel/core/events/IDataEvent.h"
#include "Vistrel/ui/ViewModelBase.h"

#include "Platform/display/DisplaySettings.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace Lumira {

class DisplayUtil;
class IDisplay;
class IDisplaySettings;
class IDisplayTopology;
class IProduct;
class ScreenUtil;

class Display_VM : public ViewModelBase {
public:
    Display_VM(HtmlPresenter* presenter, IProduct* product);
    // Ends the registrations before the listener part is gone.
    ~Display_VM() override;

    bool GetData(std::string_view key, std::string& out) override;
    bool SetData(std::string_view key, std::string_view value) override;
    bool Call(std::string_view command, std::string_view argument, std::string& out) override;
    void OnDataEvent(std::uint32_t sourceId, const DataEventArgs* args) override;

protected:
    std::string DisplayNamesJson(DisplayUtil& util);
    std::string ScreenNamesJson(ScreenUtil& util);
    void PushConfigChanged(DisplayUtil& util);

    IProduct* product_ = nullptr;
    IDisplay* displays_ = nullptr;
    IDisplayTopology* topology_ = nullptr;
    IDisplaySettings* settings_ = nullptr;

private:
    // The page's keys and commands, each served by one member of a table.
    using Getter = std::string (Display_VM::*)(std::string_view key);
    using Setter = bool (Display_VM::*)(std::string_view value);
    using Command = bool (Display_VM::*)(std::string_view argument, std::string& out);
    struct Modes {
        DisplaySetting current;
        std::vector<DisplaySetting> list;
    };

    // The control display's record (an empty one when it cannot be read), its
    // GDI device's current mode, and its mode list; the plug-in is there.
    DisplayInfo ControlRecord() const;
    std::optional<Platform::DEVMODEW> CurrentDeviceMode() const;
    Modes ControlModes() const;

    std::string PreferredResolutionJson(std::string_view key);
    std::string PreferredSizeJson(std::string_view key);
    std::string CurrentSizeJson(std::string_view key);
    std::string RecordTextJson(std::string_view key);
    std::string DigitalJson(std::string_view key);
    std::string DisplayNames(std::string_view key);
    std::string ScreenNames(std::string_view key);
    std::string RotationJson(std::string_view key);
    std::string HotKeyJson(std::string_view key);
    std::string ModeListJson(std::string_view key);
    std::string ResolutionJson(std::string_view key);
    std::string FrequencyJson(std::string_view key);

    bool SetPreferredResolution(std::string_view value);
    bool SelectDisplay(std::string_view name);
    bool SelectScreen(std::string_view name);
    bool SetRotation(std::string_view value);
    bool SetPrimary(std::string_view value);
    bool SetClone(std::string_view value);
    bool SetExtend(std::string_view value);
    bool SetResolution(std::string_view value);
    bool SetFrequency(std::string_view value);

    bool Identify(std::string_view argument, std::string& out);
    bool SwitchToPreferredResolution(std::string_view argument, std::string& out);
    bool ChangeSetting(std::string_view argument, std::string& out);
    bool SetHotKey(std::string_view argument, std::string& out);
    bool GetInfo(std::string_view argument, std::string& out);
};

} // namespace Lumira
