// Page keys into the presets page's view model: the input picks the host
// method, then gives the key and the value (or argument) cut at a zero byte;
// a last mode fills the plug-in's applications and preset names from the
// input and raises its "setting_changed". Nothing may crash, every answer
// is empty, "1", "0" or a whole JSON object, a preset assigned from the
// page holds no comma or apostrophe, and the configuration always parses.
#include "Vistrel/plugins/testing/PublishedTestProduct.h"
#include "Vistrel/plugins/testing/ServicePluginDoubles.h"
#include "Vistrel/ui/HtmlPresenter.h"
#include "Vistrel/ui/viewmodels/AppSyncVM.h"
#include "fuzz/support/FuzzInput.h"
#include "fuzz/support/FuzzStateRoot.h"

#include <nlohmann/json.hpp>

#include <cstdlib>
#include <memory>
#include <string>

namespace {

class AppSyncPresenter : public Lumira::HtmlPresenter {
public:
    explicit AppSyncPresenter(Lumira::IProduct* product) : product_(product) {}
    void CreateViewModels() override
    {
        ClearViewModels();
        AddViewModel("appsync", std::make_unique<Lumira::AppSyncVM>(this, product_));
    }

private:
    Lumira::IProduct* product_;
};

void CheckAnswer(const std::string& answer)
{
    if (answer.empty() || answer == "1" || answer == "0") {
        return;
    }
    const auto parsed = nlohmann::json::parse(answer, nullptr, false);
    if (parsed.is_discarded() || !parsed.is_object()) {
        std::abort();
    }
}

Lumira::Testing::PluginTestProduct& Product()
{
    using namespace Lumira;
    return Testing::PublishedTestProduct([](Testing::PluginTestProduct& product) {
        product.Register(PluginIds::AppSync, Testing::MakePluginFactory([](IProduct* owner) -> IPlugin* {
            return new Testing::AppSyncDouble(owner);
        }));
    });
}

std::u16string Units(std::string_view bytes)
{
    std::u16string units;
    for (std::size_t i = 0; i + 1 < bytes.size(); i += 2) {
        units.push_back(static_cast<char16_t>(static_cast<unsigned char>(bytes[i]) |
                                              (static_cast<unsigned char>(bytes[i + 1]) << 8)));
    }
    return units;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using namespace Lumira;
    [[maybe_unused]] static const bool prepared = [] {
        Fuzz::FuzzStateRoot();
        return true;
    }();
    Fuzz::FuzzInput input(data, size);
    const std::uint8_t mode = input.Byte();
    Testing::PluginTestProduct& product = Product();
    auto* appSync = dynamic_cast<Testing::AppSyncDouble*>(product.GetPlugin(PluginIds::AppSync));
    appSync->entries.clear();
    appSync->presetNames.clear();
    appSync->actions.clear();
    appSync->deleted.clear();
    appSync->addedPaths.clear();
    AppSyncPresenter presenter(&product);
    presenter.Attach(nullptr);
    switch (mode & 0x03) {
    case 0: {
        std::string out;
        presenter.getData("appsync." + std::string(input.Rest()), out);
        CheckAnswer(out);
        break;
    }
    case 1: {
        const std::string key(input.TextUntil('\0'));
        static_cast<void>(presenter.setData("appsync." + key, input.Rest()));
        break;
    }
    case 2: {
        const std::string key(input.TextUntil('\0'));
        CheckAnswer(presenter.call("appsync." + key, input.Rest()));
        for (const auto& action : appSync->actions) {
            if (std::get<1>(action).find_first_of(u",'") != std::u16string::npos) {
                std::abort();
            }
        }
        break;
    }
    default: {
        // UTF-16 units straight from the input, lone surrogates and all.
        while (!input.Empty()) {
            const std::u16string name = Units(input.TextUntil('\0'));
            const std::u16string preset = Units(input.TextUntil('\0'));
            appSync->entries.emplace_back(name, preset);
            appSync->presetNames.push_back(preset);
        }
        std::string out;
        presenter.getData("appsync.config", out);
        CheckAnswer(out);
        const DataEventArgs changed(AppSyncVM::SettingChangedEvent);
        product.RaiseData(PluginIds::AppSync, &changed);
        break;
    }
    }
    return 0;
}
