/*
 * Starts a view in the host, prints where a browser finds it, then keeps the calling thread in the
 * dispatcher's loop while a second thread blocks on standard input.
 */
#include "Platform/htmlhost/markup/tests/MarkupPageServing.h"

#include <atomic>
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
    std::thread waiter([&quit, ui] {
        std::string line;
        std::getline(std::cin, line);
        // Set before the wake, so the woken loop finds its condition true. The end of input ends
        // the wait as a line does.
        quit = true;
        ui->Wake();
    });
    ui->RunUntil([&quit] { return quit.load(); });
    waiter.join();
    return true;
}

} // namespace Platform::Testing
