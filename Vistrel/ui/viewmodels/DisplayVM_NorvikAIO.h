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
    // Null when the displays plug-in is not the all-in-one one.
    IDisplay_NorvikAIO* aio_ = nullptr;
};

} // namespace Lumira
