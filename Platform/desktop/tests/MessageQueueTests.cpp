/*
 * Tests posting, sending, peeking and message loops, within one thread and between several. Posted
 * messages wait in the queue of the window's thread until that thread takes them; a send runs the
 * window procedure on that thread and waits for its answer. The window procedures record what they
 * receive, and the tests compare the records with the threads and order they expect. Where threads
 * must meet at a certain point, promises and joins set the order, so no test relies on sleeping.
 */
#include "DesktopTestSupport.h"

#include "Platform/core/LastError.h"
#include "Platform/desktop/DesktopErrors.h"
#include "Platform/desktop/MessageFilter.h"
#include "Platform/desktop/Timers.h"
#include "Platform/testsupport/TempStateRoot.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>

using namespace Platform;
using namespace DesktopTests;

namespace {

class MessageQueueTest : public DesktopTest {
protected:
    void SetUp() override { ASSERT_NE(RegisterClassWith("QueueClass"), 0); }
};

// Window procedures are plain functions and cannot capture, so the test passes its window through
// this global, which it sets before the other thread starts.
HWND g_mainWindow = nullptr;

// Answers WM_USER+3 by asking the main thread's window while the main thread
// itself still waits for this answer.
LRESULT AskBackProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_USER + 3) {
        // With wParam 2 this sends 20, gets 21 back and answers 22.
        return SendMessage(g_mainWindow, WM_USER + 4, wParam * 10, 0) + 1;
    }
    return RecordingProc(hwnd, message, wParam, lParam);
}

// Written on the window's thread and read by the test only after that thread has been joined.
std::string g_copied;
ULONG_PTR g_copyTag = 0;

LRESULT CopyDataProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_COPYDATA) {
        const auto* data = reinterpret_cast<const COPYDATASTRUCT*>(lParam);
        g_copyTag = data->dwData;
        // Copied by the given length, because the data need not end in a zero and the sender's
        // pointer is good only while the message is handled.
        g_copied.assign(static_cast<const char*>(data->lpData), data->cbData);
        return TRUE;
    }
    return RecordingProc(hwnd, message, wParam, lParam);
}

} // namespace

TEST_F(MessageQueueTest, PostAndSendReachAWindowOfAnotherThreadOnItsThread)
{
    LoopThread loop("QueueClass");
    ASSERT_NE(loop.Window(), nullptr);

    EXPECT_TRUE(PostMessage(loop.Window(), WM_USER + 1, 5, 6));
    // The recording procedure answers wParam plus one, so 42 shows that the other thread's answer
    // came back.
    EXPECT_EQ(SendMessage(loop.Window(), WM_USER + 2, 41, 0), 42);
    DWORD_PTR answer = 0;
    // The return value only tells success from failure; the window's answer, 9 + 1, comes through
    // the last argument.
    EXPECT_NE(SendMessageTimeout(loop.Window(), WM_USER + 2, 9, 0, SMTO_NORMAL, 5000, &answer), 0);
    EXPECT_EQ(answer, 10u);
    // A post gives no answer to wait for, so the loop thread is joined before its records are
    // read.
    loop.Join();

    auto posted = ReceivedOf(WM_USER + 1);
    ASSERT_EQ(posted.size(), 1u);
    EXPECT_EQ(posted[0].wParam, 5u);
    EXPECT_EQ(posted[0].lParam, 6);
    EXPECT_EQ(posted[0].threadId, loop.ThreadId());
    auto sent = ReceivedOf(WM_USER + 2);
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(sent[0].threadId, loop.ThreadId());
    EXPECT_NE(sent[0].threadId, GetCurrentThreadId());
}

TEST_F(MessageQueueTest, SendOnTheWindowsOwnThreadRunsAtOnce)
{
    HWND hwnd = CreateTestWindow("QueueClass");
    EXPECT_EQ(SendMessage(hwnd, WM_USER + 7, 1, 0), 2);
    ASSERT_EQ(ReceivedOf(WM_USER + 7).size(), 1u);
    EXPECT_EQ(ReceivedOf(WM_USER + 7)[0].threadId, GetCurrentThreadId());
    MSG msg;
    // The send called the procedure directly and left nothing in the queue.
    EXPECT_FALSE(PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE));
}

TEST_F(MessageQueueTest, MessageLoopEndsOnQuitAfterThePostedMessages)
{
    struct Case {
        const char* what;
        std::function<void(HWND)> quit;
        WPARAM exitCode;
    };
    const Case cases[] = {
        {"PostQuitMessage", [](HWND) { PostQuitMessage(3); }, 3},
        {"WM_QUIT posted to the window", [](HWND hwnd) { ASSERT_TRUE(PostMessage(hwnd, WM_QUIT, 4, 0)); }, 4},
    };
    for (const Case& c : cases) {
        HWND hwnd = CreateTestWindow("QueueClass");
        ASSERT_TRUE(PostMessage(hwnd, WM_USER + 1, 0, 0));
        ASSERT_TRUE(PostMessage(hwnd, WM_USER + 2, 0, 0));
        c.quit(hwnd);
        // PostQuitMessage holds the quit back until the queue is empty, so a later post still
        // arrives. A posted WM_QUIT is taken at its own place in the queue, and a message posted
        // after it would be left behind.
        if (std::string(c.what) == "PostQuitMessage") {
            ASSERT_TRUE(PostMessage(hwnd, WM_USER + 3, 0, 0)); // still comes before the quit
        }
        MSG quit = RunMessageLoop();
        EXPECT_EQ(quit.message, WM_QUIT) << c.what;
        EXPECT_EQ(quit.wParam, c.exitCode) << c.what;
        std::vector<UINT> expected{WM_USER + 1, WM_USER + 2};
        if (std::string(c.what) == "PostQuitMessage") {
            expected.push_back(WM_USER + 3);
        }
        EXPECT_EQ(MessagesOf(hwnd, {WM_USER + 1, WM_USER + 2, WM_USER + 3}), expected) << c.what;
        MSG msg;
        // The quit must be used up as well; one left over would end the next round's loop early.
        EXPECT_FALSE(PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) << c.what;
        DestroyWindow(hwnd);
    }
}

TEST_F(MessageQueueTest, AWindowThatIsGoneRefusesMessagesAndTimers)
{
    HWND hwnd = CreateTestWindow("QueueClass");
    ASSERT_TRUE(DestroyWindow(hwnd));
    struct Case {
        const char* what;
        std::function<bool()> call;
    };
    const Case cases[] = {
        {"PostMessage", [&] { return PostMessage(hwnd, WM_USER, 0, 0) != FALSE; }},
        {"SendMessage", [&] { return SendMessage(hwnd, WM_USER, 0, 0) != 0; }},
        {"SendMessageTimeout", [&] { return SendMessageTimeout(hwnd, WM_USER, 0, 0, 0, 100, nullptr) != 0; }},
        {"SetTimer", [&] { return SetTimer(hwnd, 1, 100) != 0; }},
        {"DispatchMessage", [&] {
             // Built by hand, like a message taken from the queue just before its window was
             // destroyed. Dispatching gives no success flag, so the record decides.
             MSG msg{hwnd, WM_USER, 0, 0, 0, {}};
             DispatchMessage(&msg);
             return !ReceivedOf(WM_USER).empty();
         }},
    };
    for (const Case& c : cases) {
        // Cleared for every row, because each call expects the same error and an old one would
        // hide a call that sets none.
        SetLastError(0);
        EXPECT_FALSE(c.call()) << c.what;
        EXPECT_EQ(GetLastError(), ERROR_INVALID_WINDOW_HANDLE) << c.what;
    }
    EXPECT_TRUE(ReceivedOf(WM_USER).empty());
}

TEST_F(MessageQueueTest, MessagesPostedToAWindowGoWithIt)
{
    HWND hwnd = CreateTestWindow("QueueClass");
    HWND other = CreateTestWindow("QueueClass");
    ASSERT_TRUE(PostMessage(hwnd, WM_USER + 1, 0, 0));
    ASSERT_TRUE(PostMessage(other, WM_USER + 2, 0, 0));
    DestroyWindow(hwnd);
    MSG msg;
    // The destroyed window's message was posted first, so this peek would return it if it had
    // stayed in the queue.
    ASSERT_TRUE(PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE));
    EXPECT_EQ(msg.hwnd, other);
    EXPECT_FALSE(PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE));
}

TEST_F(MessageQueueTest, SendMessageTimeoutGivesUpOnTheClockAndWithdrawsTheMessage)
{
    // One promise hands the new window to the test; the other keeps its thread from taking
    // messages until the timeout has been checked.
    std::promise<HWND> created;
    std::promise<void> pump;
    auto createdFuture = created.get_future();
    std::thread busy([&created, pumpFuture = pump.get_future()]() mutable {
        HWND hwnd = CreateTestWindow("QueueClass", HWND_MESSAGE);
        created.set_value(hwnd);
        pumpFuture.wait(); // busy: takes no messages yet
        MSG msg;
        while (PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) {
            DispatchMessage(&msg);
        }
    });
    HWND hwnd = createdFuture.get();
    // Lets the test clock move by itself, so the 5000 ms timeout runs out in clock time, as the
    // difference measured below shows.
    TestClock().SetAutoAdvance(true);
    const std::uint64_t before = TestClock().TickCount64();

    // A marker value: a send that times out must leave the caller's variable untouched.
    DWORD_PTR answer = 77;
    SetLastError(0);
    EXPECT_EQ(SendMessageTimeout(hwnd, WM_USER + 5, 1, 0, SMTO_ABORTIFHUNG, 5000, &answer), 0);
    EXPECT_EQ(GetLastError(), ERROR_TIMEOUT);
    EXPECT_EQ(answer, 77u);
    EXPECT_GE(TestClock().TickCount64() - before, 5000u);

    // Only now does the thread pump its queue, so a message not withdrawn would run here and
    // appear in the record.
    pump.set_value();
    busy.join();
    EXPECT_TRUE(ReceivedOf(WM_USER + 5).empty()) << "a withdrawn message must not run later";
}

TEST_F(MessageQueueTest, SendToAThreadThatEndsWithoutAnsweringFails)
{
    std::promise<HWND> created;
    std::promise<void> end;
    auto createdFuture = created.get_future();
    // This thread owns a window but never takes a message, so a send to it can end only when the
    // thread does.
    std::thread quitter([&created, endFuture = end.get_future()]() mutable {
        created.set_value(CreateTestWindow("QueueClass", HWND_MESSAGE));
        endFuture.wait();
    });
    HWND hwnd = createdFuture.get();
    std::promise<LRESULT> sendResult;
    auto sendFuture = sendResult.get_future();
    DWORD error = 0;
    // The send blocks, so it gets a thread of its own while the test ends the window's thread.
    std::thread sender([&] {
        sendResult.set_value(SendMessage(hwnd, WM_USER + 6, 1, 0));
        // The last error belongs to the calling thread, so it has to be read here and not in the
        // test's thread.
        error = GetLastError();
    });
    // The send may already be waiting now or may start after the window is gone; both orders must
    // give 0 and the same error.
    end.set_value();
    quitter.join();
    EXPECT_EQ(sendFuture.get(), 0);
    // The error is stored after the promise is set, so having the result is not enough: the join
    // must come before the error is read.
    sender.join();
    EXPECT_EQ(error, ERROR_INVALID_WINDOW_HANDLE);
    EXPECT_TRUE(ReceivedOf(WM_USER + 6).empty());
}

TEST_F(MessageQueueTest, TwoThreadsSendingToEachOtherDoNotDeadlock)
{
    ASSERT_NE(RegisterClassWith("AskBack", AskBackProc), 0);
    // Set before the loop thread exists, because AskBackProc reads it on that thread.
    g_mainWindow = CreateTestWindow("QueueClass");
    LoopThread loop("AskBack");
    // The loop thread's answer needs the main thread's window, which answers
    // WM_USER+4 (wParam + 1) while the main thread waits in its own send.
    EXPECT_EQ(SendMessage(loop.Window(), WM_USER + 3, 2, 0), 20 + 1 + 1);
    auto asked = ReceivedOf(WM_USER + 4);
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0].threadId, GetCurrentThreadId());
}

TEST_F(MessageQueueTest, CopyDataIsCopiedAcrossThreadsAndCannotBePosted)
{
    ASSERT_NE(RegisterClassWith("CopyData", CopyDataProc), 0);
    LoopThread loop("CopyData");
    {
        // The payload ends with this block, so the later comparison proves that the procedure kept
        // its own copy. The send waits for the answer, which keeps the bytes alive long enough.
        std::string payload = "monitor-key 42";
        COPYDATASTRUCT data{7, static_cast<DWORD>(payload.size()), payload.data()};
        EXPECT_EQ(SendMessage(loop.Window(), WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&data)), TRUE);
    }
    loop.Join();
    EXPECT_EQ(g_copied, "monitor-key 42");
    EXPECT_EQ(g_copyTag, 7u);

    HWND hwnd = CreateTestWindow("CopyData");
    COPYDATASTRUCT data{1, 0, nullptr};
    SetLastError(0);
    // A post returns before the window has read the data, so the pointer could outlive what it
    // points to. The window is valid, which leaves the message itself as the reason for the
    // refusal.
    EXPECT_FALSE(PostMessage(hwnd, WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&data)));
    EXPECT_EQ(GetLastError(), ERROR_MESSAGE_SYNC_ONLY);
}

TEST_F(MessageQueueTest, PeekMessageHonoursRemovalAndFilters)
{
    HWND hwnd = CreateTestWindow("QueueClass");
    HWND other = CreateTestWindow("QueueClass");
    ASSERT_TRUE(PostMessage(hwnd, WM_USER + 1, 0, 0));
    // Posted between the two window messages, so the filters below have to skip earlier entries to
    // find their match.
    ASSERT_TRUE(PostThreadMessage(GetCurrentThreadId(), WM_APP + 1, 0, 0));
    ASSERT_TRUE(PostMessage(other, WM_USER + 2, 0, 0));
    // As a filter, the handle value -1 selects messages posted to the thread, which have no
    // window.
    const HWND threadOnly = reinterpret_cast<HWND>(static_cast<std::intptr_t>(-1));
    struct Case {
        const char* what;
        HWND filter;
        UINT min;
        UINT max;
        HWND expectedWindow;
        UINT expectedMessage;
    };
    const Case cases[] = {
        {"everything", nullptr, 0, 0, hwnd, WM_USER + 1},
        {"range", nullptr, WM_APP, WM_APP + 10, nullptr, WM_APP + 1},
        {"thread messages", threadOnly, 0, 0, nullptr, WM_APP + 1},
        {"one window", other, 0, 0, other, WM_USER + 2},
    };
    for (const Case& c : cases) {
        MSG msg;
        // Nothing is removed, so every row searches the same three messages and the count below
        // still finds them all.
        ASSERT_TRUE(PeekMessage(&msg, c.filter, c.min, c.max, PM_NOREMOVE)) << c.what;
        EXPECT_EQ(msg.hwnd, c.expectedWindow) << c.what;
        EXPECT_EQ(msg.message, c.expectedMessage) << c.what;
    }
    MSG msg;
    int taken = 0;
    while (PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) {
        ++taken;
    }
    EXPECT_EQ(taken, 3);
    DestroyWindow(other);
    EXPECT_FALSE(PeekMessage(&msg, other, 0, 0, PM_NOREMOVE));
    // An invalid window gives -1 at once instead of waiting; 0 would mean WM_QUIT, so a loop that
    // only tests for nonzero would go on.
    EXPECT_EQ(GetMessage(&msg, other, 0, 0), -1);
}

TEST_F(MessageQueueTest, ThreadMessagesNeedTheThreadsQueue)
{
    // The promises fix the order: the worker runs without a queue, a post to it fails, the worker
    // makes its queue, and a second post succeeds.
    std::promise<DWORD> started;
    std::promise<void> makeQueue;
    std::promise<void> queueMade;
    auto startedFuture = started.get_future();
    auto queueMadeFuture = queueMade.get_future();
    MSG received{};
    std::thread worker([&, makeQueueFuture = makeQueue.get_future()]() mutable {
        started.set_value(GetCurrentThreadId());
        makeQueueFuture.wait();
        MSG msg;
        // The usual way to get a queue; nothing is there yet.
        static_cast<void>(PeekMessage(&msg, nullptr, 0, 0, PM_NOREMOVE));
        queueMade.set_value();
        // Waits for the test's second post. Above zero means a real message, since 0 is WM_QUIT
        // and -1 an error.
        EXPECT_GT(GetMessage(&received, nullptr, 0, 0), 0);
    });
    DWORD workerId = startedFuture.get();
    SetLastError(0);
    // The worker is running but has not yet called a message function, so there is no queue to
    // post to.
    EXPECT_FALSE(PostThreadMessage(workerId, WM_APP + 9, 1, 2));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_THREAD_ID);
    makeQueue.set_value();
    queueMadeFuture.wait();
    EXPECT_TRUE(PostThreadMessage(workerId, WM_APP + 9, 1, 2));
    // The worker writes the received message, so it is read only after the join.
    worker.join();
    EXPECT_EQ(received.hwnd, nullptr);
    EXPECT_EQ(received.message, WM_APP + 9);
    EXPECT_EQ(received.wParam, 1u);
    SetLastError(0);
    EXPECT_FALSE(PostThreadMessage(workerId, WM_APP + 9, 1, 2)) << "the queue ends with its thread";
    EXPECT_EQ(GetLastError(), ERROR_INVALID_THREAD_ID);
}

TEST_F(MessageQueueTest, AFullQueueRefusesFurtherPosts)
{
    HWND hwnd = CreateTestWindow("QueueClass");
    // Exactly MaxPostedMessages posts fit; the limit counts what is waiting, so taking one message
    // out makes room again.
    for (std::size_t i = 0; i < MaxPostedMessages; ++i) {
        ASSERT_TRUE(PostMessage(hwnd, WM_USER, i, 0)) << i;
    }
    SetLastError(0);
    EXPECT_FALSE(PostMessage(hwnd, WM_USER, 0, 0));
    EXPECT_EQ(GetLastError(), ERROR_NOT_ENOUGH_QUOTA);
    MSG msg;
    ASSERT_TRUE(PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE));
    EXPECT_TRUE(PostMessage(hwnd, WM_USER, 0, 0));
}
