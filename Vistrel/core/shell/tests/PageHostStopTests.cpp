/*
 * Checks that a page host can be stopped from the very thread a page call is waiting on. A client
 * thread posts a call, the host's handler signals a promise and then blocks in SendMessage to a
 * window of the test thread, and that thread stops the host while pumping messages so that the
 * send can return.
 */
#include "Vistrel/core/shell/PageHostStop.h"
#include "Vistrel/core/shell/tests/ShellFixture.h"

#include "Platform/desktop/MessageQueue.h"

#include "Platform/htmlhost/testing/HttpClient.h"

#include <gtest/gtest.h>

#include <future>

namespace Lumira {
namespace {

constexpr UINT AskMessage = WM_APP + 5;

LRESULT AnsweringProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    return message == AskMessage ? 42 : Platform::DefWindowProc(hwnd, message, wParam, lParam);
}

class PageHostStopTest : public Testing::ShellTest {};

// A page call waiting for this thread's window while this thread stops the host.
TEST_F(PageHostStopTest, APageCallWaitingForTheStoppingThreadIsAnswered)
{
    WNDCLASSEX windowClass;
    windowClass.lpfnWndProc = &AnsweringProc;
    windowClass.lpszClassName = "PageCallTarget";
    ASSERT_TRUE(Platform::RegisterClassEx(windowClass));
    HWND window = Platform::CreateWindowEx(0, "PageCallTarget", "", WS_POPUP, 0, 0, 0, 0, nullptr, nullptr, nullptr,
                                           nullptr);
    std::promise<void> entered;
    std::atomic<LRESULT> answer{0};
    Platform::HtmlHost host;
    ASSERT_TRUE(host.Start(Root(), [&](const std::string&, const std::vector<std::string>&) {
        entered.set_value();
        answer = Platform::SendMessage(window, AskMessage, 0, 0);
        return std::string("null");
    }));
    std::thread client([&] {
        Platform::Testing::HttpClient http(host.Port());
        http.Post("/call", {{"X-Host-Token", host.Token()}}, R"({"method":"getData"})", "application/json");
    });
    // Stopping before the handler has been entered would leave no call in progress, and the test
    // would prove nothing.
    entered.get_future().wait();
    // The quit goes in before the stop, so the pumping loop meets it and has to hand it back to
    // the queue for the GetMessage below.
    Platform::PostQuitMessage(3);
    StopPageHostWhilePumping(host);
    client.join();
    EXPECT_EQ(answer.load(), 42);
    MSG message;
    EXPECT_EQ(Platform::GetMessage(&message, nullptr, 0, 0), FALSE); // the quit is kept
    EXPECT_EQ(message.wParam, 3u);
    Platform::DestroyWindow(window);
}

} // namespace
} // namespace Lumira
