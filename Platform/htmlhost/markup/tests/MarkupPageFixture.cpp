// markup_page_fixture: any markup page of a package as the window's content,
// shown in a browser through the page host, for the page tests in a real
// browser. The markup's handler "Count" counts the clicks of each element.
//
// Usage: markup_page_fixture <state root> <package folder> <ms-appx address>
// Prints the markup page's address, runs the window's UI thread until a line
// arrives on standard input, then prints "window <width> <height>" and, for
// each named element, "<name> clicks <n>" and "<name> <property> <value>" for
// the inputs it holds (IsChecked, IsOn, SelectedIndex, Value).
#include "Platform/core/StateRoot.h"
#include "Platform/htmlhost/HtmlHost.h"
#include "Platform/htmlhost/markup/tests/MarkupPageServing.h"
#include "Platform/xaml/Markup.h"
#include "Platform/xaml/Window.h"

#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <map>
#include <sstream>
#include <string>
#include <variant>

namespace {

using Platform::Xaml::Element;

std::string ValueText(const Platform::Xaml::PropertyValue& value)
{
    std::ostringstream text;
    if (auto* boolean = std::get_if<bool>(&value))
        text << (*boolean ? "true" : "false");
    else if (auto* number = std::get_if<double>(&value))
        text << *number;
    else if (auto* string = std::get_if<std::string>(&value))
        text << *string;
    return text.str();
}

void PrintInputs(const Element& element, const std::map<std::string, int>& clicks)
{
    if (!element.Name().empty()) {
        auto count = clicks.find(element.Name());
        std::cout << element.Name() << " clicks " << (count == clicks.end() ? 0 : count->second) << "\n";
        for (const char* property : {"IsChecked", "IsOn", "SelectedIndex", "Value"})
            if (auto* value = element.Property(property))
                std::cout << element.Name() << " " << property << " " << ValueText(*value) << "\n";
    }
    for (const auto& child : element.Children())
        PrintInputs(*child, clicks);
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 4) {
        std::cerr << "usage: markup_page_fixture <state root> <package folder> <ms-appx address>" << std::endl;
        return 2;
    }
    Platform::SetStateRootOverride(std::filesystem::path(argv[1]));
    ::setenv("NORVIK_PACKAGE_CONTENT", argv[2], 1);

    // This thread is the window's UI thread: it asks for the dispatcher first.
    auto ui = Platform::Xaml::Window::Dispatcher();
    std::map<std::string, int> clicks;
    Platform::Xaml::MarkupTree markup;
    try {
        markup = Platform::Xaml::LoadMarkup(argv[3], "Resources",
                                            {{"Count", [&clicks](Element& sender) { ++clicks[sender.Name()]; }}});
    } catch (const Platform::Xaml::MarkupError& error) {
        std::cerr << "markup_page_fixture: " << error.what() << std::endl;
        return 1;
    }

    Platform::HtmlHost host;
    if (!Platform::Testing::ServeMarkupPageUntilInput("markup_page_fixture", ui, [page = markup.root] { return page; }, host)) {
        return 1;
    }

    const auto bounds = Platform::Xaml::Window::Bounds();
    std::cout << "window " << bounds.Width << " " << bounds.Height << "\n";
    PrintInputs(*markup.root, clicks);
    std::cout.flush();
    host.Stop();
    return 0;
}
