#include "Vistrel/plugins/service/Zentu_ServicePlugin.h"

#include "Vistrel/plugins/service/PipeMessage.h"
#include "Vistrel/plugins/service/ServiceClient.h"

#include "Vistrel/core/diagnostics/DebugPrint.h"
#include "Vistrel/core/product/IProduct.h"
#include "Vistrel/core/product/IStorage.h"

#include "Platform/core/ProcessReset.h"
#include "Platform/devices/ServiceControlManager.h"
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

using SessionRecord = std::array<std::uint8_t, ServiceClient::SessionRecordSize>;
using GenericRecord = std::array<std::uint8_t, ServiceClient::RecordSize>;

constexpr std::uint32_t SetWindowPosRequest = 1;
constexpr std::uint32_t SetWindowPlacementRequest = 2;
constexpr std::uint32_t RestoreWindowRequest = 3;
constexpr std::uint32_t PostWindowMessageRequest = 4;
constexpr std::uint32_t HitTestPointRequest = 7;
constexpr std::uint32_t AsyncKeyStateRequest = 8;
constexpr std::uint32_t TopMostRequest = 9;
constexpr std::uint32_t HitTestCursorRequest = 10;
constexpr std::uint32_t ShowWindowRequest = 11;
constexpr std::uint32_t CertificateRequest = 12;
constexpr std::uint32_t InputQueryRequest = 40;

constexpr std::uint32_t TextsRequest = 3;
constexpr std::uint32_t WmiSupportedRequest = 6;
constexpr std::uint32_t WmiBrightnessRequest = 7;
constexpr std::uint32_t WmiLevelsRequest = 8;
constexpr std::uint32_t WmiSetBrightnessRequest = 9;
constexpr std::uint32_t MachineTextRequest = 12;
constexpr std::uint32_t MachineDataRequest = 13;
constexpr std::uint32_t CommandTextRequest = 15;
constexpr std::uint32_t WideGamutSwitchRequest = 16;
constexpr std::uint32_t WideGamutQueryRequest = 18;

constexpr std::size_t MaxKeyBytes = 299;
constexpr std::size_t MaxNameBytes = 99;
constexpr std::size_t MaxDataBytes = 100;

// -1 until asked, then 0 or 1, for the rest of the process.
std::atomic<int>& ServiceInstalledAnswer()
{
    static std::atomic<int> answer{-1};
    static const bool registered = (Platform::RegisterProcessReset([] { answer.store(-1); }), true);
    (void)registered;
    return answer;
}

SessionRecord NewSessionRecord(std::uint32_t code)
{
    SessionRecord record{};
    PutU32(record, 0, ServiceClient::SessionRecordSize);
    PutU32(record, 4, code);
    return record;
}

GenericRecord NewGenericRecord(std::uint32_t code)
{
    GenericRecord record{};
    PutU32(record, 0, ServiceClient::RecordSize);
    PutU32(record, 4, code);
    return record;
}

void PutU64(std::span<std::uint8_t> record, std::size_t offset, std::uint64_t value)
{
    PutU32(record, offset, static_cast<std::uint32_t>(value));
    PutU32(record, offset + 4, static_cast<std::uint32_t>(value >> 32));
}

std::uint64_t Handle(HWND window) { return static_cast<std::uint64_t>(reinterpret_cast<std::uintptr_t>(window)); }
std::uint64_t SignExtended(std::int64_t value) { return static_cast<std::uint64_t>(value); }

// x in the low 16 bits, y in the next 16, as WM_NCHITTEST takes them.
LPARAM PointParam(std::int32_t x, std::int32_t y)
{
    return MAKELPARAM(static_cast<WORD>(x & 0xFFFF), static_cast<WORD>(y & 0xFFFF));
}

} // namespace

Zentu_ServicePlugin::Zentu_ServicePlugin(IProduct* owner) : PlugInBase(owner, Id) {}

bool Zentu_ServicePlugin::GetName(std::string& name) const
{
    name = "Zentu_ServicePlugin";
    return true;
}

bool Zentu_ServicePlugin::ReportFirstRun(bool) { return false; }

std::string Zentu_ServicePlugin::GetSessionPipeName()
{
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
                GetU32(record, 4));
    return false;
}

bool Zentu_ServicePlugin::SendGenericRequest(std::span<std::uint8_t> record)
{
    return ServiceClient::SendGenericRequest(record);
}

bool Zentu_ServicePlugin::SendSessionCode(std::uint32_t code,
                                          std::initializer_list<std::pair<std::size_t, std::uint32_t>> fields)
{
    SessionRecord record = NewSessionRecord(code);
    for (const auto& [offset, value] : fields) {
        PutU32(record, offset, value);
    }
    return SendSessionRequest(record);
}

bool Zentu_ServicePlugin::SendGenericValue(std::uint32_t code, std::uint32_t value)
{
    GenericRecord record = NewGenericRecord(code);
    PutU32(record, 16, value);
    return SendGenericRequest(record);
}

bool Zentu_ServicePlugin::IsOwnMachineKey(std::string_view key)
{
    auto* storage = dynamic_cast<IStorage*>(GetOwner());
    return storage != nullptr && ServiceClient::IsApplicationMachineKey(key, storage->GetRegistryRoot());
}

bool Zentu_ServicePlugin::SendTexts3(std::string_view first, std::string_view second, std::string_view third)
{
    GenericRecord record = NewGenericRecord(TextsRequest);
    PutText(record, 16, 300, first);
    PutText(record, 316, 100, second);
    PutText(record, 416, 100, third);
    return SendGenericRequest(record);
}

bool Zentu_ServicePlugin::SendCommandText(std::string_view text)
{
    GenericRecord record = NewGenericRecord(CommandTextRequest);
    PutText(record, 16, 200, text);
    return SendGenericRequest(record);
}

bool Zentu_ServicePlugin::WriteMachineRegistryString(std::string_view key, std::string_view name, std::string_view value)
{
    if (key.size() > MaxKeyBytes || name.size() > MaxNameBytes || value.size() > MaxNameBytes || !IsOwnMachineKey(key)) {
        return false;
    }
    GenericRecord record = NewGenericRecord(MachineTextRequest);
    PutText(record, 16, 300, key);
    PutText(record, 316, 100, name);
    PutText(record, 416, 100, value);
    return SendGenericRequest(record);
}

bool Zentu_ServicePlugin::GetAsyncKeyState(std::int32_t virtualKey, std::int16_t& state)
{
    if (!IsHelperWindowPresent()) {
        state = Platform::GetAsyncKeyState(virtualKey);
        return true;
    }
    SessionRecord record = NewSessionRecord(AsyncKeyStateRequest);
    PutU64(record, 12, SignExtended(virtualKey));
    if (!SendSessionRequest(record)) {
        return false;
    }
    state = static_cast<std::int16_t>(GetU32(record, 8) & 0xFFFF);
    return true;
}

bool Zentu_ServicePlugin::HitTestCursor(HWND window, std::uint32_t& result)
{
    if (!IsHelperWindowPresent()) {
        POINT cursor;
        // Only a null output is refused.
        static_cast<void>(Platform::GetCursorPos(&cursor));
        result = static_cast<std::uint32_t>(Platform::SendMessage(window, WM_NCHITTEST, 0, PointParam(cursor.x, cursor.y)));
        return true;
    }
    SessionRecord record = NewSessionRecord(HitTestCursorRequest);
    PutU64(record, 12, Handle(window));
    if (!SendSessionRequest(record)) {
        return false;
    }
    result = GetU32(record, 8);
    return true;
}

bool Zentu_ServicePlugin::HitTestPoint(HWND window, std::int32_t x, std::int32_t y, std::uint32_t& result)
{
    if (!IsHelperWindowPresent()) {
        result = static_cast<std::uint32_t>(Platform::SendMessage(window, WM_NCHITTEST, 0, PointParam(x, y)));
        return true;
    }
    SessionRecord record = NewSessionRecord(HitTestPointRequest);
    PutU64(record, 12, Handle(window));
    PutU64(record, 32, static_cast<std::uint64_t>(static_cast<std::uint32_t>(PointParam(x, y))));
    if (!SendSessionRequest(record)) {
        return false;
    }
    result = GetU32(record, 8);
    return true;
}

bool Zentu_ServicePlugin::PostWindowMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (!IsHelperWindowPresent()) {
        return Platform::PostMessage(window, message, wParam, lParam) != FALSE;
    }
    SessionRecord record = NewSessionRecord(PostWindowMessageRequest);
    PutU64(record, 12, Handle(window));
    PutU32(record, 20, message);
    PutU64(record, 24, static_cast<std::uint64_t>(wParam));
    PutU64(record, 32, SignExtended(lParam));
    return SendSessionRequest(record);
}

bool Zentu_ServicePlugin::SetWindowPos(HWND window, HWND insertAfter, int x, int y, int width, int height, UINT flags)
{
    if (!IsHelperWindowPresent()) {
        return Platform::SetWindowPos(window, insertAfter, x, y, width, height, flags) != FALSE;
    }
    SessionRecord record = NewSessionRecord(SetWindowPosRequest);
    PutU64(record, 12, Handle(window));
    PutU64(record, 20, SignExtended(reinterpret_cast<std::intptr_t>(insertAfter)));
    PutU32(record, 28, static_cast<std::uint32_t>(x));
    PutU32(record, 32, static_cast<std::uint32_t>(y));
    PutU32(record, 36, static_cast<std::uint32_t>(width));
    PutU32(record, 40, static_cast<std::uint32_t>(height));
    PutU32(record, 44, flags);
    return SendSessionRequest(record);
}

bool Zentu_ServicePlugin::SetWindowPlacement(HWND window, const WINDOWPLACEMENT& placement)
{
    if (!IsHelperWindowPresent()) {
        return Platform::SetWindowPlacement(window, &placement) != FALSE;
    }
    SessionRecord record = NewSessionRecord(SetWindowPlacementRequest);
    PutU64(record, 12, Handle(window));
    PutU32(record, 20, placement.flags);
    PutU32(record, 24, placement.showCmd);
    PutU32(record, 28, static_cast<std::uint32_t>(placement.ptMinPosition.x));
    PutU32(record, 32, static_cast<std::uint32_t>(placement.ptMinPosition.y));
    PutU32(record, 36, static_cast<std::uint32_t>(placement.ptMaxPosition.x));
    PutU32(record, 40, static_cast<std::uint32_t>(placement.ptMaxPosition.y));
    PutU32(record, 44, static_cast<std::uint32_t>(placement.rcNormalPosition.left));
    PutU32(record, 48, static_cast<std::uint32_t>(placement.rcNormalPosition.top));
    PutU32(record, 52, static_cast<std::uint32_t>(placement.rcNormalPosition.right));
    PutU32(record, 56, static_cast<std::uint32_t>(placement.rcNormalPosition.bottom));
    return SendSessionRequest(record);
}

bool Zentu_ServicePlugin::RestoreWindow(HWND window)
{
    if (!IsHelperWindowPresent()) {
        if (Platform::IsIconic(window)) {
            return Platform::OpenIcon(window) != FALSE;
        }
        return Platform::SetWindowPos(window, nullptr, 0, 0, 0, 0, SWP_NOSIZE | SWP_NOMOVE) != FALSE;
    }
    SessionRecord record = NewSessionRecord(RestoreWindowRequest);
    PutU64(record, 12, Handle(window));
    return SendSessionRequest(record);
}

bool Zentu_ServicePlugin::SetTopMost(HWND window, bool topMost)
{
    if (!IsHelperWindowPresent()) {
        if (!Platform::IsWindow(window)) {
            return false;
        }
        return Platform::SetWindowPos(window, topMost ? HWND_TOPMOST : HWND_NOTOPMOST, 0, 0, 0, 0,
                                      SWP_NOSIZE | SWP_NOMOVE | SWP_SHOWWINDOW) != FALSE;
    }
    SessionRecord record = NewSessionRecord(TopMostRequest);
    PutU64(record, 12, Handle(window));
    PutU64(record, 24, topMost ? 1 : 0);
    return SendSessionRequest(record);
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
    SessionRecord record = NewSessionRecord(ShowWindowRequest);
    PutU64(record, 12, Handle(window));
    PutU64(record, 24, SignExtended(command));
    return SendSessionRequest(record);
}

bool Zentu_ServicePlugin::SendValues15(std::uint32_t first, std::uint32_t second)
{
    SessionRecord record = NewSessionRecord(15);
    PutU32(record, 12, first);
    PutU32(record, 16, second);
    return SendSecondSessionRequest(record);
}

bool Zentu_ServicePlugin::QueryPair25(std::uint32_t& first, std::uint32_t& second)
{
    SessionRecord record = NewSessionRecord(25);
    if (!SendSecondSessionRequest(record)) {
        return false;
    }
    first = GetU32(record, 12);
    second = GetU32(record, 16);
    return true;
}

bool Zentu_ServicePlugin::SendValue16(std::int16_t value)
{
    return SendSessionCode(16, {{12, static_cast<std::uint32_t>(static_cast<std::int32_t>(value))}});
}

bool Zentu_ServicePlugin::SendValue17(std::uint32_t value) { return SendSessionCode(17, {{12, value}}); }

bool Zentu_ServicePlugin::SendRequest18() { return SendSessionCode(18, {}); }

bool Zentu_ServicePlugin::SendValues19(std::uint32_t first, std::uint32_t second, std::uint32_t third)
{
    return SendSessionCode(19, {{12, first}, {16, second}, {20, third}});
}

bool Zentu_ServicePlugin::SendScalerRects(std::span<const RECT> rects) { return ServiceClient::SendScalerRects(rects); }

bool Zentu_ServicePlugin::RestartInputDevices(std::int32_t keyboard, std::int32_t mouse)
{
    char text[64];
    std::snprintf(text, sizeof text, "restart keyboard=%d mouse=%d", keyboard, mouse);
    return SendCommandText(text);
}

bool Zentu_ServicePlugin::IsServiceInstalled()
{
    std::atomic<int>& answer = ServiceInstalledAnswer();
    if (const int known = answer.load(); known >= 0) {
        return known == 1;
    }
    int installed = 0;
    if (SC_HANDLE manager = Platform::OpenSCManager(SC_MANAGER_CONNECT)) {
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
    SessionRecord record = NewSessionRecord(CertificateRequest);
    PutWideText(record, 12, 400, text);
    if (SendSessionRequest(record)) {
        return true;
    }
    ErrorPrintW(" ServicePlugin::genCertificate failed\n");
    return false;
}

bool Zentu_ServicePlugin::SendFlag13(bool flag) { return SendSessionCode(13, {{12, flag ? 1u : 0u}}); }
bool Zentu_ServicePlugin::SendFlag14(bool flag) { return SendSessionCode(14, {{12, flag ? 1u : 0u}}); }
bool Zentu_ServicePlugin::SendFlag20(bool flag) { return SendSessionCode(20, {{12, flag ? 1u : 0u}}); }
bool Zentu_ServicePlugin::SendFlag21(bool flag) { return SendSessionCode(21, {{12, flag ? 1u : 0u}}); }
bool Zentu_ServicePlugin::SendFlag22(bool flag) { return SendSessionCode(22, {{12, flag ? 1u : 0u}}); }
bool Zentu_ServicePlugin::SendFlag23(bool flag) { return SendSessionCode(23, {{12, flag ? 1u : 0u}}); }
bool Zentu_ServicePlugin::SendFlag24(bool flag) { return SendSessionCode(24, {{12, flag ? 1u : 0u}}); }

bool Zentu_ServicePlugin::SendRect26(std::uint32_t value, const RECT& rect)
{
    return SendSessionCode(26, {{12, value},
                                {28, static_cast<std::uint32_t>(rect.left)},
                                {32, static_cast<std::uint32_t>(rect.top)},
                                {36, static_cast<std::uint32_t>(rect.right)},
                                {40, static_cast<std::uint32_t>(rect.bottom)}});
}

bool Zentu_ServicePlugin::SendRect27(const RECT& rect)
{
    return SendSessionCode(27, {{28, static_cast<std::uint32_t>(rect.left)},
                                {32, static_cast<std::uint32_t>(rect.top)},
                                {36, static_cast<std::uint32_t>(rect.right)},
                                {40, static_cast<std::uint32_t>(rect.bottom)}});
}

bool Zentu_ServicePlugin::SendValues28(std::uint32_t first, std::uint32_t second, std::uint32_t third,
                                       std::uint32_t fourth, std::uint32_t fifth)
{
    return SendSessionCode(28, {{12, first}, {28, second}, {32, third}, {36, fourth}, {40, fifth}});
}

bool Zentu_ServicePlugin::SendValues29(std::uint32_t first, std::uint32_t second)
{
    return SendSessionCode(29, {{28, first}, {32, second}});
}

bool Zentu_ServicePlugin::SendValues30(std::uint32_t first, std::uint32_t second, std::uint32_t third,
                                       std::uint32_t fourth)
{
    return SendSessionCode(30, {{28, third}, {32, fourth}, {36, first}, {40, second}});
}

bool Zentu_ServicePlugin::SendFlag31(bool flag) { return SendSessionCode(31, {{28, flag ? 1u : 0u}}); }

bool Zentu_ServicePlugin::IsSupported(bool& supported)
{
    GenericRecord record = NewGenericRecord(WmiSupportedRequest);
    if (!SendGenericRequest(record)) {
        return false;
    }
    supported = GetU32(record, 16) != 0;
    return true;
}

bool Zentu_ServicePlugin::GetBrightness(std::int32_t& brightness)
{
    GenericRecord record = NewGenericRecord(WmiBrightnessRequest);
    if (!SendGenericRequest(record)) {
        return false;
    }
    brightness = static_cast<std::int32_t>(GetU32(record, 16));
    return true;
}

bool Zentu_ServicePlugin::SetBrightness(std::int32_t value)
{
    return SendGenericValue(WmiSetBrightnessRequest, static_cast<std::uint32_t>(value));
}

bool Zentu_ServicePlugin::GetLevels(std::vector<std::int32_t>& levels)
{
    GenericRecord record = NewGenericRecord(WmiLevelsRequest);
    if (!SendGenericRequest(record)) {
        return false;
    }
    levels = ServiceClient::ReadBrightnessLevels(record);
    return true;
}

bool Zentu_ServicePlugin::Write(std::string_view key, std::string_view name, std::span<const std::uint8_t> data)
{
    // A field that does not fit is refused: left empty it would name another key.
    if (key.size() > MaxKeyBytes || name.size() > MaxNameBytes || data.size() > MaxDataBytes || !IsOwnMachineKey(key)) {
        return false;
    }
    GenericRecord record = NewGenericRecord(MachineDataRequest);
    PutText(record, 16, 300, key);
    PutText(record, 316, 100, name);
    std::copy(data.begin(), data.end(), record.begin() + 416);
    return SendGenericRequest(record);
}

bool Zentu_ServicePlugin::IsEnabled()
{
    GenericRecord record = NewGenericRecord(WideGamutQueryRequest);
    PutU32(record, 16, 1);
    return SendGenericRequest(record) && GetU32(record, 16) != 0;
}

bool Zentu_ServicePlugin::Enable() { return SendGenericValue(WideGamutSwitchRequest, 1); }

bool Zentu_ServicePlugin::Disable() { return SendGenericValue(WideGamutSwitchRequest, 0); }

bool Zentu_ServicePlugin::Query40(std::uint32_t& value)
{
    SessionRecord record = NewSessionRecord(InputQueryRequest);
    if (!SendSecondSessionRequest(record)) {
        return false;
    }
    value = GetU32(record, 12);
    return true;
}

} // namespace Lumira
