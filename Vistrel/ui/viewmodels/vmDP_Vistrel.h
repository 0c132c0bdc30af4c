// The product line's desktop-partition view model ("dp"): the partition keys
// with the template, support and screen-name keys, the custom-grid preview
// and the screen-change update.
#pragma once

#include "Vistrel/ui/viewmodels/DesktopPartition_VM.h"

namespace Lumira {

class DPPlugin_Vistrel;

class vmDP_Vistrel : public DesktopPartition_VM {
public:
    vmDP_Vistrel(HtmlPresenter* presenter, IProduct* product);

    bool GetData(std::string_view key, std::string& out) override;
    bool SetData(std::string_view key, std::string_view value) override;
    bool Call(std::string_view command, std::string_view argument, std::string& out) override;
    void OnDataEvent(std::uint32_t sourceId, const DataEventArgs* args) override;

private:
    // The keys and commands this line serves itself; the rest are the base's.
    using Getter = bool (vmDP_Vistrel::*)(std::string& out);
    using Command = bool (vmDP_Vistrel::*)(std::string_view argument, std::string& out);
    bool TemplateJson(std::string& out);
    bool SupportedJson(std::string& out);
    bool PartitionJson(std::string& out);
    bool ScreenNames(std::string& out);
    bool CustomGridSvg(std::string_view grid, std::string& out);
    bool Customize(std::string_view grid, std::string& out);
    std::string ScreenNamesJson();

    DPPlugin_Vistrel* dpPlugin_ = nullptr;
};

} // namespace Lumira
