/*
 * Serves the session pipe one client at a time: a protected record is read, kept as it came,
 * answered in place and sent back encoded. Window operations act on the virtual desktop, while the
 * auto-pivot and UAC prompt requests read the knobs or store a window and message, to which
 * PostAutoPivot and PostUacPrompt later post. The serving thread and outside callers share the
 * requests, knobs, stored windows and log sink, all under mutex_. The helper window has a life of
 * its own, apart from Start and Stop, and ends with the object at the latest.
 */
#include "Simulators/display_service/SessionPipeService.h"
#include "Simulators/display_service/ProtectedRecordReader.h"

#include "Vistrel/plugins/service/PipeMessage.h"
#include "Vistrel/plugins/service/ServiceClient.h"
#include "Vistrel/plugins/service/SessionPipeRecord.h"

#include "Platform/core/FailureText.h"

#include "Platform/core/LastError.h"
#include "Platform/desktop/CurrentDesktop.h"
#include "Platform/desktop/MessageQueue.h"
#include "Platform/desktop/SharedWindows.h"
#include "Platform/desktop/VirtualDesktop.h"
#include "Platform/desktop/Window.h"
#include "Platform/desktop/WindowClass.h"
#include "Platform/desktop/WindowPosition.h"

#include <array>
#include <cstdio>
#include <limits>

namespace Simulators::DisplayService {

SessionPipeService::~SessionPipeService()
{
    Stop();
    SetHelperWindow(false);
}

bool SessionPipeService::Start()
{
    using namespace Lumira::ServiceClient;
    server_ = Platform::NamedPipeServer::Create(SessionPipeName(SessionPipeBaseName), Platform::PipeMode::Message);
    if (!server_) {
        return false;
    }
    thread_ = std::thread([this] { Serve(); });
    return true;
}

void SessionPipeService::Stop()
{
    if (server_) {
        server_->Stop();
    }
    if (thread_.joinable()) {
        thread_.join();
    }
    server_.reset();
}

// Calling it again with the same value changes nothing once the window exists. helper_ is outside
// mutex_, so calls must not overlap.
void SessionPipeService::SetHelperWindow(bool on)
{
    if (!on) {
        if (helper_ != nullptr) {
            Platform::DestroyWindow(helper_);
            helper_ = nullptr;
        }
        return;
    }
    if (helper_ != nullptr) {
        return;
    }
    // Vistrel looks for it from its own process.
    Platform::ExportWindowClass(Lumira::ServiceClient::HelperWindowClass);
    WNDCLASSEX windowClass;
    windowClass.lpszClassName = std::string(Lumira::ServiceClient::HelperWindowClass);
    windowClass.lpfnWndProc = Platform::DefWindowProc;
    // The class stays registered when the window is destroyed, so turning the helper off and on
    // again can report it as existing, which is fine here.
    if (Platform::RegisterClassEx(windowClass) == 0 && Platform::GetLastError() != ERROR_CLASS_ALREADY_EXISTS) {
        return;
    }
    helper_ = Platform::CreateWindowEx(0, Lumira::ServiceClient::HelperWindowClass, "", 0, 0, 0, 0, 0, nullptr, nullptr,
                                       nullptr, nullptr);
}

void SessionPipeService::SetLogSink(std::function<void(const std::string&)> sink)
{
    std::lock_guard lock(mutex_);
    log_ = std::move(sink);
}

std::string SessionPipeService::WindowOperationLine(std::span<const std::uint8_t> record)
{
    static constexpr std::array<const char*, 5> Names{"", "SetWindowPos", "SetWindowPlacement", "RestoreWindow",
                                                      "PostWindowMessage"};
    const Lumira::PipeRecordView view(record);
    const std::uint32_t code = view.Code();
    // Codes 1 to 4 index Names; other codes give an empty line, which Serve does not log.
    if (code < 1 || code >= Names.size()) {
        return {};
    }
    const auto handle = static_cast<std::uintptr_t>(view.Get(Lumira::SessionPipe::Window));
    std::array<char, 160> line{};
    // Code 1 on window 0x20010 that succeeded gives "session SetWindowPos of 0x20010 answered 1",
    // followed by the rectangle the window has now.
    std::snprintf(line.data(), line.size(), "session %s of 0x%lx answered %u", Names[code],
                  static_cast<unsigned long>(handle), static_cast<unsigned>(view.Status()));
    std::string text = line.data();
    RECT rect{};
    // The rectangle is read back from the desktop, so it shows where the window ended up rather
    // than what was asked; a posted message or a refused request has none.
    if (code != Lumira::SessionPipe::PostWindowMessage && view.Status() == 1 &&
        Platform::GetWindowRect(reinterpret_cast<HWND>(handle), &rect)) {
        std::snprintf(line.data(), line.size(), " (now {%ld, %ld, %ld, %ld})", static_cast<long>(rect.left),
                      static_cast<long>(rect.top), static_cast<long>(rect.right), static_cast<long>(rect.bottom));
        text += line.data();
    }
    return text;
}

void SessionPipeService::Serve()
{
    while (auto connection = server_->Accept(Platform::kPipeWaitForever)) {
        // A client that breaks its exchange costs its own connection, never the service.
        try {
            constexpr std::size_t size = Lumira::SessionPipe::RecordSize;
            auto read = ReadProtectedRecord(*connection, size);
            if (!read) {
                continue;
            }
            std::vector<std::uint8_t>& record = *read;
            if (Lumira::PipeRecordView(record).Get(Lumira::PipeRecordHead::Size) != size) {
                continue; // not a session record: dropped unanswered
            }
            std::function<void(const std::string&)> log;
            {
                std::lock_guard lock(mutex_);
                // The copy is taken before Answer writes into the record, so Requests returns what
                // the client sent, refused requests included.
                requests_.push_back(record);
                Answer(record, knobs_, windows_);
                // The sink is copied under the lock and called after it is released, so a sink may
                // call Requests or SetKnobs without deadlocking.
                log = log_;
            }
            if (log) {
                if (const std::string line = WindowOperationLine(record); !line.empty()) {
                    log(line);
                }
            }
            const auto answer = Lumira::PipeMessage::Encode(record);
            if (!answer.empty()) {
                // A client that went away takes its answer with it.
                static_cast<void>(connection->Write(
                    std::span<const std::uint8_t>(answer.data(), Lumira::PipeMessage::FrameSize(record.size()))));
            }
        } catch (...) {
            Platform::LogCaughtException("Display service: a session pipe client");
        }
    }
}

namespace {

// Far beyond any desktop, and far from overflowing a rectangle's sums.
constexpr std::int64_t CoordinateLimit = 0x100000;

bool InRange(std::uint32_t word)
{
    // The word is read as signed: 0xFFFFFFFF is -1 and passes, 0x80000000 is -2147483648 and
    // fails, and 0x100000 (1048576) is the largest value accepted.
    const auto value = static_cast<std::int32_t>(word);
    return value >= -CoordinateLimit && value <= CoordinateLimit;
}

// Only other applications' windows of the virtual desktop are served: a
// record never reaches the service's own windows.
HWND DesktopWindowOf(const Lumira::PipeRecordView& record)
{
    const std::uint64_t value = record.Get(Lumira::SessionPipe::Window);
    if (value < Platform::kVirtualWindowFirst || value >= Platform::kVirtualWindowEnd) {
        return nullptr;
    }
    HWND window = reinterpret_cast<HWND>(static_cast<std::uintptr_t>(value));
    return Platform::IsWindow(window) ? window : nullptr;
}

// HWND_TOP, HWND_BOTTOM, HWND_TOPMOST, HWND_NOTOPMOST or a window of the desktop.
bool IsInsertAfter(std::uint64_t value)
{
    // The special values arrive as unsigned 64-bit words, so 0xFFFFFFFFFFFFFFFE must be read as
    // signed to be recognised as -2.
    const auto signedValue = static_cast<std::int64_t>(value);
    if (signedValue >= -2 && signedValue <= 1) {
        return true;
    }
    return value >= Platform::kVirtualWindowFirst && value < Platform::kVirtualWindowEnd;
}

bool DoSetWindowPos(const Lumira::PipeRecordView& record, HWND window)
{
    using namespace Lumira::SessionPipe;
    const std::uint64_t insertAfter = record.Get(InsertAfter);
    // The position and size must be in range even when the flags tell SetWindowPos to ignore them;
    // one bad word refuses the whole request.
    if (!IsInsertAfter(insertAfter) || !InRange(record.Get(X)) || !InRange(record.Get(Y)) ||
        !InRange(record.Get(Width)) || !InRange(record.Get(Height))) {
        return false;
    }
    return Platform::SetWindowPos(window, reinterpret_cast<HWND>(static_cast<std::intptr_t>(insertAfter)),
                                  static_cast<std::int32_t>(record.Get(X)), static_cast<std::int32_t>(record.Get(Y)),
                                  static_cast<std::int32_t>(record.Get(Width)),
                                  static_cast<std::int32_t>(record.Get(Height)), record.Get(PositionFlags)) != FALSE;
}

bool DoSetWindowPlacement(const Lumira::PipeRecordView& record, HWND window)
{
    using namespace Lumira::SessionPipe;
    const RECT normal = record.Get(NormalPosition);
    for (const std::uint32_t word :
         {record.Get(MinimizedX), record.Get(MinimizedY), record.Get(MaximizedX), record.Get(MaximizedY),
          static_cast<std::uint32_t>(normal.left), static_cast<std::uint32_t>(normal.top),
          static_cast<std::uint32_t>(normal.right), static_cast<std::uint32_t>(normal.bottom)}) {
        if (!InRange(word)) {
            return false;
        }
    }
    WINDOWPLACEMENT placement{};
    placement.length = sizeof(WINDOWPLACEMENT);
    placement.flags = record.Get(PlacementFlags);
    placement.showCmd = record.Get(PlacementShow);
    // The cast through int32_t keeps negative positions negative: 0xFFFFFFFF becomes -1 even where
    // LONG is wider than 32 bits.
    placement.ptMinPosition = POINT{static_cast<LONG>(static_cast<std::int32_t>(record.Get(MinimizedX))),
                                    static_cast<LONG>(static_cast<std::int32_t>(record.Get(MinimizedY)))};
    placement.ptMaxPosition = POINT{static_cast<LONG>(static_cast<std::int32_t>(record.Get(MaximizedX))),
                                    static_cast<LONG>(static_cast<std::int32_t>(record.Get(MaximizedY)))};
    placement.rcNormalPosition = normal;
    return Platform::SetWindowPlacement(window, &placement) != FALSE;
}

bool DoRestoreWindow(HWND window)
{
    // A minimized window is opened; any other keeps its place and size and only goes to the top of
    // the z-order, the null insert-after being HWND_TOP.
    if (Platform::IsIconic(window)) {
        return Platform::OpenIcon(window) != FALSE;
    }
    return Platform::SetWindowPos(window, nullptr, 0, 0, 0, 0, SWP_NOSIZE | SWP_NOMOVE) != FALSE;
}

bool DoPostWindowMessage(const Lumira::PipeRecordView& record, HWND window)
{
    using namespace Lumira::SessionPipe;
    return Platform::PostMessage(window, record.Get(Message), static_cast<WPARAM>(record.Get(WParam)),
                                 static_cast<LPARAM>(record.Get(LParam))) != FALSE;
}

// The window operations 1 to 4 on the virtual desktop: true when done.
bool DoWindowRequest(const Lumira::PipeRecordView& record)
{
    using namespace Lumira::SessionPipe;
    // Serve passes full records, but Answer accepts a span of any length, so a short one is
    // refused before the window fields are read.
    if (record.Length() < RecordSize) {
        return false;
    }
    // Other processes of the root move windows too: start from the desktop as they left it.
    Platform::ResetCurrentDesktop();
    HWND window = DesktopWindowOf(record);
    if (window == nullptr) {
        return false;
    }
    switch (record.Code()) {
    case SetWindowPos:
        return DoSetWindowPos(record, window);
    case SetWindowPlacement:
        return DoSetWindowPlacement(record, window);
    case RestoreWindow:
        return DoRestoreWindow(window);
    case PostWindowMessage:
        return DoPostWindowMessage(record, window);
    default:
        return false;
    }
}

} // namespace

void SessionPipeService::Answer(std::span<std::uint8_t> bytes)
{
    // This overload uses default knobs and a NotifyWindows that is thrown away, so a notify
    // request is answered but registers nothing.
    NotifyWindows windows;
    Answer(bytes, SessionKnobs{}, windows);
}

void SessionPipeService::Answer(std::span<std::uint8_t> bytes, const SessionKnobs& knobs, NotifyWindows& windows)
{
    using namespace Lumira::SessionPipe;
    Lumira::PipeRecord record(bytes);
    const std::uint32_t code = record.Code();
    // Window operations are settled before the knobs are looked at, so refuse has no effect on
    // them; their status is 1 only when the desktop call succeeded.
    if (code >= SetWindowPos && code <= PostWindowMessage) {
        record.SetStatus(DoWindowRequest(record) ? 1 : 0);
        return;
    }
    if (code < AutoPivot || code > FirstRun) {
        // The status word carries the hit-test result (HTCLIENT) and key state
        // (1) of the hit tests and key-state requests; both read as status 1 too.
        record.SetStatus(code >= SetWindowPos && code <= Flag31 ? 1 : 0);
        return;
    }
    // A refused request returns before anything is stored, so windows registered earlier stay
    // registered.
    if (knobs.refuse) {
        record.SetStatus(0);
        return;
    }
    if (code == AutoPivot) {
        switch (record.Get(AutoPivotSub)) {
        case AutoPivotQuery:
            record.Set(AutoPivotBits, knobs.orientationBits);
            record.Set(AutoPivotValue, knobs.orientationValue);
            break;
        // There is one slot, so a new registration replaces the last; stopping writes zeros, which
        // PostTo takes as no registration.
        case AutoPivotStartNotify:
            windows.autoPivotWindow = record.Get(AutoPivotWindow);
            windows.autoPivotMessage = record.Get(Lumira::SessionPipe::AutoPivotMessage);
            break;
        case AutoPivotStopNotify:
            windows.autoPivotWindow = 0;
            windows.autoPivotMessage = 0;
            break;
        default:
            // An unknown sub-request has to return here, or the status 1 at the end would
            // overwrite this 0.
            record.SetStatus(0);
            return;
        }
    } else if (code == UacPromptNotify) {
        // This slot has no stop request; a record with window 0 or message 0 makes PostUacPrompt
        // return false.
        windows.uacPromptWindow = record.Get(UacPromptWindow);
        windows.uacPromptMessage = record.Get(UacPromptMessage);
    }
    // Codes between AutoPivot and FirstRun without a branch above are acknowledged and change
    // nothing else.
    record.SetStatus(1);
}

void SessionPipeService::SetKnobs(const SessionKnobs& knobs)
{
    std::lock_guard lock(mutex_);
    knobs_ = knobs;
}

NotifyWindows SessionPipeService::Windows() const
{
    std::lock_guard lock(mutex_);
    return windows_;
}

namespace {

bool PostTo(std::uint64_t window, std::uint32_t message, WPARAM wParam)
{
    // Zero stands for no registration; Win32 would take a null window as the calling thread's own
    // queue and not fail.
    if (window == 0 || message == 0) {
        return false;
    }
    return Platform::PostMessage(reinterpret_cast<HWND>(static_cast<std::uintptr_t>(window)), message, wParam, 0) !=
           FALSE;
}

} // namespace

bool SessionPipeService::PostAutoPivot(std::int32_t angle) const
{
    // One locked copy gives a window and message of the same registration, and the post itself
    // runs without the lock.
    const NotifyWindows windows = Windows();
    // The angle travels as 32 unsigned bits: -90 becomes 0xFFFFFFA6, without sign extension into a
    // wider WPARAM, so the receiver has to read the low 32 bits as signed.
    return PostTo(windows.autoPivotWindow, windows.autoPivotMessage,
                  static_cast<WPARAM>(static_cast<std::uint32_t>(angle)));
}

bool SessionPipeService::PostUacPrompt() const
{
    const NotifyWindows windows = Windows();
    return PostTo(windows.uacPromptWindow, windows.uacPromptMessage, 0);
}

std::vector<std::vector<std::uint8_t>> SessionPipeService::Requests() const
{
    std::lock_guard lock(mutex_);
    return requests_;
}

} // namespace Simulators::DisplayService
