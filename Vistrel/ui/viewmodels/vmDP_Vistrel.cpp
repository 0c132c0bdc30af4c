#include "Vistrel/ui/viewmodels/vmDP_Vistrel.h"

#include "Vistrel/core/detection/TestSystemInfo.h"
#include "Vistrel/core/features/IDesktopPartition.h"
#include "Vistrel/core/features/IDisplay.h"
#include "Vistrel/core/plugins/PluginAs.h"
#include "Vistrel/partition/DPPlugin_Vistrel.h"
#include "Vistrel/partition/ScreenUtil_NorvikAIO.h"
#include "Vistrel/ui/HtmlPresenter.h"
#include "Vistrel/ui/JsonHelper.h"
#include "Vistrel/ui/viewmodels/CustomGridSvg.h"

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
    JsonHelper json("dp.screen_names");
    std::string name;
    std::vector<std::string> names;
    if (displays_ != nullptr) {
        ScreenUtil_NorvikAIO util(displays_);
        util.GetScreenName(displays_->GetCurrentScreen(), name);
        util.FillScreenNames(names);
    }
    json.AddValue("value", name);
    json.AddArray("values", std::move(names));
    return json.ToString();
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
        JsonHelper json("dp.template");
        json.AddInt("supported", 1);
        json.AddInt("value", type == -1 ? DPPlugin_Vistrel::DefaultTemplateType : type);
        out = json.ToString();
        return true;
    }
    if (key == "supported") {
        JsonHelper json("dp.supported");
        json.AddInt("supported", 1);
        json.AddInt("value", TestSystemInfo::HasProductAdapter() ? 1 : 0);
        out = json.ToString();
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
            Push(ScreenNamesJson());
        }
        return;
    }
    DesktopPartition_VM::OnDataEvent(sourceId, args);
}

} // namespace Lumira
