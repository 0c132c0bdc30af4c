// consent_page_fixture: the consent dialog, over a small page, shown in a
// browser through the page host, for the page test in a real browser. Telmora
// is the tests' scripted one, so every answer the user gives is recorded.
//
// Usage: consent_page_fixture <state root> <package folder> [consent|error]
// ("error": no session starts, so the read-error dialog shows instead)
// Prints the markup page's address, runs the window's UI thread until a line
// arrives on standard input, then prints "result <dialog result or pending>"
// and one line "<question> <answers written, comma-separated>" per question.
#include "NorvikConsentManager/tests/FakeTelmora.h"
#include "NorvikPrivacyConsentUI/NorvikPrivacyConsentUI.h"
#include "Platform/core/StateRoot.h"
#include "Platform/core/Text.h"
#include "Platform/htmlhost/HtmlHost.h"
#include "Platform/htmlhost/markup/tests/MarkupPageServing.h"
#include "Platform/xaml/Window.h"

#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <string>
#include <vector>

namespace {

using Platform::Xaml::Element;

// What lies behind the dialog: a text with markup characters in it (the
// page must show them as they stand) and a package picture by an address in
// another letter case than its file's.
std::shared_ptr<Element> BackgroundPage()
{
    auto page = std::make_shared<Element>("StackPanel", "backgroundPage");
    auto text = std::make_shared<Element>("TextBlock", "backgroundText");
    text->Text("Battery <b>settings</b> & <img src=x onerror=alert(1)>");
    page->AddChild(text);
    auto logo = std::make_shared<Element>("Image", "logo");
    logo->SetProperty("Source", std::string("ms-appx:///ASSETS/logo.PNG"));
    logo->SetProperty("Width", 48.0);
    page->AddChild(logo);
    return page;
}

std::string Answers(const std::vector<std::u16string>& written)
{
    std::string line;
    for (const auto& answer : written)
        line += (line.empty() ? "" : ",") + Platform::Utf16ToUtf8(answer);
    return line.empty() ? "-" : line;
}

} // namespace

int main(int argc, char** argv)
{
    const std::string mode = argc == 4 ? argv[3] : "consent";
    if ((argc != 3 && argc != 4) || (mode != "consent" && mode != "error")) {
        std::cerr << "usage: consent_page_fixture <state root> <package folder> [consent|error]" << std::endl;
        return 2;
    }
    Platform::SetStateRootOverride(std::filesystem::path(argv[1]));
    ::setenv("NORVIK_PACKAGE_CONTENT", argv[2], 1);
    auto telmora = NorvikConsentManager::Testing::InstallFakeTelmora();
    telmora->startFails = mode == "error";

    // This thread is the window's UI thread: it asks for the dispatcher first.
    auto ui = Platform::Xaml::Window::Dispatcher();
    const auto page = BackgroundPage();
    NorvikPrivacyConsentUI::NorvikPrivacyConsentUI entry;
    auto shown = entry.ShowConsentUI("Norvik Ampora", "1.0.0.0", "");

    Platform::HtmlHost host;
    if (!Platform::Testing::ServeMarkupPageUntilInput("consent_page_fixture", ui, [page] { return page; }, host)) {
        return 1;
    }

    std::cout << "result " << (shown.is_ready() ? std::to_string(static_cast<int>(shown.get())) : "pending")
              << std::endl;
    std::lock_guard lock(telmora->mutex);
    std::cout << "support " << Answers(telmora->setConsentSupport) << std::endl;
    std::cout << "product " << Answers(telmora->setConsentProduct) << std::endl;
    std::cout << "marketing " << Answers(telmora->setConsentMarketing) << std::endl;
    std::cout << "outside " << Answers(telmora->setConsentOutside) << std::endl;
    host.Stop();
    return 0;
}
