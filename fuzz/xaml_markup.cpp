// The package's markup files (pages, the application, resource dictionaries)
// as the markup reader takes them: the first byte picks the reader, then comes
// the file, then after a byte 1 a second file it may name by Source
// ("Other.xaml"). A file that reads is then used as a user would: shown,
// bound to a view model (through its converters too), clicked, selected,
// drop-downs opened, pointed at, focused and read by a screen reader, and
// read again under the white high-contrast scheme and back. A file that does
// not read must fail as a markup error, nothing else.
#include "Platform/xaml/AccessibilitySettings.h"
#include "Platform/xaml/Application.h"
#include "Platform/xaml/Automation.h"
#include "Platform/xaml/ComboBox.h"
#include "Platform/xaml/ListView.h"
#include "Platform/xaml/Markup.h"
#include "Platform/xaml/ObservableObject.h"
#include "Platform/xaml/ObservableVector.h"
#include "Platform/xaml/ResourceDictionary.h"
#include "Platform/xaml/Slider.h"
#include "Platform/xaml/ValueConverter.h"
#include "Platform/xaml/Window.h"
#include "fuzz/support/FuzzInput.h"
#include "fuzz/support/FuzzStateRoot.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace {

using namespace Platform::Xaml;

class Entry : public ObservableObject {
    NORVIK_NOTIFYING_PROPERTY(std::string, Header)
    NORVIK_NOTIFYING_PROPERTY(std::string, AutomationId)
};

class Model : public ObservableObject {
    NORVIK_NOTIFYING_PROPERTY(std::string, Title)
    NORVIK_NOTIFYING_PROPERTY(bool, IsProgressActive)
    NORVIK_NOTIFYING_PROPERTY(double, Value)
    NORVIK_NOTIFYING_PROPERTY(std::shared_ptr<Entry>, SelectedMenu)
    NORVIK_NOTIFYING_PROPERTY(std::shared_ptr<ObservableVector<std::shared_ptr<Entry>>>, Menus)
};

// A page's converter ("local:Echo"): the parameter before the value's text, and back as it comes.
class Echo : public IValueConverter {
public:
    BoundValue Convert(const BoundValue& value, std::string_view, const BoundValue& parameter,
                       std::string_view) const override
    {
        return BoundText(parameter) + BoundText(value);
    }
    BoundValue ConvertBack(const BoundValue& value, std::string_view, const BoundValue&, std::string_view) const override
    {
        return value;
    }
};

// Elements a user reaches in one input; a large tree stays fast.
constexpr std::size_t kMaxElementsUsed = 256;

void Write(const std::filesystem::path& path, std::string_view text)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(text.data(), static_cast<std::streamsize>(text.size()));
    if (!out)
        std::abort();
}

void Use(const std::shared_ptr<Element>& root)
{
    auto model = std::make_shared<Model>();
    auto entry = std::make_shared<Entry>();
    entry->Header("Battery Status");
    model->Menus(std::make_shared<ObservableVector<std::shared_ptr<Entry>>>(std::vector{entry}));
    root->DataContext(model);
    root->RaiseLoaded();
    model->Title("changed");
    model->SelectedMenu(entry);
    model->Menus()->Append(std::make_shared<Entry>());

    std::vector<std::shared_ptr<Element>> pending{root};
    for (std::size_t used = 0; !pending.empty() && used < kMaxElementsUsed; ++used) {
        auto element = pending.back();
        pending.pop_back();
        if (auto peer = element->GetAutomationPeer())
            (void)peer->GetName();
        if (element->Type() != "Hyperlink" && element->Type() != "HyperlinkButton")
            element->UserClick();
        if (auto* list = dynamic_cast<ListView*>(element.get())) {
            list->UserClickItem(0);
            (void)list->UserSet("SelectedIndex", 0.0);
        }
        if (auto* combo = dynamic_cast<ComboBox*>(element.get())) {
            (void)combo->UserOpenDropDown();
            (void)combo->UserSet("SelectedIndex", 0.0);
        }
        if (auto* slider = dynamic_cast<Slider*>(element.get()))
            (void)slider->UserSet("Value", 50.0);
        (void)element->UserSet("Text", std::string("typed"));
        element->UserPointer(PointerAction::Entered);
        element->UserPointer(PointerAction::Pressed);
        element->UserPointer(PointerAction::Exited);
        element->UserFocus(true);
        element->UserFocus(false);
        pending.insert(pending.end(), element->Children().begin(), element->Children().end());
    }
    // The tree's theme resources are read again on the UI thread, this one.
    for (const bool on : {true, false}) {
        SetHighContrastForTest(on, "High Contrast White");
        Window::Dispatcher()->RunPending();
    }
    model->Menus()->RemoveAt(0);
    root->DataContext(nullptr);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static const auto content = [] {
        auto folder = Fuzz::FuzzStateRoot() / "appx";
        std::filesystem::create_directories(folder);
        ::setenv("NORVIK_PACKAGE_CONTENT", folder.c_str(), 1);
        return folder;
    }();
    Fuzz::FuzzInput input(data, size);
    const std::uint8_t pick = input.Byte();
    Write(content / "Page.xaml", input.TextUntil('\x01'));
    Write(content / "Other.xaml", input.Rest());

    const MarkupHandlers handlers{{"OnClick", [](Element&) {}}, {"Page_Loaded", [](Element&) {}},
                                  {"OnSelection", [](Element&) {}}, {"OnItemClick", [](Element&) {}}};
    try {
        switch (pick % 3) {
        case 0:
            Use(LoadMarkup("ms-appx:///Page.xaml", "Resources", handlers, {},
                           {{"local:Echo", MakeConverter<Echo>()}}).root);
            break;
        case 1:
            (void)LoadApplicationMarkup("ms-appx:///Page.xaml");
            break;
        default: {
            auto dictionary = LoadResourceDictionary("ms-appx:///Page.xaml");
            (void)dictionary->TryBrush("Brush");
            (void)dictionary->StyleOf("Style");
            break;
        }
        }
    } catch (const MarkupError&) {
    }
    return 0;
}
