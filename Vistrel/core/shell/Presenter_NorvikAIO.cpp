#include "Vistrel/core/shell/Presenter_NorvikAIO.h"

#include "Vistrel/core/features/IEndpointVolume.h"
#include "Vistrel/core/features/IMasterVolume.h"
#include "Vistrel/core/features/IWmiBrightness.h"
#include "Vistrel/core/plugins/PluginAs.h"
#include "Vistrel/core/product/App.h"
#include "Vistrel/core/system/DpiApi.h"
#include "Vistrel/ui/viewmodels/DecimalValue.h"
#include "Vistrel/ui/viewmodels/DefaultVM.h"
#include "Vistrel/ui/viewmodels/OSD_VM.h"
#include "Vistrel/ui/viewmodels/Volume_VM.h"
#include "Vistrel/ui/viewmodels/WmiBrightness_VM.h"

#include "Platform/desktop/MessageQueue.h"
#include "Platform/desktop/WindowMessages.h"

namespace Lumira {

namespace {

constexpr WPARAM SC_CLOSE = 0xF060;

} // namespace

Presenter_NorvikAIO::~Presenter_NorvikAIO() { ClearViewModels(); }

bool Presenter_NorvikAIO::Zoom(std::string_view name, std::string_view value)
{
    if (name != "zoom") {
        return false;
    }
    const std::int32_t percent = DecimalValue(value).value_or(0);
    if (percent < MinimumZoom || percent > MaximumZoom) {
        return false;
    }
    if (HtmlDlgZoomHelper* helper = GetZoomHelper()) {
        helper->SetZoom(percent);
        helper->SetZoom(percent);
    }
    return true;
}

bool Presenter_NorvikAIO::Execute(std::string_view command, std::string_view arguments)
{
    if (command == "close") {
        if (IGui* gui = GetGui()) {
            // A page window already gone needs no close.
            static_cast<void>(Platform::PostMessage(gui->GetHwnd(), WM_SYSCOMMAND, SC_CLOSE, 0));
        }
        return true;
    }
    return HtmlPresenter::Execute(command, arguments);
}

void Presenter_NorvikAIO::Call(std::string_view key, std::string_view value)
{
    if (key == "this.ddc_changed") {
        PageCookies().Set(key, value);
        return;
    }
    HtmlPresenter::Call(key, value);
}

void Presenter_NorvikAIO::CreateViewModels()
{
    ClearViewModels();
    IProduct* product = GetProduct();
    AddViewModel("default", std::make_unique<DefaultVM>(this, product));
    AddViewModel("wmibrightness",
                 std::make_unique<WmiBrightness_VM>(PluginAs<IWmiBrightness>(product, PluginIds::WmiBrightness)));
    AddViewModel("volume", std::make_unique<Volume_VM>(PluginAs<IMasterVolume>(product, PluginIds::Volume),
                                                       PluginAs<IEndpointVolume>(product, PluginIds::Volume)));
    AddViewModel("preferences", std::make_unique<EmptyViewModel>(this, "preferences"));
    AddViewModel("osd", std::make_unique<OSD_VM>(this, product));
    AddSecondName("ddc", "osd");
    AddViewModel("display", std::make_unique<EmptyViewModel>(this, "display"));
    AddViewModel("appsync", std::make_unique<EmptyViewModel>(this, "appsync"));
    AddViewModel("dp", std::make_unique<EmptyViewModel>(this, "dp"));
}

std::unique_ptr<Presenter_NorvikAIO> CreatePresenter(IGui* host)
{
    auto presenter = std::make_unique<Presenter_NorvikAIO>();
    presenter->Attach(host);
    if (DpiApi::GetDpiForMonitor() == nullptr) {
        DpiApi::Load();
    }
    auto zoom = std::make_unique<HtmlDlgZoomHelper>(host);
    if (host != nullptr && host->GetHwnd() != nullptr) {
        zoom->Init(host->GetHwnd());
    }
    presenter->SetZoomHelper(std::move(zoom));
    return presenter;
}

} // namespace Lumira
