#include "Platform/htmlhost/markup/tests/MarkupPageServing.h"

#include <atomic>
#include <chrono>
#include <iostream>
#include <string>
#include <thread>

namespace Platform::Testing {

bool ServeMarkupPageUntilInput(std::string_view program, const std::shared_ptr<Dispatcher>& ui,
                               MarkupView::ContentSource content, HtmlHost& host)
{
    MarkupView view(ui, std::move(content));
    if (!view.Start(host)) {
        std::cerr << program << ": the host does not start" << std::endl;
        return false;
    }
    std::cout << host.AddressOf(MarkupView::PageName) << std::endl;

    std::atomic<bool> quit = false;
    std::thread waiter([&quit] {
        std::string line;
        std::getline(std::cin, line);
        quit = true;
    });
    // The manual dispatcher has no wait of its own; a short pause between turns keeps the loop idle.
    while (!quit) {
        ui->RunPending();
        view.Refresh();
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    waiter.join();
    return true;
}

} // namespace Platform::Testing
