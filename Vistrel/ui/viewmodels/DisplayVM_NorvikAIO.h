// The all-in-one display view model: HDR state, the choice between the
// product's panel and external monitors, and the all-in-one naming of
// displays and screens; every other key is Display_VM's.
#pragma once

#include "Vistrel/core/events/IPluginEvent.h"
#include "Vistrel/ui/viewmodels/Display_VM.h"

namespace Lumira {

class IDisplay_NorvikAIO;

class DisplayVM_NorvikAIO : public Display_VM {
public:
    DisplayVM_NorvikAIO(HtmlPresenter* presenter, IProduct* product);
    // Ends the registrations while this object is still a plug-in listener:
    // past this destructor the product could no longer find it as one.
    ~DisplayVM_NorvikAIO() override;

    bool GetData(std::string_view key, std::string& out) override;
    bool SetData(std::string_view key, std::string_view value) override;
    bool Call(std::string_view command, std::string_view argument, std::string& out) override;
    void OnDataEvent(std::uint32_t sourceId, const DataEventArgs* args) override;
    void OnPluginState(std::uint32_t pluginId, std::int32_t state) override;

private:
    // The keys and commands this variant serves itself; the rest are Display_VM's.
    using Getter = bool (DisplayVM_NorvikAIO::*)(std::string& out);
    using Setter = bool (DisplayVM_NorvikAIO::*)(std::string_view value);
    using Command = bool (DisplayVM_NorvikAIO::*)(std::string_view argument, std::string& out);
    bool HdrJson(std::string& out);
    bool PanelDisplayNames(std::string& out);
    bool PanelScreenNames(std::string& out);
    bool SelectNamedDisplay(std::string_view name);
    bool SelectNamedScreen(std::string_view name);
    bool SetInternal(std::string_view argument, std::string& out);
    bool IsInternal(std::string_view argument, std::string& out);
    bool IsInternalAttached(std::string_view argument, std::string& out);
    bool SetSelected(std::string_view argument, std::string& out);

    // Null when the displays plug-in is not the all-in-one one.
    IDisplay_NorvikAIO* aio_ = nullptr;
};

} // namespace Lumira
