/*
 * Extends the base partition view model with keys and commands of its own. Each request is first
 * looked up in this class's table and goes to the base only when it is not found, so an entry here
 * hides the base's handling of the same name. Screen names are built in one place, which serves
 * both the page's question and the update pushed when the screen changes. The partition plug-in
 * and the displays may each be absent, and most handlers then answer with defaults or empty
 * content.
 */
#include "Vistrel/ui/viewmodels/vmDP_Vistrel.h"

#include "Vistrel/core/detection/TestSystemInfo.h"
#include "Vistrel/core/features/IDesktopPartition.h"
#include "Vistrel/core/features/IDisplay.h"
#include "Vistrel/core/plugins/PluginAs.h"
#include "Vistrel/partition/DPPlugin_Vistrel.h"
#include "Vistrel/partition/ScreenUtil_NorvikAIO.h"
#include "Vistrel/ui/HtmlPresenter.h"
#include "Vistrel/ui/JsonHelper.h"
#include "Vistrel/ui/KeyTable.h"
#include "Vistrel/ui/viewmodels/CustomGridSvg.h"

#include "Platform/core/WholeNumber.h"

namespace Lumira {

vmDP_Vistrel::vmDP_Vistrel(HtmlPresenter* presenter, IProduct* product) : DesktopPartition_VM(presenter, product)
{
    SetName("dp");
    // May be null, so each use below tests it first.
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
    // Without displays the name and the list stay empty, but both entries are still added, so the
    // page gets the same shape of answer.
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
    static const KeyEntry<Getter> Getters[] = {
        {"template", &vmDP_Vistrel::TemplateJson},
        {"supported", &vmDP_Vistrel::SupportedJson},
        {"partition", &vmDP_Vistrel::PartitionJson},
        {"screen_names", &vmDP_Vistrel::ScreenNames},
    };
    const Getter* get = FindKey(Getters, key);
    // A key found here does not fall through to the base, even when its handler answers false.
    return get != nullptr ? (this->**get)(out) : DesktopPartition_VM::GetData(key, out);
}

bool vmDP_Vistrel::TemplateJson(std::string& out)
{
    std::int32_t type = DPPlugin_Vistrel::DefaultTemplateType;
    if (dpPlugin_ != nullptr && displays_ != nullptr) {
        std::uint32_t screen = displays_->GetCurrentScreen();
        // A value that does not fit in 16 bits is first turned into a screen number: 0x10001 is
        // converted, while 2 is used as it stands.
        if (screen > 0xFFFF) {
            screen = displays_->GetScreenNumber(screen);
        }
        type = dpPlugin_->GetTemplateType(screen);
    }
    JsonHelper json("dp.template");
    json.AddInt("supported", 1);
    // A type of -1 is answered as the default template, the same value the page gets without a
    // plug-in or displays.
    json.AddInt("value", type == -1 ? DPPlugin_Vistrel::DefaultTemplateType : type);
    out = json.ToString();
    return true;
}

bool vmDP_Vistrel::SupportedJson(std::string& out)
{
    JsonHelper json("dp.supported");
    json.AddInt("supported", 1);
    json.AddInt("value", TestSystemInfo::HasProductAdapter() ? 1 : 0);
    out = json.ToString();
    return true;
}

// The base's answer, now with its result.
bool vmDP_Vistrel::PartitionJson(std::string& out)
{
    // The base fills the text and its own result is dropped; the answer depends only on whether
    // there is a partition plug-in. The text may therefore be set even when this returns false.
    static_cast<void>(DesktopPartition_VM::GetData("partition", out));
    return partition_ != nullptr;
}

bool vmDP_Vistrel::ScreenNames(std::string& out)
{
    out = ScreenNamesJson();
    return true;
}

bool vmDP_Vistrel::SetData(std::string_view key, std::string_view value)
{
    if (key == "screen_names") {
        if (displays_ == nullptr) {
            return false;
        }
        ScreenUtil_NorvikAIO util(displays_);
        // The same utility that lists the names for the page turns the chosen one back into a
        // screen.
        displays_->SetCurrentScreen(util.FindScreenByName(value));
        return true;
    }
    return DesktopPartition_VM::SetData(key, value);
}

bool vmDP_Vistrel::Call(std::string_view command, std::string_view argument, std::string& out)
{
    static const KeyEntry<Command> Commands[] = {
        {"get_custom_svg", &vmDP_Vistrel::CustomGridSvg},
        {"customize", &vmDP_Vistrel::Customize},
    };
    const Command* run = FindKey(Commands, command);
    return run != nullptr ? (this->**run)(argument, out) : DesktopPartition_VM::Call(command, argument, out);
}

bool vmDP_Vistrel::CustomGridSvg(std::string_view grid, std::string& out)
{
    DPRects rects;
    if (dpPlugin_ != nullptr) {
        const std::int32_t number = Platform::ReadLeadingWholeNumber(grid).value;
        // The rectangles stay empty without a plug-in, and the picture is then built from that
        // empty list. The call's result is not used, so the command answers true either way.
        static_cast<void>(dpPlugin_->GetTemplateRects(ControlScreen(), rects, number));
    }
    out = BuildCustomGridSvg(rects);
    return true;
}

bool vmDP_Vistrel::Customize(std::string_view grid, std::string& out)
{
    if (partition_ != nullptr) {
        partition_->ShowGrids(ControlScreen(), Platform::ReadLeadingWholeNumber(grid).value);
    }
    // Cleared so that the caller does not take older text for this command's answer.
    out.clear();
    return true;
}

void vmDP_Vistrel::OnDataEvent(std::uint32_t sourceId, const DataEventArgs* args)
{
    // This event ends here: without the product adapter nothing is pushed, and the base does not
    // see it either. Other events go on to the base.
    if (sourceId == PluginIds::Partition && args != nullptr && args->name == "dp.screen_changed") {
        if (TestSystemInfo::HasProductAdapter()) {
            if (HtmlPresenter* presenter = Presenter()) {
                // Set again as in the constructor, before the new names go out to the page.
                presenter->SetValue(false, "dp");
            }
            Push(ScreenNamesJson());
        }
        return;
    }
    DesktopPartition_VM::OnDataEvent(sourceId, args);
}

} // namespace Lumira
