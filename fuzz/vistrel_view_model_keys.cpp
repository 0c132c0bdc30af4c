// Page keys, values and call arguments come from page script: each input is
// a run of calls into the display, partition and settings view models over
// two displays, the product line's partition plug-in and the preferences.
// Every answer must be empty or a whole JSON object or a bare value, and a
// shortcut name must never be one the file-name sanitiser would change.
#include "Platform/files/FileNameSanitizer.h"
#include "Vistrel/partition/DPPlugin_Vistrel.h"
#include "Vistrel/plugins/preferences/PreferencePlugin.h"
#include "Vistrel/plugins/testing/PluginTestProduct.h"
#include "Vistrel/plugins/testing/TopologyMachines.h"
#include "Vistrel/ui/viewmodels/DisplayVM_NorvikAIO.h"
#include "Vistrel/ui/viewmodels/PREFERENCE_VM.h"
#include "Vistrel/ui/viewmodels/vmDP_Vistrel.h"
#include "fuzz/support/FuzzInput.h"
#include "fuzz/support/FuzzStateRoot.h"

#include <cstdlib>
#include <memory>

namespace {

struct Models {
    Models()
    {
        using namespace Lumira;
        using Testing::MakePluginFactory;
        Testing::UseTopologyMachine();
        product.Register(PluginIds::Displays,
                         MakePluginFactory([](IProduct* owner) { return new Testing::TopologyDisplays(owner); }));
        product.Register(PluginIds::Partition,
                         MakePluginFactory([](IProduct* owner) { return new DPPlugin_Vistrel(owner); }));
        product.Register(PluginIds::Preferences,
                         MakePluginFactory([](IProduct* owner) { return new PreferencePlugin(owner); }));
        display = std::make_unique<DisplayVM_NorvikAIO>(nullptr, &product);
        partition = std::make_unique<vmDP_Vistrel>(nullptr, &product);
        preferences = std::make_unique<PREFERENCE_VM>(nullptr);
        preferences->BindPlugins(&product);
    }

    Lumira::Testing::PluginTestProduct product;
    std::unique_ptr<Lumira::DisplayVM_NorvikAIO> display;
    std::unique_ptr<Lumira::vmDP_Vistrel> partition;
    std::unique_ptr<Lumira::PREFERENCE_VM> preferences;
};

bool Plausible(const std::string& text)
{
    return text.empty() || text.front() != '{' || text.back() == '}';
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static const std::filesystem::path& root = Fuzz::FuzzStateRoot();
    (void)root;
    // Ended before the exit handlers run: the partition plug-in's threads draw and read the
    // time, which must not meet the process's statics being destroyed.
    static Models* modelsMade = nullptr;
    static Models& models = *[] {
        modelsMade = new Models;
        std::atexit([] { delete modelsMade; });
        return modelsMade;
    }();
    Fuzz::FuzzInput input(data, size);
    for (int step = 0; step < 16 && !input.Empty(); ++step) {
        const std::uint8_t choice = input.Byte();
        const std::string key(input.TextUntil('\n'));
        const std::string value(input.TextUntil('\n'));
        Lumira::ViewModelBase* const all[] = {models.display.get(), models.partition.get(), models.preferences.get()};
        Lumira::ViewModelBase* model = all[choice % 3];
        std::string out;
        switch ((choice / 3) % 3) {
        case 0:
            model->GetData(key, out);
            break;
        case 1:
            // Writes that would change the simulated machine for every later input are left out.
            if (key == "rotation" || key == "primary" || key == "clone" || key == "extend") {
                continue;
            }
            if (model->SetData(key, value) && key == "set_shortcut_name" && !Platform::IsSafeFileName(value)) {
                std::abort();
            }
            break;
        default:
            if (key == "identify" || key == "customize") {
                continue; // these open windows until a click
            }
            model->Call(key, value, out);
            break;
        }
        if (!Plausible(out)) {
            std::abort();
        }
    }
    return 0;
}
