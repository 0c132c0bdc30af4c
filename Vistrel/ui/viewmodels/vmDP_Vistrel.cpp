#include "Vistrel/ui/viewmodels/vmDP_Vistrel.h"

#include "Vistrel/core/detection/TestSystemInfo.h"
#include "Vistrel/core/features/IDesktopPartition.h"
#include "Vistrel/core/features/IDisplay.h"
#include "Vistrel/core/plugins/PluginAs.h"
#include "Vistrel/partition/DPPlugin_Vistrel.h"
#include "Vistrel/partition/ScreenUtil_NorvikAIO.h"
#include "Vistrel/ui/viewmodels/CustomGridSvg.h"
#include "Vistrel/ui/viewmodels/PageJson.h"

#include "Platform/core/WholeNumber.h"

namespace Lumira {

vmDP_Vistrel::vmDP_Vistrel(HtmlPresenter* presenter, IProduct* product) : DesktopPartition_VM(presenter, product)
{
    SetName("dp");
    dpPlugin_ = PluginAs<DPPlugin_Vistrel>(product, PluginIds::Partition);
    // The partition page keeps working while the presenter restricts its prefixes.
    if (presenter != nullptr) {
        presenter->SetValue(false, "dp");
    }
}

std::string vmDP_Vistrel::ScreenNamesJson()
{
    JsonValue json("dp.screen_names");
    std::string name;
    std::vector<std::string> names;
    if (displays_ != nullptr) {
        ScreenUtil_NorvikAIO util(displays_);
        util.GetScreenName(displays_->GetCurrentScreen(), name);
        util.FillScreenNames(names);
    }
    JsonHelper::AddValue(json, "value", name);
    PageJson::AddTexts(json, "values", names);
    return PageJson::Text(json);
}

bool vmDP_Vistrel::GetData(std::string_view key, std::string& out)
{
    if (key == "template") {
        std::int32_t type = DPPlugin_Vistrel::DefaultTemplateType;
        if (dpPlugin_ != nullptr && displays_ != nullptr) {
            std::uint32_t screen = displays_->GetCurrentScreen();
            if (screen > 0xFFFF) {
                screen = displays_->GetScreenNumber(screen);
            }
            type = dpPlugin_->GetTemplateType(screen);
        }
        JsonValue json("dp.template");
        PageJson::AddInt(json, "supported", 1);
        PageJson::AddInt(json, "value", type == -1 ? DPPlugin_Vistrel::DefaultTemplateType : type);
        out = PageJson::Text(json);
        return true;
    }
    if (key == "supported") {
        JsonValue json("dp.supported");
        PageJson::AddInt(json, "supported", 1);
        PageJson::AddInt(json, "value", TestSystemInfo::HasProductAdapter() ? 1 : 0);
        out = PageJson::Text(json);
        return true;
    }
    if (key == "partition") {
        DesktopPartition_VM::GetData(key, out);
        return partition_ != nullptr;
    }
    if (key == "screen_names") {
        out = ScreenNamesJson();
        return true;
    }
    return DesktopPartition_VM::GetData(key, out);
}

bool vmDP_Vistrel::SetData(std::string_view key, std::string_view value)
{
    if (key == "screen_names") {
        if (displays_ == nullptr) {
            return false;
        }
        ScreenUtil_NorvikAIO util(displays_);
        displays_->SetCurrentScreen(util.FindScreenByName(value));
        return true;
    }
    return DesktopPartition_VM::SetData(key, value);
}

bool vmDP_Vistrel::Call(std::string_view command, std::string_view argument, std::string& out)
{
    if (command == "get_custom_svg") {
        DPRects rects;
        if (dpPlugin_ != nullptr) {
            const std::int32_t grid = Platform::ReadLeadingWholeNumber(argument).Exact().value_or(0);
            static_cast<void>(dpPlugin_->GetTemplateRects(ControlScreen(), rects, grid));
        }
        out = BuildCustomGridSvg(rects);
        return true;
    }
    if (command == "customize") {
        if (partition_ != nullptr) {
            partition_->ShowGrids(ControlScreen(), Platform::ReadLeadingWholeNumber(argument).Exact().value_or(0));
        }
        out.clear();
        return true;
    }
    return DesktopPartition_VM::Call(command, argument, out);
}

void vmDP_Vistrel::OnDataEvent(std::uint32_t sourceId, const DataEventArgs* args)
{
    if (sourceId == PluginIds::Partition && args != nullptr && args->name == "dp.screen_changed") {
        if (TestSystemInfo::HasProductAdapter()) {
            if (HtmlPresenter* presenter = Presenter()) {
                presenter->SetValue(false, "dp");
            }
            PageJson::UpdateData(Presenter(), ScreenNamesJson());
        }
        return;
    }
    DesktopPartition_VM::OnDataEvent(sourceId, args);
}

} // namespace Lumira
