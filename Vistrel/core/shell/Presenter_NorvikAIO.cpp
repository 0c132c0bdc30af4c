#include "Vistrel/core/shell/Presenter_NorvikAIO.h"

#include "Vistrel/core/features/IEndpointVolume.h"
#include "Vistrel/core/features/IMasterVolume.h"
#include "Vistrel/core/features/IWmiBrightness.h"
#include "Vistrel/core/plugins/PluginAs.h"
#include "Vistrel/core/product/App.h"
#include "Vistrel/core/system/DpiApi.h"
#include "Vistrel/ui/viewmodels/AppSyncVM.h"
#include "Vistrel/ui/viewmodels/DefaultVM.h"
#include "Vistrel/ui/viewmodels/DisplayVM_NorvikAIO.h"
#include "Vistrel/ui/viewmodels/OSD_VM.h"
#include "Vistrel/ui/viewmodels/PREFERENCE_VM.h"
#include "Vistrel/ui/viewmodels/Volume_VM.h"
#include "Vistrel/ui/viewmodels/WmiBrightness_VM.h"
#include "Vistrel/ui/viewmodels/vmDP_Vistrel.h"

#include "Platform/desktop/MessageQueue.h"
#include "Platform/desktop/WindowMessages.h"

namespace Lumira {

Presenter_NorvikAIO::~Presenter_NorvikAIO()
{
    StopBeingActive();
    ClearViewModels();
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
    auto preferences = std::make_unique<PREFERENCE_VM>(this);
    preferences->BindPlugins(product);
    AddViewModel("preferences", std::move(preferences));
    AddViewModel("osd", std::make_unique<OSD_VM>(this, product));
    AddSecondName("ddc", "osd");
    AddViewModel("display", std::make_unique<DisplayVM_NorvikAIO>(this, product));
    AddViewModel("appsync", std::make_unique<AppSyncVM>(this, product));
    AddViewModel("dp", std::make_unique<vmDP_Vistrel>(this, product));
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
