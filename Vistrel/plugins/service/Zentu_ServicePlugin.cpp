/*
 * Packs requests into fixed-size records, sends them to the display service over a pipe and reads
 * any answer back out of the same record. Session records go to a pipe named for the session,
 * generic records through SendGenericRequest; most methods fill fields, send, and copy results out
 * only on success. Key-state and window operations first look for a helper window and act directly
 * through the platform when there is none. Notifications come the other way, through a listener
 * window owned here, and the plug-in turns Ready only once that window exists.
 */
#include "Vistrel/plugins/service/Zentu_ServicePlugin.h"

#include "Vistrel/plugins/service/AutoPivotAnswer.h"
#include "Vistrel/plugins/service/GenericPipeRecord.h"
#include "Vistrel/plugins/service/PipeMessage.h"
#include "Vistrel/plugins/service/ServiceClient.h"
#include "Vistrel/plugins/service/SessionPipeRecord.h"

#include "Vistrel/core/diagnostics/DebugPrint.h"
#include "Vistrel/core/features/ZentuAutoPivotEventArgs.h"
#include "Vistrel/core/product/IProduct.h"
#include "Vistrel/core/product/IStorage.h"

#include "Platform/core/ProcessReset.h"
#include "Platform/devices/ServiceControlManager.h"
#include "Platform/files/ExclusiveFile.h"
#include "Platform/files/WindowsPath.h"
#include "Platform/desktop/KeyState.h"
#include "Platform/desktop/Menus.h"
#include "Platform/desktop/MessageQueue.h"
#include "Platform/desktop/Window.h"
#include "Platform/desktop/WindowMessages.h"

#include <array>
#include <atomic>
#include <cstdio>

namespace Lumira {

namespace {

using SessionRecord = OwnedPipeRecord<SessionPipe::RecordSize>;
using GenericRecord = OwnedPipeRecord<GenericPipe::RecordSize>;

// These limits are checked before a machine registry write is packed, and a size at the limit
// still passes: a key of 299 bytes is sent, one of 300 is refused.
constexpr std::size_t MaxKeyBytes = 299;
constexpr std::size_t MaxNameBytes = 99;
constexpr std::size_t MaxDataBytes = 100;

// -1 until asked, then 0 or 1, for the rest of the process.
std::atomic<int>& ServiceInstalledAnswer()
{
    static std::atomic<int> answer{-1};
    // The static's initializer runs once, on the first call, and registers a reset that puts -1
    // back, so that the next question goes to the service manager again. The comma expression only
    // gives the static a value to hold.
    static const bool registered = (Platform::RegisterProcessReset([] { answer.store(-1); }), true);
    (void)registered;
    return answer;
}

std::uint64_t Handle(HWND window) { return static_cast<std::uint64_t>(reinterpret_cast<std::uintptr_t>(window)); }
// Keeps the sign when a narrower value goes into a 64-bit field: -1 becomes 0xFFFFFFFFFFFFFFFF,
// not 0x00000000FFFFFFFF.
std::uint64_t SignExtended(std::int64_t value) { return static_cast<std::uint64_t>(value); }

// x in the low 16 bits, y in the next 16, as WM_NCHITTEST takes them.
LPARAM PointParam(std::int32_t x, std::int32_t y)
{
    // Negative coordinates, as on a screen left of or above the primary one, keep their low 16
    // bits in two's complement: x = -5 and y = 10 give 0x000AFFFB.
    return MAKELPARAM(static_cast<WORD>(x & 0xFFFF), static_cast<WORD>(y & 0xFFFF));
}

} // namespace

// The callback captures this object but runs on the listener's thread, which does not exist until
// SetReady starts it, so it cannot reach a half-built plug-in.
Zentu_ServicePlugin::Zentu_ServicePlugin(IProduct* owner)
    : PlugInBase(owner, Id), listener_(this, [this] { OnListenerReady(); })
{
}

// The listener's thread calls back into this object, so it is stopped here, before the members are
// destroyed. After OnStop this does nothing more.
Zentu_ServicePlugin::~Zentu_ServicePlugin() { StopListener(); }

std::int32_t Zentu_ServicePlugin::SetReady()
{
    // Read before the thread starts, because the listener may change the state at once. The caller
    // gets the state from before the call; Ready follows later, from OnListenerReady.
    const std::int32_t previous = GetState();
    // The exchange lets one caller through, however many call at the same time; StopListener sets
    // the flag back to 0, after which the listener can be started again.
    if (started_.exchange(1) == 0) {
        listener_.Start();
    }
    return previous;
}

void Zentu_ServicePlugin::OnListenerReady()
{
    // Runs on the listener's thread, after the window handle is published and before the first
    // message is taken, so whoever reacts to Ready can already register for notifications.
    ChangeState(Ready);
    // Announced once more, so a plug-in that missed the change still learns it.
    Announce(GetState());
}

void Zentu_ServicePlugin::OnStop() { StopListener(); }

void Zentu_ServicePlugin::StopListener()
{
    // OnStop and the destructor both come here; the exchange makes the first one stop the listener
    // and the other return. A listener that was never started is left alone.
    if (started_.exchange(0) == 1) {
        listener_.Stop();
    }
}

bool Zentu_ServicePlugin::GetName(std::string& name) const
{
    name = "ServicePlugin"; // the name of the plain service plug-in it extends
    return true;
}

bool Zentu_ServicePlugin::SetPcMode(bool computerMode)
{
    return SendSessionCode(SessionPipe::PcMode, {{SessionPipe::ReportValue, computerMode ? 1u : 0u}});
}

bool Zentu_ServicePlugin::StartUacPromptNotify()
{
    SessionRecord record(SessionPipe::UacPromptNotify);
    // The handle is 0 until the listener has made its window, so this request has a window to name
    // only once the plug-in is Ready. StartAutoPivotNotify has the same precondition.
    record.Set(SessionPipe::UacPromptWindow, Handle(listener_.Window()));
    record.Set(SessionPipe::UacPromptMessage, IZentuService::UacPromptMessage);
    return SendSessionRequest(record.Bytes());
}

void Zentu_ServicePlugin::RaiseUacPrompt()
{
    // Reached from the listener's window procedure, so the owner is called on the listener's
    // thread. The arguments live on the stack and last only for the call; without an owner the
    // event is dropped.
    if (IProduct* owner = GetOwner()) {
        const DataEventArgs args{std::string(UacPromptEvent)};
        owner->RaiseData(Id, &args);
    }
}

bool Zentu_ServicePlugin::SendPanelReport(std::uint32_t code, std::string_view identifier, std::uint32_t first,
                                          std::uint32_t extra, std::uint32_t second)
{
    SessionRecord record(code);
    record.Set(SessionPipe::PanelFirst, first);
    record.Set(SessionPipe::PanelExtra, extra);
    record.Set(SessionPipe::PanelSecond, second);
    // Cut to what the record holds, its last unit kept for the zero.
    record.Set(SessionPipe::PanelIdentifier, identifier);
    return SendSessionRequest(record.Bytes());
}

bool Zentu_ServicePlugin::ReportProductPanel(std::string_view identifier, std::uint32_t value)
{
    // A single value fills both the first and the second field, with 0 in the extra one;
    // ReportPanel does the same under another code.
    return SendPanelReport(SessionPipe::ProductPanel, identifier, value, 0, value);
}

bool Zentu_ServicePlugin::ReportFirstRun(std::uint32_t value)
{
    return SendSessionCode(SessionPipe::FirstRun, {{SessionPipe::ReportValue, value}});
}

bool Zentu_ServicePlugin::ReportPanelEx(std::string_view identifier, std::uint32_t value, std::uint32_t extra)
{
    // Shares its code with ReportPanel, which sends 0 in the extra field. Adding 1 keeps the two
    // apart: an extra of 0 travels as 1, and 4 as 5. The largest 32-bit value would wrap to 0 and
    // look like a plain report.
    return SendPanelReport(SessionPipe::Panel, identifier, value, extra + 1, value);
}

bool Zentu_ServicePlugin::ReportPanel(std::string_view identifier, std::uint32_t value)
{
    return SendPanelReport(SessionPipe::Panel, identifier, value, 0, value);
}

bool Zentu_ServicePlugin::ReportPanelPair(std::string_view identifier, std::uint32_t first, std::uint32_t second)
{
    // The second value goes into both the first and the extra field, and the first value into the
    // second field: the pair 3, 7 is sent as first 7, extra 7, second 3.
    return SendPanelReport(SessionPipe::PanelPair, identifier, second, second, first);
}

std::optional<AutoPivotAnswer> Zentu_ServicePlugin::QueryOrientations()
{
    SessionRecord record(SessionPipe::AutoPivot);
    record.Set(SessionPipe::AutoPivotSub, SessionPipe::AutoPivotQuery);
    // The answer comes back in the record that carried the request, so it is read from there after
    // the exchange. An empty optional means the exchange failed, which differs from an answer that
    // says unsupported.
    if (!SendSessionRequest(record.Bytes())) {
        return std::nullopt;
    }
    return ReadAutoPivotAnswer(record.Bytes());
}

bool Zentu_ServicePlugin::QueryAutoPivot(bool& supported)
{
    const auto answer = QueryOrientations();
    // The return value tells whether an answer came, and the output whether the feature is there;
    // on failure the output keeps what the caller had in it.
    if (!answer) {
        return false;
    }
    supported = answer->Supported();
    return true;
}

bool Zentu_ServicePlugin::StartAutoPivotNotify()
{
    SessionRecord record(SessionPipe::AutoPivot);
    record.Set(SessionPipe::AutoPivotSub, SessionPipe::AutoPivotStartNotify);
    record.Set(SessionPipe::AutoPivotWindow, Handle(listener_.Window()));
    record.Set(SessionPipe::AutoPivotMessage, IZentuService::AutoPivotMessage);
    return SendSessionRequest(record.Bytes());
}

bool Zentu_ServicePlugin::StopAutoPivotNotify()
{
    return SendSessionCode(SessionPipe::AutoPivot, {{SessionPipe::AutoPivotSub, SessionPipe::AutoPivotStopNotify}});
}

bool Zentu_ServicePlugin::GetAutoPivotOrientations(std::int32_t& value, std::vector<std::int32_t>& angles)
{
    const auto answer = QueryOrientations();
    if (!answer) {
        return false;
    }
    value = answer->value;
    const auto found = answer->Angles();
    // The angles are appended, not replaced, so a caller that reuses a vector must clear it first.
    // Neither output is touched when the query fails.
    angles.insert(angles.end(), found.begin(), found.end());
    return true;
}

void Zentu_ServicePlugin::RaiseAutoPivot(std::int32_t value)
{
    if (IProduct* owner = GetOwner()) {
        const ZentuAutoPivotEventArgs args(value);
        owner->RaiseData(Id, &args);
    }
}

bool Zentu_ServicePlugin::QueryText(std::string& text)
{
    GenericRecord record(GenericPipe::TextQuery);
    // Any result but 0 is an answer; an exchange that failed leaves the 0 sent.
    if (!SendGenericRequest(record.Bytes()) && record.Status() == 0) {
        return false;
    }
    // Taken with the check above, the status alone decides: a failed send whose record came back
    // with status 5 still gives its text, while a successful one with status 0 gives none and
    // leaves the output unchanged.
    if (record.Status() == 0) {
        return false;
    }
    text = std::string(record.Get(GenericPipe::AnswerText));
    return true;
}

bool Zentu_ServicePlugin::CallWithFileLocked(std::string_view folder, std::string_view fileName, std::string_view text)
{
    // Held without sharing while the service reads it; a missing file is not held.
    std::optional<Platform::ExclusiveFile> held;
    // A path that cannot be mapped leaves nothing held, and the request is sent all the same.
    if (const auto path = Platform::MapWindowsPath(Platform::JoinWindowsPath(folder, fileName))) {
        held = Platform::ExclusiveFile::Open(*path, Platform::ExclusiveFile::Mode::ReadExisting);
    }
    // The file is released when this function returns, after the exchange, so the hold must stay a
    // local of this function and be taken before the send.
    return SendTexts3(folder, fileName, text);
}
std::string Zentu_ServicePlugin::GetSessionPipeName()
{
    // Built on first use and then kept for the life of the plug-in; call_once makes concurrent
    // first callers wait for one result. Callers get a copy of the string.
    std::call_once(sessionPipeOnce_, [this] { sessionPipeName_ = ServiceClient::SessionPipeName(ServiceClient::SessionPipeBaseName); });
    return sessionPipeName_;
}

std::string Zentu_ServicePlugin::GetSecondSessionPipeName()
{
    // The product names no pipe of this kind: the name is the session suffix alone.
    std::call_once(secondSessionPipeOnce_, [this] { secondSessionPipeName_ = ServiceClient::SessionPipeName({}); });
    return secondSessionPipeName_;
}

bool Zentu_ServicePlugin::SendSessionRequest(std::span<std::uint8_t> record)
{
    return ServiceClient::SendSessionRequest(GetSessionPipeName(), record);
}

bool Zentu_ServicePlugin::SendSecondSessionRequest(std::span<std::uint8_t> record)
{
    if (ServiceClient::SendSessionRequest(GetSecondSessionPipeName(), record)) {
        return true;
    }
    ErrorPrintW("[ServicePlugin::SendSecondSessionRequest] request %u failed: the second session pipe has no name.\n",
                PipeRecordView(record).Code());
    return false;
}

bool Zentu_ServicePlugin::SendGenericRequest(std::span<std::uint8_t> record)
{
    return ServiceClient::SendGenericRequest(record);
}

bool Zentu_ServicePlugin::SendSessionCode(std::uint32_t code,
                                          std::initializer_list<std::pair<U32Field, std::uint32_t>> fields)
{
    // The record is local and gone on return, so this suits requests where success is all the
    // caller needs. Requests with an answer to read build their own record. An empty field list
    // sends the bare code, as SendRequest18 does.
    SessionRecord record(code);
    for (const auto& [field, value] : fields) {
        record.Set(field, value);
    }
    return SendSessionRequest(record.Bytes());
}

bool Zentu_ServicePlugin::SendFlag(std::uint32_t code, U32Field field, bool flag)
{
    return SendSessionCode(code, {{field, flag ? 1u : 0u}});
}

bool Zentu_ServicePlugin::SendGenericValue(std::uint32_t code, std::uint32_t value)
{
    GenericRecord record(code);
    record.Set(GenericPipe::Value, value);
    return SendGenericRequest(record.Bytes());
}

bool Zentu_ServicePlugin::IsOwnMachineKey(std::string_view key)
{
    // The registry root comes from the owner, which must also implement IStorage. With no owner,
    // or one without storage, no key counts as the application's own, and both machine registry
    // writers refuse.
    auto* storage = dynamic_cast<IStorage*>(GetOwner());
    return storage != nullptr && ServiceClient::IsApplicationMachineKey(key, storage->GetRegistryRoot());
}

bool Zentu_ServicePlugin::SendTexts3(std::string_view first, std::string_view second, std::string_view third)
{
    GenericRecord record(GenericPipe::Texts);
    record.Set(GenericPipe::FirstText, first);
    record.Set(GenericPipe::SecondText, second);
    record.Set(GenericPipe::ThirdText, third);
    return SendGenericRequest(record.Bytes());
}

bool Zentu_ServicePlugin::SendCommandText(std::string_view text)
{
    GenericRecord record(GenericPipe::CommandText);
    record.Set(GenericPipe::Command, text);
    return SendGenericRequest(record.Bytes());
}

bool Zentu_ServicePlugin::WriteMachineRegistryString(std::string_view key, std::string_view name, std::string_view value)
{
    // Anything too long is refused before a record is built, rather than cut. The value text
    // shares the name's limit of 99 bytes, whereas the binary data in Write may have 100.
    if (key.size() > MaxKeyBytes || name.size() > MaxNameBytes || value.size() > MaxNameBytes || !IsOwnMachineKey(key)) {
        return false;
    }
    GenericRecord record(GenericPipe::MachineText);
    record.Set(GenericPipe::Key, key);
    record.Set(GenericPipe::ValueName, name);
    record.Set(GenericPipe::ValueText, value);
    return SendGenericRequest(record.Bytes());
}

bool Zentu_ServicePlugin::GetAsyncKeyState(std::int32_t virtualKey, std::int16_t& state)
{
    // The window methods from here to ShowWindow make the same choice. It is made again on each
    // call, so two calls in a row may take different routes when the helper window comes or goes.
    if (!IsHelperWindowPresent()) {
        state = Platform::GetAsyncKeyState(virtualKey);
        return true;
    }
    SessionRecord record(SessionPipe::AsyncKeyState);
    record.Set(SessionPipe::VirtualKey, SignExtended(virtualKey));
    if (!SendSessionRequest(record.Bytes())) {
        return false;
    }
    // The key state travels in the low 16 bits of the status. The cast brings the sign back:
    // 0x8000 becomes -32768, the set top bit by which Windows marks a key that is down.
    state = static_cast<std::int16_t>(record.Status() & 0xFFFF);
    return true;
}

bool Zentu_ServicePlugin::HitTestCursor(HWND window, std::uint32_t& result)
{
    if (!IsHelperWindowPresent()) {
        POINT cursor;
        // Only a null output is refused.
        static_cast<void>(Platform::GetCursorPos(&cursor));
        // SendMessage waits for the window's own answer. Hit-test codes can be negative, so
        // HTTRANSPARENT, which is -1, reaches the caller as 0xFFFFFFFF and must be cast back to a
        // signed type before comparing.
        result = static_cast<std::uint32_t>(Platform::SendMessage(window, WM_NCHITTEST, 0, PointParam(cursor.x, cursor.y)));
        return true;
    }
    SessionRecord record(SessionPipe::HitTestCursor);
    // Only the window is sent; unlike HitTestPoint, this request carries no position.
    record.Set(SessionPipe::Window, Handle(window));
    if (!SendSessionRequest(record.Bytes())) {
        return false;
    }
    result = record.Status();
    return true;
}

bool Zentu_ServicePlugin::HitTestPoint(HWND window, std::int32_t x, std::int32_t y, std::uint32_t& result)
{
    if (!IsHelperWindowPresent()) {
        result = static_cast<std::uint32_t>(Platform::SendMessage(window, WM_NCHITTEST, 0, PointParam(x, y)));
        return true;
    }
    SessionRecord record(SessionPipe::HitTestPoint);
    record.Set(SessionPipe::Window, Handle(window));
    // Going through 32 bits leaves the upper half of the field zero: x = 0 and y = -1 travel as
    // 0x00000000FFFF0000. PostWindowMessage sign-extends its lParam instead.
    record.Set(SessionPipe::LParam, static_cast<std::uint64_t>(static_cast<std::uint32_t>(PointParam(x, y))));
    if (!SendSessionRequest(record.Bytes())) {
        return false;
    }
    result = record.Status();
    return true;
}

bool Zentu_ServicePlugin::PostWindowMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (!IsHelperWindowPresent()) {
        // True means the message was queued, not that the window has handled it.
        return Platform::PostMessage(window, message, wParam, lParam) != FALSE;
    }
    SessionRecord record(SessionPipe::PostWindowMessage);
    record.Set(SessionPipe::Window, Handle(window));
    record.Set(SessionPipe::Message, message);
    // wParam is unsigned and is widened with zeros, lParam is signed and keeps its sign, so an
    // lParam of -1 stays -1 in the 64-bit field even from a 32-bit process.
    record.Set(SessionPipe::WParam, static_cast<std::uint64_t>(wParam));
    record.Set(SessionPipe::LParam, SignExtended(lParam));
    return SendSessionRequest(record.Bytes());
}

bool Zentu_ServicePlugin::SetWindowPos(HWND window, HWND insertAfter, int x, int y, int width, int height, UINT flags)
{
    if (!IsHelperWindowPresent()) {
        return Platform::SetWindowPos(window, insertAfter, x, y, width, height, flags) != FALSE;
    }
    SessionRecord record(SessionPipe::SetWindowPos);
    record.Set(SessionPipe::Window, Handle(window));
    // This may be a marker instead of a real window: HWND_TOPMOST is -1 and HWND_NOTOPMOST is -2.
    // Sign extension keeps such markers intact in the 64-bit field, which Handle would not do in a
    // 32-bit process.
    record.Set(SessionPipe::InsertAfter, SignExtended(reinterpret_cast<std::intptr_t>(insertAfter)));
    // Negative positions travel as their 32-bit pattern: -8 is sent as 0xFFFFFFF8.
    record.Set(SessionPipe::X, static_cast<std::uint32_t>(x));
    record.Set(SessionPipe::Y, static_cast<std::uint32_t>(y));
    record.Set(SessionPipe::Width, static_cast<std::uint32_t>(width));
    record.Set(SessionPipe::Height, static_cast<std::uint32_t>(height));
    record.Set(SessionPipe::PositionFlags, flags);
    return SendSessionRequest(record.Bytes());
}

bool Zentu_ServicePlugin::SetWindowPlacement(HWND window, const WINDOWPLACEMENT& placement)
{
    if (!IsHelperWindowPresent()) {
        return Platform::SetWindowPlacement(window, &placement) != FALSE;
    }
    SessionRecord record(SessionPipe::SetWindowPlacement);
    record.Set(SessionPipe::Window, Handle(window));
    // The placement is sent field by field, without its length member, so the record does not
    // depend on the structure's layout in memory.
    record.Set(SessionPipe::PlacementFlags, placement.flags);
    record.Set(SessionPipe::PlacementShow, placement.showCmd);
    record.Set(SessionPipe::MinimizedX, static_cast<std::uint32_t>(placement.ptMinPosition.x));
    record.Set(SessionPipe::MinimizedY, static_cast<std::uint32_t>(placement.ptMinPosition.y));
    record.Set(SessionPipe::MaximizedX, static_cast<std::uint32_t>(placement.ptMaxPosition.x));
    record.Set(SessionPipe::MaximizedY, static_cast<std::uint32_t>(placement.ptMaxPosition.y));
    record.Set(SessionPipe::NormalPosition, placement.rcNormalPosition);
    return SendSessionRequest(record.Bytes());
}

bool Zentu_ServicePlugin::RestoreWindow(HWND window)
{
    if (!IsHelperWindowPresent()) {
        // A minimized window is restored. Any other is brought to the top of the z-order: the null
        // insert-after handle is HWND_TOP, and the two flags make the zero position and size
        // ignored.
        if (Platform::IsIconic(window)) {
            return Platform::OpenIcon(window) != FALSE;
        }
        return Platform::SetWindowPos(window, nullptr, 0, 0, 0, 0, SWP_NOSIZE | SWP_NOMOVE) != FALSE;
    }
    SessionRecord record(SessionPipe::RestoreWindow);
    record.Set(SessionPipe::Window, Handle(window));
    return SendSessionRequest(record.Bytes());
}

bool Zentu_ServicePlugin::SetTopMost(HWND window, bool topMost)
{
    if (!IsHelperWindowPresent()) {
        if (!Platform::IsWindow(window)) {
            return false;
        }
        // Position and size stay as they are, but SWP_SHOWWINDOW also shows a hidden window,
        // whichever way the switch goes.
        return Platform::SetWindowPos(window, topMost ? HWND_TOPMOST : HWND_NOTOPMOST, 0, 0, 0, 0,
                                      SWP_NOSIZE | SWP_NOMOVE | SWP_SHOWWINDOW) != FALSE;
    }
    SessionRecord record(SessionPipe::TopMost);
    record.Set(SessionPipe::Window, Handle(window));
    record.Set(SessionPipe::TopMostSwitch, topMost ? 1 : 0);
    return SendSessionRequest(record.Bytes());
}

bool Zentu_ServicePlugin::ShowWindow(HWND window, int command)
{
    if (!IsHelperWindowPresent()) {
        // ShowWindow answers whether the window was visible, not whether it worked.
        if (!Platform::IsWindow(window)) {
            return false;
        }
        Platform::ShowWindow(window, command);
        return true;
    }
    SessionRecord record(SessionPipe::ShowWindow);
    record.Set(SessionPipe::Window, Handle(window));
    record.Set(SessionPipe::ShowCommand, SignExtended(command));
    return SendSessionRequest(record.Bytes());
}

bool Zentu_ServicePlugin::SendValues15(std::uint32_t first, std::uint32_t second)
{
    SessionRecord record(SessionPipe::Values15);
    record.Set(SessionPipe::First, first);
    record.Set(SessionPipe::Second, second);
    return SendSecondSessionRequest(record.Bytes());
}

bool Zentu_ServicePlugin::QueryPair25(std::uint32_t& first, std::uint32_t& second)
{
    SessionRecord record(SessionPipe::Pair25);
    if (!SendSecondSessionRequest(record.Bytes())) {
        return false;
    }
    first = record.Get(SessionPipe::First);
    second = record.Get(SessionPipe::Second);
    return true;
}

bool Zentu_ServicePlugin::SendValue16(std::int16_t value)
{
    // Widened through a signed type first, so -2 is sent as 0xFFFFFFFE and not as 0x0000FFFE.
    return SendSessionCode(SessionPipe::Value16,
                           {{SessionPipe::First, static_cast<std::uint32_t>(static_cast<std::int32_t>(value))}});
}

bool Zentu_ServicePlugin::SendValue17(std::uint32_t value)
{
    return SendSessionCode(SessionPipe::Value17, {{SessionPipe::First, value}});
}

bool Zentu_ServicePlugin::SendRequest18() { return SendSessionCode(SessionPipe::Request18, {}); }

bool Zentu_ServicePlugin::SendValues19(std::uint32_t first, std::uint32_t second, std::uint32_t third)
{
    return SendSessionCode(SessionPipe::Values19,
                           {{SessionPipe::First, first}, {SessionPipe::Second, second}, {SessionPipe::Third, third}});
}

bool Zentu_ServicePlugin::SendScalerRects(std::span<const RECT> rects) { return ServiceClient::SendScalerRects(rects); }

bool Zentu_ServicePlugin::RestartInputDevices(std::int32_t keyboard, std::int32_t mouse)
{
    char text[64];
    // The buffer holds the longest result: 24 fixed characters, two numbers of up to 11 characters
    // each and the closing zero make 47 of 64 bytes.
    std::snprintf(text, sizeof text, "restart keyboard=%d mouse=%d", keyboard, mouse);
    return SendCommandText(text);
}

bool Zentu_ServicePlugin::IsServiceInstalled()
{
    std::atomic<int>& answer = ServiceInstalledAnswer();
    // A no is remembered like a yes, so a service installed later goes unnoticed until the process
    // reset. Threads that ask at the same time may each query the manager; no lock is held.
    if (const int known = answer.load(); known >= 0) {
        return known == 1;
    }
    int installed = 0;
    if (SC_HANDLE manager = Platform::OpenSCManager(SC_MANAGER_CONNECT)) {
        // Opened with the right to send user-defined control codes and nothing more. A service
        // that refuses this right counts as not installed, as does a manager that cannot be
        // opened.
        if (SC_HANDLE service = Platform::OpenService(manager, ServiceClient::ServiceName, SERVICE_USER_DEFINED_CONTROL)) {
            installed = 1;
            Platform::CloseServiceHandle(service);
        }
        Platform::CloseServiceHandle(manager);
    }
    answer.store(installed);
    return installed == 1;
}

bool Zentu_ServicePlugin::IsHelperWindowPresent() { return ServiceClient::IsHelperWindowPresent(); }

bool Zentu_ServicePlugin::genCertificate(std::string_view text)
{
    SessionRecord record(SessionPipe::Certificate);
    record.Set(SessionPipe::CertificateText, text);
    if (SendSessionRequest(record.Bytes())) {
        return true;
    }
    ErrorPrintW(" ServicePlugin::genCertificate failed\n");
    return false;
}

// The flags from here to SendFlag24 share one field, and the request code tells them apart.
// SendFlag31 puts its flag in the first of the words instead.
bool Zentu_ServicePlugin::SendFlag13(bool flag) { return SendFlag(SessionPipe::Flag13, SessionPipe::Flag, flag); }
bool Zentu_ServicePlugin::SendFlag14(bool flag) { return SendFlag(SessionPipe::Flag14, SessionPipe::Flag, flag); }
bool Zentu_ServicePlugin::SendFlag20(bool flag) { return SendFlag(SessionPipe::Flag20, SessionPipe::Flag, flag); }
bool Zentu_ServicePlugin::SendFlag21(bool flag) { return SendFlag(SessionPipe::Flag21, SessionPipe::Flag, flag); }
bool Zentu_ServicePlugin::SendFlag22(bool flag) { return SendFlag(SessionPipe::Flag22, SessionPipe::Flag, flag); }
bool Zentu_ServicePlugin::SendFlag23(bool flag) { return SendFlag(SessionPipe::Flag23, SessionPipe::Flag, flag); }
bool Zentu_ServicePlugin::SendFlag24(bool flag) { return SendFlag(SessionPipe::Flag24, SessionPipe::Flag, flag); }

bool Zentu_ServicePlugin::SendRect26(std::uint32_t value, const RECT& rect)
{
    SessionRecord record(SessionPipe::Rect26);
    record.Set(SessionPipe::First, value);
    record.Set(SessionPipe::Rect, rect);
    return SendSessionRequest(record.Bytes());
}

bool Zentu_ServicePlugin::SendRect27(const RECT& rect)
{
    SessionRecord record(SessionPipe::Rect27);
    record.Set(SessionPipe::Rect, rect);
    return SendSessionRequest(record.Bytes());
}

bool Zentu_ServicePlugin::SendValues28(std::uint32_t first, std::uint32_t second, std::uint32_t third,
                                       std::uint32_t fourth, std::uint32_t fifth)
{
    using SessionPipe::Words;
    // The first value has a field of its own and the other four fill the words in order.
    // SendValues29 starts at the words directly.
    return SendSessionCode(SessionPipe::Values28, {{SessionPipe::First, first},
                                                   {Words[0], second},
                                                   {Words[1], third},
                                                   {Words[2], fourth},
                                                   {Words[3], fifth}});
}

bool Zentu_ServicePlugin::SendValues29(std::uint32_t first, std::uint32_t second)
{
    return SendSessionCode(SessionPipe::Values29, {{SessionPipe::Words[0], first}, {SessionPipe::Words[1], second}});
}

bool Zentu_ServicePlugin::SendValues30(std::uint32_t first, std::uint32_t second, std::uint32_t third,
                                       std::uint32_t fourth)
{
    using SessionPipe::Words;
    // The words hold the last two arguments before the first two: a call with 1, 2, 3, 4 sends 3,
    // 4, 1, 2.
    return SendSessionCode(SessionPipe::Values30,
                           {{Words[0], third}, {Words[1], fourth}, {Words[2], first}, {Words[3], second}});
}

bool Zentu_ServicePlugin::SendFlag31(bool flag) { return SendFlag(SessionPipe::Flag31, SessionPipe::Words[0], flag); }

bool Zentu_ServicePlugin::IsSupported(bool& supported)
{
    GenericRecord record(GenericPipe::WmiSupported);
    if (!SendGenericRequest(record.Bytes())) {
        return false;
    }
    // A false return means no answer came; a false output means the service answered that there is
    // no support. The output is written only in the second case.
    supported = record.Get(GenericPipe::Value) != 0;
    return true;
}

bool Zentu_ServicePlugin::GetBrightness(std::int32_t& brightness)
{
    GenericRecord record(GenericPipe::WmiBrightness);
    if (!SendGenericRequest(record.Bytes())) {
        return false;
    }
    // The field is unsigned, and this cast undoes the one in SetBrightness: -1 would cross as
    // 0xFFFFFFFF and be read as -1 again.
    brightness = static_cast<std::int32_t>(record.Get(GenericPipe::Value));
    return true;
}

bool Zentu_ServicePlugin::SetBrightness(std::int32_t value)
{
    return SendGenericValue(GenericPipe::WmiSetBrightness, static_cast<std::uint32_t>(value));
}

bool Zentu_ServicePlugin::GetLevels(std::vector<std::int32_t>& levels)
{
    GenericRecord record(GenericPipe::WmiLevels);
    if (!SendGenericRequest(record.Bytes())) {
        return false;
    }
    // Replaces the caller's list, unlike the angles in GetAutoPivotOrientations, and leaves it
    // alone when the request fails.
    levels = ServiceClient::ReadBrightnessLevels(record.Bytes());
    return true;
}

bool Zentu_ServicePlugin::Write(std::string_view key, std::string_view name, std::span<const std::uint8_t> data)
{
    // A field that does not fit is refused: left empty it would name another key.
    if (key.size() > MaxKeyBytes || name.size() > MaxNameBytes || data.size() > MaxDataBytes || !IsOwnMachineKey(key)) {
        return false;
    }
    GenericRecord record(GenericPipe::MachineData);
    record.Set(GenericPipe::Key, key);
    record.Set(GenericPipe::ValueName, name);
    record.Set(GenericPipe::ValueData, data);
    return SendGenericRequest(record.Bytes());
}

bool Zentu_ServicePlugin::IsEnabled()
{
    GenericRecord record(GenericPipe::WideGamutQuery);
    record.Set(GenericPipe::Value, 1);
    // The field was set to 1 for the request, so it may be read only after a successful exchange;
    // the short-circuit sees to that. A failed request therefore reads as disabled, with no way
    // for the caller to tell the two apart.
    return SendGenericRequest(record.Bytes()) && record.Get(GenericPipe::Value) != 0;
}

// Enable and Disable send the same code, with 1 or 0 as the value; the result tells only whether
// the request went through, and IsEnabled asks for the state.
bool Zentu_ServicePlugin::Enable() { return SendGenericValue(GenericPipe::WideGamutSwitch, 1); }

bool Zentu_ServicePlugin::Disable() { return SendGenericValue(GenericPipe::WideGamutSwitch, 0); }

bool Zentu_ServicePlugin::Query40(std::uint32_t& value)
{
    // Goes by the second session pipe, as SendValues15 and QueryPair25 do, and writes the output
    // only when an answer came.
    SessionRecord record(SessionPipe::InputQuery);
    if (!SendSecondSessionRequest(record.Bytes())) {
        return false;
    }
    value = record.Get(SessionPipe::First);
    return true;
}

} // namespace Lumira
