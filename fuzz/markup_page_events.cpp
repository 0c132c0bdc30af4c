// What a markup page posts to its host, which any script that holds the page's
// token can send: lines of call bodies, each read as the host reads it and
// applied to a small window of every kind of control (the first byte opens
// its dialog or not), one after another as a page would send them. Whatever
// comes, a slider stays within its range, a list's selection within its
// items, and the window's size within what a window may have.
#include "Platform/htmlhost/HtmlHost.h"
#include "Platform/htmlhost/markup/MarkupPageEvent.h"
#include "Platform/htmlhost/markup/MarkupTreeReading.h"
#include "Platform/xaml/ContentDialog.h"
#include "Platform/xaml/Window.h"
#include "fuzz/support/FuzzInput.h"
#include "fuzz/support/FuzzStateRoot.h"

#include <cstdlib>
#include <memory>
#include <string>

namespace {

using Platform::Xaml::Element;

std::shared_ptr<Element> Add(const std::shared_ptr<Element>& parent, const char* type, const char* name = "")
{
    auto element = std::make_shared<Element>(type, name);
    parent->AddChild(element);
    return element;
}

void Check(bool holds)
{
    if (!holds)
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using namespace Platform;
    Fuzz::FuzzStateRoot();
    Fuzz::FuzzInput input(data, size);
    const bool dialogOpen = input.Byte() % 2 == 1;

    // Ids in this order: the page 1, its controls 2-16, the dialog 17, its button 18.
    auto page = std::make_shared<Element>("StackPanel", "page");
    Add(page, "Button", "button");
    Add(page, "HyperlinkButton", "link");
    for (const char* name : {"yes", "no"})
        Add(page, "RadioButton", name)->SetProperty("GroupName", std::string("answer"));
    Add(page, "CheckBox", "check");
    Add(page, "ToggleSwitch", "switch");
    auto slider = Add(page, "Slider", "slider");
    slider->SetProperty("Minimum", std::string("15"));
    slider->SetProperty("Maximum", 95.0);
    auto combo = Add(page, "ComboBox", "combo");
    for (const char* item : {"a", "b", "c"})
        Add(combo, "ComboBoxItem", item);
    auto list = Add(page, "ListView", "list");
    for (const char* item : {"d", "e"})
        Add(list, "ListViewItem", item);
    Add(page, "TextBlock", "text");
    Xaml::ContentDialog dialog;
    dialog.Root()->SetProperty("PrimaryButtonText", std::string("OK"));
    dialog.Root()->SetProperty("CloseButtonText", std::string("Cancel"));
    Add(dialog.Root(), "Button", "inside");
    Task<Xaml::ContentDialogResult> shown;
    if (dialogOpen)
        shown = dialog.ShowAsync();

    MarkupNodeIds ids;
    while (!input.Empty()) {
        const std::string body(input.TextUntil('\n'));
        auto* open = Xaml::ContentDialog::OpenDialog();
        const auto reading =
            MarkupTreeReading::Read({page, open ? open->Root() : nullptr, Xaml::Window::Bounds()}, ids);
        const auto call = ReadPageCall(body);
        if (!call || !IsMarkupPageMethod(call->method))
            continue;
        const auto event = ReadMarkupPageEvent(*call);
        if (!event)
            continue;
        static_cast<void>(ApplyMarkupPageEvent(*event, ids, reading));
        const double value = slider->NumberOr("Value", 15);
        Check(value >= 15 && value <= 95);
        for (const auto& items : {combo, list}) {
            const double index = items->NumberOr("SelectedIndex", -1);
            Check(index >= -1 && index < static_cast<double>(items->Children().size()));
        }
        const auto bounds = Xaml::Window::Bounds();
        Check(bounds.Width >= 1 && bounds.Width <= MaxWindowSide && bounds.Height >= 1 &&
              bounds.Height <= MaxWindowSide);
    }
    dialog.Hide();
    return 0;
}
