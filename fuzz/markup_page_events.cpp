// What a markup page posts to its host, which any script that holds the page's
// token can send: lines of call bodies, each read as the host reads it and
// applied to a small window of every kind of control, made from markup as a
// page's are (the first byte opens its dialog or not), one after another as a
// page would send them. Whatever comes, a slider stays within its range, a
// list's selection within its items, and the window's size within what a
// window may have.
#include "Platform/htmlhost/HtmlHost.h"
#include "Platform/htmlhost/markup/MarkupPageEvent.h"
#include "Platform/htmlhost/markup/MarkupTreeReading.h"
#include "Platform/xaml/ContentDialog.h"
#include "Platform/xaml/Markup.h"
#include "Platform/xaml/Window.h"
#include "fuzz/support/FuzzInput.h"
#include "fuzz/support/FuzzStateRoot.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <string>

namespace {

// Ids in reading order: the page 1, its controls 2-16, the dialog 17, its button 18.
constexpr const char* kPage = R"(<StackPanel xmlns="x" xmlns:x="y" x:Name="page">
  <Button x:Name="button"/>
  <HyperlinkButton x:Name="link"/>
  <RadioButton x:Name="yes" GroupName="answer"/>
  <RadioButton x:Name="no" GroupName="answer"/>
  <CheckBox x:Name="check"/>
  <ToggleSwitch x:Name="switch"/>
  <Slider x:Name="slider" Minimum="15" Maximum="95"/>
  <ComboBox x:Name="combo"><ComboBoxItem Content="a"/><ComboBoxItem Content="b"/><ComboBoxItem Content="c"/></ComboBox>
  <ListView x:Name="list"><ListViewItem Content="d"/><ListViewItem Content="e"/></ListView>
  <TextBlock x:Name="text"/>
</StackPanel>)";
constexpr const char* kDialog = R"(<ContentDialog xmlns="x" xmlns:x="y" PrimaryButtonText="OK" CloseButtonText="Cancel">
  <Button x:Name="inside"/>
</ContentDialog>)";

// The package folder of the fuzzing process, with the two markup files in it.
void WritePackage()
{
    static const bool written = [] {
        const auto folder = Fuzz::FuzzStateRoot() / "appx" / "Fuzz";
        std::filesystem::create_directories(folder);
        std::ofstream(folder / "Page.xaml") << kPage;
        std::ofstream(folder / "Dialog.xaml") << kDialog;
        setenv("NORVIK_PACKAGE_CONTENT", (Fuzz::FuzzStateRoot() / "appx").c_str(), 1);
        return true;
    }();
    static_cast<void>(written);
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
    WritePackage();
    Fuzz::FuzzInput input(data, size);
    const bool dialogOpen = input.Byte() % 2 == 1;

    const auto pageTree = Xaml::LoadMarkup("ms-appx:///Fuzz/Page.xaml", "Fuzz/Resources", {});
    const auto page = pageTree.root;
    const auto slider = pageTree.Named("slider");
    const auto combo = pageTree.Named("combo");
    const auto list = pageTree.Named("list");
    // A dialog never shown is in no reading, so its markup is made only to be shown.
    Xaml::ContentDialog dialog;
    Task<Xaml::ContentDialogResult> shown;
    if (dialogOpen) {
        dialog.Root(Xaml::LoadMarkup("ms-appx:///Fuzz/Dialog.xaml", "Fuzz/Resources", {}).root);
        shown = dialog.ShowAsync();
    }

    MarkupNodeIds ids;
    // The tree is read again only after an event was applied: until then a
    // new reading would be this one, and reading costs far more than a line.
    std::optional<MarkupTreeReading> reading;
    while (!input.Empty()) {
        const std::string body(input.TextUntil('\n'));
        const auto call = ReadPageCall(body);
        if (!call || !IsMarkupPageMethod(call->method))
            continue;
        const auto event = ReadMarkupPageEvent(*call);
        if (!event)
            continue;
        if (!reading) {
            auto* open = Xaml::ContentDialog::OpenDialog();
            reading = MarkupTreeReading::Read({page, open ? open->Root() : nullptr, Xaml::Window::Bounds()}, ids);
        }
        if (ApplyMarkupPageEvent(*event, ids, *reading))
            reading.reset();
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
