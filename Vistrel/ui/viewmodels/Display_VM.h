// The display settings page's view model ("display"): names, identity,
// modes, rotation and hot keys of the control display, and the changes of
// them, all through the displays plug-in; its data events become page updates.
#pragma once

#include "Vistrel/core/events/IDataEvent.h"
#include "Vistrel/ui/ViewModelBase.h"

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
};

} // namespace Lumira
