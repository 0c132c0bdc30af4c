/*
 * Simulates the Intel driver's COM object on top of the current machine. Each interface method
 * takes the lock of one process-wide state, logs itself through Enter, returns a result planted by
 * a test if there is one, and otherwise answers from the machine's monitors, the DDC/CI bus or
 * blocks kept in the state. Objects hold nothing but one flag, so what one object stores another
 * one reads. The free functions at the end let tests plant answers, inspect what was written and
 * reset the state.
 */
#include "Platform/vendor/cui/CuiExternalFake.h"

#include "Platform/com/UnknownObject.h"
#include "Platform/com/ComClasses.h"
#include "Platform/core/ProcessReset.h"
#include "Platform/core/Text.h"
#include "Platform/display/DdcCiBus.h"
#include "Platform/machine/CurrentMachine.h"
#include "Platform/vendor/cui/CuiBlocks.h"
#include "Platform/vendor/cui/CuiExternal.h"

#include <algorithm>
#include <atomic>
#include <cctype>
#include <deque>
#include <map>
#include <mutex>

namespace Platform::Cui {

namespace {

// What Fail reports through the error pointer. The code set by SetCuiErrorCode is separate and
// accompanies S_OK.
constexpr DWORD kFailureCode = 1;

// Makes a GUID usable as a map key, since the structure has no ordering of its own. The order is
// bytewise over the copied fields; it only has to be consistent, not meaningful.
struct GuidKey {
    std::array<BYTE, 16> bytes{};
    explicit GuidKey(const GUID& guid)
    {
        std::memcpy(bytes.data(), &guid.Data1, 4);
        std::memcpy(bytes.data() + 4, &guid.Data2, 2);
        std::memcpy(bytes.data() + 6, &guid.Data3, 2);
        std::memcpy(bytes.data() + 8, guid.Data4, 8);
    }
    GuidKey() = default;
    friend auto operator<=>(const GuidKey&, const GuidKey&) = default;
};

// The mutex guards all other members. The initial values here are repeated in
// ResetCuiExternalForTest, so a new member needs a line there too.
struct FakeState {
    std::mutex mutex;
    std::vector<CuiCall> log;
    struct Answer {
        HRESULT result = S_OK;
        int times = -1; // calls it still answers; -1 every call
    };
    std::map<std::pair<int, GuidKey>, Answer> answers; // a zero key: every kind
    DWORD errorCode = 0;
    // Each list-codes request uses up one entry; once the queue is empty the answer comes from the
    // monitor's capability string.
    std::deque<CuiCodeAnswer> codeAnswers;
    // Replaces just the reported number of values; the values written still come from the
    // capability string.
    std::optional<DWORD> valueCount;
    std::optional<CuiView> view;
    // Filled by a ViewConfig write. While it isn't empty it wins over view.
    std::vector<BYTE> viewBlock;
    std::vector<std::array<DWORD, 3>> configEntries{{5, 7, 8}};
    std::optional<DWORD> configCount;
    // A monitor without an entry reports 1.
    std::map<DWORD, DWORD> deviceStatus;
    std::map<DWORD, std::vector<BYTE>> gamma, csc, color;
    // Keyed by kind alone, so all monitors share one software and one hardware table.
    std::map<GuidKey, std::vector<BYTE>> luts;
    DWORD reportedLutSize = kLutBytes;
    std::map<DWORD, DWORD> mccsHandles; // handle -> monitor id
    // Counts up without reusing numbers until a reset, so a closed handle stays invalid.
    DWORD nextHandle = 0x40;
};

FakeState& State()
{
    // Built on first use, which C++ makes thread-safe. The second static exists only to register
    // the reset hook once, together with the state; the comma expression turns that call into an
    // initialiser.
    static FakeState state;
    static const bool registered = (RegisterProcessReset([] { ResetCuiExternalForTest(); }), true);
    (void)registered;
    return state;
}

bool IsIntel(const MachineAdapter& adapter) { return adapter.vendorId == 0x8086 || adapter.vendorId == 0x8088; }

// Holds a copy of the monitor, so it stays usable after the lookup, but changing it doesn't change
// the machine. The source and index together name the monitor on the DDC/CI bus.
struct FoundMonitor {
    std::string source;
    std::size_t index = 0;
    MachineMonitor monitor;
    DWORD monitorId = 0;
};

// Puts the output in the high part and the monitor in the low byte, both counted from one: output
// 0, monitor 0 is 0x101 and output 1, monitor 2 is 0x203. An id is thus not 0, which CuiMonitorId
// uses for "not found".
DWORD MakeMonitorId(std::size_t outputOrdinal, std::size_t index)
{
    return static_cast<DWORD>(0x100 * (outputOrdinal + 1) + index + 1);
}

// Walks the Intel adapters' monitors until `match` says stop.
template <typename Match>
std::optional<FoundMonitor> FindMonitorWhere(Match match)
{
    const auto machine = CurrentMachine();
    // Counts the outputs of all adapters, not just Intel's. If another vendor's adapter with two
    // outputs comes first, the first Intel output has ordinal 2 and its first monitor id 0x301.
    std::size_t ordinal = 0;
    for (const auto& adapter : machine->adapters) {
        for (const auto& output : adapter.outputs) {
            for (std::size_t k = 0; k < output.monitors.size(); ++k) {
                const DWORD id = MakeMonitorId(ordinal, k);
                // The vendor test must come first: callers may collect ids inside `match`, and it
                // must not see monitors of other vendors.
                if (IsIntel(adapter) && match(output, k, id)) {
                    return FoundMonitor{output.deviceName, k, output.monitors[k], id};
                }
            }
            ++ordinal;
        }
    }
    return std::nullopt;
}

std::optional<FoundMonitor> FindById(DWORD monitorId)
{
    return FindMonitorWhere([&](const MachineOutput&, std::size_t, DWORD id) { return id == monitorId; });
}

std::optional<FoundMonitor> FindByName(const std::string& source, std::size_t index)
{
    // Device names are compared without regard to ASCII case. The index counts within the one
    // output, not over the adapter.
    const std::string wanted = ToUpperAscii(source);
    return FindMonitorWhere([&](const MachineOutput& output, std::size_t k, DWORD) {
        return ToUpperAscii(output.deviceName) == wanted && k == index;
    });
}

// The codes of the capability string's vcp(...) list, each with its possible values.
std::vector<std::pair<DWORD, std::vector<DWORD>>> ParseVcpList(const std::string& capabilities)
{
    // Example: "vcp(02 14(05 08) 60)" gives 02 without values, 14 with 05 and 08, and 60 without
    // values. A string without a vcp list gives an empty result.
    std::vector<std::pair<DWORD, std::vector<DWORD>>> codes;
    const std::string lower = ToLowerAscii(capabilities);
    auto at = lower.find("vcp(");
    if (at == std::string::npos) {
        return codes;
    }
    // The search text includes the opening bracket, so the scan starts behind it with depth
    // already at 1.
    at += 4;
    int depth = 1;
    std::string token;
    auto flush = [&] {
        if (token.empty()) {
            return;
        }
        // Tokens hold one or two hex digits and nothing else, so stoul can't throw here.
        const DWORD value = static_cast<DWORD>(std::stoul(token, nullptr, 16) & 0xFF);
        if (depth == 1) {
            codes.emplace_back(value, std::vector<DWORD>{});
        } else if (!codes.empty()) {
            // Deeper than the first level a number belongs to the code read last; one that comes
            // before any code is dropped.
            codes.back().second.push_back(value);
        }
        token.clear();
    };
    // Stops at the bracket that closes the list, so later sections of the string aren't read as
    // codes.
    for (; at < lower.size() && depth > 0; ++at) {
        const char c = lower[at];
        if (std::isxdigit(static_cast<unsigned char>(c))) {
            token += c;
            // Two digits complete a number, so lists written without spaces work: "0214" gives 02
            // and 14.
            if (token.size() == 2) {
                flush();
            }
        } else {
            // The pending number must be stored before the depth changes. In "14(05)" the 14 is
            // then still taken at depth 1 as a code, and the 05 at depth 2 as its value.
            flush();
            if (c == '(') {
                ++depth;
            } else if (c == ')') {
                --depth;
            }
        }
    }
    return codes;
}

std::vector<BYTE> IdentityRamp()
{
    std::vector<BYTE> ramp(kGammaRampBytes);
    for (int channel = 0; channel < 3; ++channel) {
        for (int i = 0; i < 256; ++i) {
            // Multiplying by 257 spreads 0 to 255 over the full 16-bit range: 0 stays 0, 128
            // becomes 32896 and 255 becomes 65535.
            const std::uint16_t value = static_cast<std::uint16_t>(i * 257);
            // Channels follow one another, 512 bytes each, so green starts at byte 512 and blue at
            // 1024.
            std::memcpy(ramp.data() + (channel * 256 + i) * 2, &value, 2);
        }
    }
    return ramp;
}

std::vector<BYTE> DefaultCsc(DWORD monitorId)
{
    std::vector<BYTE> block(CscBlock::kSize);
    // The field called reserved carries the monitor id in this block; reads and writes of this
    // kind pick their stored block by it.
    PutU32(block.data(), CscBlock::kReserved, monitorId);
    for (std::size_t matrix : {CscBlock::kFirstMatrix, CscBlock::kSecondMatrix}) {
        for (int i = 0; i < 3; ++i) {
            const float one = 1.0f;
            // Both matrices become identity: the ones land at byte offsets 0, 16 and 32 of each
            // 36-byte matrix, the diagonal of three rows of three floats.
            std::memcpy(block.data() + matrix + (i * 3 + i) * 4, &one, 4);
        }
    }
    PutU32(block.data(), CscBlock::kIsSupported, 1);
    return block;
}

std::vector<BYTE> DefaultColor(DWORD monitorId)
{
    // Both groups of five values stay zero until a write or SetCuiColorBlock replaces the block.
    std::vector<BYTE> block(ColorBlock::kSize);
    PutU32(block.data(), ColorBlock::kSupported, 1);
    PutU32(block.data(), ColorBlock::kMonitorId, monitorId);
    return block;
}

void PutView(BYTE* block, std::size_t offset, DWORD id, DWORD width, DWORD height)
{
    // Only the id and the size are written; the edges of the view keep what the block held, which
    // is zero in a new one.
    PutU32(block, offset + DisplayView::kDisplayId, id);
    PutU32(block, offset + DisplayView::kWidth, width);
    PutU32(block, offset + DisplayView::kHeight, height);
}

// The view block: the one last written, else the test's view, else the first
// two Intel monitors side by side.
std::vector<BYTE> CurrentViewBlock(FakeState& state)
{
    // The caller holds the mutex. The machine lookup below doesn't touch the state, so it can run
    // under the lock.
    if (!state.viewBlock.empty()) {
        return state.viewBlock;
    }
    CuiView view;
    if (state.view) {
        view = *state.view;
    } else {
        std::vector<DWORD> ids;
        // Used for its side effect: the callback collects ids and ends the walk at the second one.
        // The returned monitor isn't needed.
        FindMonitorWhere([&](const MachineOutput&, std::size_t, DWORD id) {
            ids.push_back(id);
            return ids.size() == 2;
        });
        // One monitor gives single mode with a second id of 0; with no monitor both ids are 0.
        view.mode = ids.size() < 2 ? ViewConfigBlock::kSingle : ViewConfigBlock::kExtended;
        view.firstId = ids.empty() ? 0 : ids[0];
        view.secondId = ids.size() < 2 ? 0 : ids[1];
    }
    std::vector<BYTE> block(ViewConfigBlock::kSize);
    PutU32(block.data(), ViewConfigBlock::kMode, view.mode);
    PutView(block.data(), ViewConfigBlock::kFirstView, view.firstId, view.firstWidth, view.firstHeight);
    PutView(block.data(), ViewConfigBlock::kSecondView, view.secondId, view.secondWidth, view.secondHeight);
    return block;
}

// Carries no driver state of its own, so releasing an object and creating another keeps handles,
// tables and the log.
class CuiExternalObject final : public UnknownObject<ICUIExternal8> {
public:
    explicit CuiExternalObject(bool offersInterface) : offersInterface_(offersInterface) {}

    // An adapter whose driver lacks the interface answers only IUnknown.
    HRESULT QueryInterface(const GUID& iid, void** object) noexcept override
    {
        // COM expects the out pointer to be null when an interface is refused, so it is cleared
        // before E_NOINTERFACE is returned. Other interface ids go to the base class.
        if (!offersInterface_ && iid == ICUIExternal8::IID) {
            if (object != nullptr) {
                *object = nullptr;
            }
            return object == nullptr ? E_POINTER : E_NOINTERFACE;
        }
        return UnknownObject::QueryInterface(iid, object);
    }

    // A caller counts index up from 0 until it gets S_FALSE. That is a success code, so SUCCEEDED
    // doesn't detect the end; the result has to be compared with S_OK.
    HRESULT EnumActiveDevices(const Bstr& adapter, DWORD index, DWORD* monitorId, DWORD* status) override
    {
        auto& state = State();
        std::unique_lock lock(state.mutex);
        const std::string name = adapter.ToUtf8();
        if (auto knob = Enter(state, 3, "EnumActiveDevices", nullptr, {index}, {}, {}, name)) {
            return *knob;
        }
        lock.unlock();
        const auto found = FindByName(name, index);
        if (!found || !monitorId || !status) {
            return S_FALSE;
        }
        *monitorId = found->monitorId;
        *status = found->monitor.active ? 1 : 0;
        return S_OK;
    }

    // Checks the arguments and succeeds without writing to the block. The null test on kind stands
    // before the comparison that dereferences it.
    HRESULT QueryView(const GUID* kind, DWORD size, BYTE* block, DWORD* error) override
    {
        auto& state = State();
        std::lock_guard lock(state.mutex);
        if (auto knob = Enter(state, 4, "QueryView", kind, {size}, Bytes(block, size), {})) {
            return *knob;
        }
        if (!kind || *kind != Kind::ViewQuery || !block || size < ViewQueryBlock::kSize) {
            return Fail(error, E_INVALIDARG);
        }
        return Succeed(state, error);
    }

    HRESULT ApplyDisplayConfig(const GUID* kind, DWORD size, BYTE* block, DWORD* error) override
    {
        auto& state = State();
        std::unique_lock lock(state.mutex);
        if (auto knob = Enter(state, 11, "ApplyDisplayConfig", kind, {size}, Bytes(block, size), {})) {
            return *knob;
        }
        if (!kind || *kind != Kind::DisplayConfig || !block || size < DisplayConfigBlock::kSize) {
            return Fail(error, E_INVALIDARG);
        }
        // Both targets become active: the desktop now extends over two displays.
        state.viewBlock.clear();
        // The block's content is only logged, not applied. Sizes and ids of a view set by the test
        // survive; without one, CuiView's defaults are used, and the view no longer follows the
        // machine's monitors until a reset.
        CuiView view = state.view.value_or(CuiView{});
        view.mode = ViewConfigBlock::kExtended;
        state.view = view;
        return Succeed(state, error);
    }

    HRESULT EnumDeviceStatus(const Bstr& adapter, DWORD index, DWORD* id, DWORD* value, DWORD* extra) override
    {
        auto& state = State();
        std::unique_lock lock(state.mutex);
        const std::string name = adapter.ToUtf8();
        if (auto knob = Enter(state, 12, "EnumDeviceStatus", nullptr, {index}, {}, {}, name)) {
            return *knob;
        }
        lock.unlock();
        const auto found = FindByName(name, index);
        if (!found || !id || !value || !extra) {
            return S_FALSE;
        }
        // The lock was dropped for the machine search and is needed again for the status table.
        lock.lock();
        const auto status = state.deviceStatus.find(found->monitorId);
        *id = found->monitorId;
        *value = status == state.deviceStatus.end() ? 1 : status->second;
        *extra = 0;
        return S_OK;
    }

    HRESULT OpenMccsHandle(DWORD monitorId, DWORD* handle, DWORD* error) override
    {
        auto& state = State();
        std::unique_lock lock(state.mutex);
        if (auto knob = Enter(state, 13, "OpenMccsHandle", nullptr, {monitorId}, {}, {})) {
            return *knob;
        }
        lock.unlock();
        const bool exists = FindById(monitorId).has_value();
        lock.lock();
        if (!exists || !handle) {
            return Fail(error, E_INVALIDARG);
        }
        *handle = state.nextHandle++;
        // The id is kept rather than the monitor, so each later call looks the monitor up afresh
        // and sees changes to the machine, including its removal.
        state.mccsHandles[*handle] = monitorId;
        return Succeed(state, error);
    }

    HRESULT CloseMccsHandle(DWORD handle) override
    {
        auto& state = State();
        std::lock_guard lock(state.mutex);
        if (auto knob = Enter(state, 14, "CloseMccsHandle", nullptr, {handle}, {}, {})) {
            return *knob;
        }
        // Closing a handle twice gives E_HANDLE the second time. A planted answer returns earlier
        // and leaves the handle open, so it still counts in CuiOpenMccsHandles.
        return state.mccsHandles.erase(handle) ? S_OK : E_HANDLE;
    }

    // The three getters differ only in their position and in the field they pick from the control;
    // ReadVcp does the rest.
    HRESULT GetVcpMaximum(DWORD handle, DWORD code, DWORD type, DWORD* value, DWORD* error) override
    {
        return ReadVcp(15, "GetVcpMaximum", handle, code, type, value, error,
                       [](const MachineVcpControl& c) { return DWORD{c.maximum}; });
    }
    HRESULT GetVcpType(DWORD handle, DWORD code, DWORD type, DWORD* value, DWORD* error) override
    {
        return ReadVcp(16, "GetVcpType", handle, code, type, value, error,
                       [](const MachineVcpControl& c) { return DWORD{c.type}; });
    }
    HRESULT GetVcpCurrent(DWORD handle, DWORD code, DWORD type, DWORD* value, DWORD* error) override
    {
        return ReadVcp(17, "GetVcpCurrent", handle, code, type, value, error,
                       [](const MachineVcpControl& c) { return DWORD{c.current}; });
    }

    HRESULT SetVcpValue(DWORD handle, DWORD code, DWORD type, DWORD value, DWORD* error) override
    {
        auto& state = State();
        std::unique_lock lock(state.mutex);
        if (auto knob = Enter(state, 18, "SetVcpValue", nullptr, {handle, code, type, value}, {}, {})) {
            return *knob;
        }
        const auto monitor = MonitorOfHandle(state, handle, lock);
        if (!monitor) {
            return Fail(error, E_HANDLE);
        }
        // A Set VCP request on the monitor's bus, as the driver would send it.
        std::vector<BYTE> packet{kDdcHostAddress, 0x84, 0x03, static_cast<BYTE>(code), static_cast<BYTE>(value >> 8),
                                 static_cast<BYTE>(value)};
        // 0x84 is 0x80 plus four payload bytes: opcode 3, the code and the value, high byte first.
        // The checksum also covers the write address, which isn't in the packet. With DDC/CI's
        // usual 0x6E and 0x51, setting code 0x10 to 50 gives 51 84 03 10 00 32 and checksum 9A.
        packet.push_back(DdcChecksum(kDdcWriteAddress, packet));
        if (!DdcCiWrite(DdcTarget{monitor->source, monitor->index}, kDdcWriteAddress, packet)) {
            return Fail(error, E_FAIL);
        }
        return Succeed(state, error);
    }

    HRESULT GetGammaRamp(DWORD monitorId, DWORD size, BYTE* ramp, DWORD* error) override
    {
        return Ramp(25, "GetGammaRamp", monitorId, size, ramp, error);
    }
    HRESULT SetGammaRamp(DWORD monitorId, DWORD size, BYTE* ramp, DWORD* error) override
    {
        return Ramp(26, "SetGammaRamp", monitorId, size, ramp, error);
    }

    // The kind picks the branch, and the block is input and output at once: the request fields are
    // read from it before the reply is written into it. A block larger than its kind needs is
    // accepted; one that is too small falls through to the E_INVALIDARG at the end.
    HRESULT GetDeviceData(const GUID* kind, DWORD size, BYTE* block, DWORD* error) override
    {
        auto& state = State();
        std::unique_lock lock(state.mutex);
        if (auto knob = Enter(state, 43, "GetDeviceData", kind, {size}, Bytes(block, size), {})) {
            return *knob;
        }
        if (!kind || !block) {
            return Fail(error, E_INVALIDARG);
        }
        if (*kind == Kind::Edid && size >= EdidBlock::kSize) {
            lock.unlock();
            const auto monitor = FindById(GetU32(block, EdidBlock::kMonitorId));
            const DWORD number = GetU32(block, EdidBlock::kBlockNumber);
            // The 64-bit 1ull keeps a block number of 0xFFFFFFFF from wrapping to 0 and passing
            // the test. Block 1 needs an EDID of at least 256 bytes.
            if (!monitor || (number + 1ull) * 128 > monitor->monitor.edid.size()) {
                return Fail(error, E_FAIL);
            }
            // The data area has room for 256 bytes but a block fills 128, so the rest is cleared
            // rather than left with the caller's bytes.
            std::memset(block + EdidBlock::kData, 0, EdidBlock::kDataRoom);
            std::memcpy(block + EdidBlock::kData, monitor->monitor.edid.data() + number * 128, 128);
            // Succeed reads the shared error code, so the lock must be held again. Fail touches no
            // shared state and may run without it.
            lock.lock();
            return Succeed(state, error);
        }
        if (*kind == Kind::I2C && size >= I2CBlock::kSize) {
            const DWORD length = GetU32(block, I2CBlock::kLength);
            // The length must be checked before the bus writes into the block: the data starts at
            // byte 25, and 25 + 131 is exactly the 156 bytes of the block.
            if (GetU32(block, I2CBlock::kOperation) != I2CBlock::kRead || length > I2CBlock::kDataRoom) {
                return Fail(error, E_INVALIDARG);
            }
            lock.unlock();
            const auto monitor = FindById(GetU32(block, I2CBlock::kMonitorId));
            if (!monitor || !DdcCiRead(DdcTarget{monitor->source, monitor->index},
                                       static_cast<BYTE>(GetU32(block, I2CBlock::kAddress)),
                                       std::span<BYTE>(block + I2CBlock::kData, length))) {
                return Fail(error, E_FAIL);
            }
            PutU32(block, I2CBlock::kLength, length);
            lock.lock();
            return Succeed(state, error);
        }
        if (*kind == Kind::Mccs && size >= MccsQuery::kSize) {
            // Passes the lock along because the handle lookup has to release it for a while.
            return Mccs(state, block, error, lock);
        }
        if (*kind == Kind::Csc && size >= CscBlock::kSize) {
            const DWORD monitorId = GetU32(block, CscBlock::kReserved);
            // The default block is stored only if this monitor has none yet. The id isn't checked
            // against the machine, so an unknown one gets defaults as well.
            auto& stored = state.csc.try_emplace(monitorId, DefaultCsc(monitorId)).first->second;
            std::memcpy(block, stored.data(), CscBlock::kSize);
            PutU32(block, CscBlock::kReserved, monitorId);
            return Succeed(state, error);
        }
        if (*kind == Kind::Color && size >= ColorBlock::kSize) {
            const DWORD monitorId = GetU32(block, ColorBlock::kMonitorId);
            auto& stored = state.color.try_emplace(monitorId, DefaultColor(monitorId)).first->second;
            std::memcpy(block, stored.data(), ColorBlock::kSize);
            // A block planted by SetCuiColorBlock may hold a different id, so the requested one is
            // put back.
            PutU32(block, ColorBlock::kMonitorId, monitorId);
            return Succeed(state, error);
        }
        if (*kind == Kind::ViewConfig && size >= ViewConfigBlock::kSize) {
            const auto view = CurrentViewBlock(state);
            std::memcpy(block, view.data(), ViewConfigBlock::kSize);
            return Succeed(state, error);
        }
        if (*kind == Kind::ModeQuery && size >= ModeQueryBlock::kSize) {
            // Succeeds and leaves the block as the caller filled it.
            return Succeed(state, error);
        }
        if (*kind == Kind::ConfigList && size >= ConfigListBlock::kSize) {
            std::memset(block, 0, ConfigListBlock::kSize);
            // The reported count may differ on purpose from the entries written: with one entry
            // and a planted count of 200, the block says 200 and holds one.
            PutU32(block, ConfigListBlock::kCount, state.configCount.value_or(static_cast<DWORD>(state.configEntries.size())));
            // 140 entries of 12 bytes behind the 12-byte start fill the 1692 bytes exactly; more
            // would run past the block.
            const std::size_t count = std::min<std::size_t>(state.configEntries.size(), ConfigListBlock::kMaxEntries);
            for (std::size_t i = 0; i < count; ++i) {
                for (std::size_t field = 0; field < 3; ++field) {
                    PutU32(block, ConfigListBlock::kEntries + i * ConfigListBlock::kEntrySize + field * 4,
                           state.configEntries[i][field]);
                }
            }
            return Succeed(state, error);
        }
        return Fail(error, E_INVALIDARG);
    }

    // Accepts I2C, Csc, Color and ViewConfig blocks; another kind, such as Edid, is rejected at
    // the end.
    HRESULT SetDeviceData(const GUID* kind, DWORD size, BYTE* block, DWORD* error) override
    {
        auto& state = State();
        std::unique_lock lock(state.mutex);
        if (auto knob = Enter(state, 44, "SetDeviceData", kind, {size}, Bytes(block, size), {})) {
            return *knob;
        }
        if (!kind || !block) {
            return Fail(error, E_INVALIDARG);
        }
        if (*kind == Kind::I2C && size >= I2CBlock::kSize) {
            const DWORD length = GetU32(block, I2CBlock::kLength);
            const BYTE* data = block + I2CBlock::kData;
            std::vector<BYTE> packet;
            if (GetU32(block, I2CBlock::kOperation) != I2CBlock::kWrite) {
                return Fail(error, E_INVALIDARG);
            }
            if (block[I2CBlock::kFlag] == 2) { // framed: the second address, the payload, its checksum
                if (length + 1 > I2CBlock::kDataRoom) {
                    return Fail(error, E_INVALIDARG);
                }
                // The checksum is taken from the block, not computed. With second address 0x51,
                // length 3 and data 82 01 DF 63, the packet is 51 82 01 DF 63.
                packet.push_back(static_cast<BYTE>(GetU32(block, I2CBlock::kSecondAddress)));
                packet.insert(packet.end(), data, data + length + 1);
            } else {
                if (length > I2CBlock::kDataRoom) {
                    return Fail(error, E_INVALIDARG);
                }
                // Without framing the bytes go out as they are, so the caller must have put the
                // source address and checksum among them.
                packet.assign(data, data + length);
            }
            lock.unlock();
            const auto monitor = FindById(GetU32(block, I2CBlock::kMonitorId));
            if (!monitor || !DdcCiWrite(DdcTarget{monitor->source, monitor->index},
                                        static_cast<BYTE>(GetU32(block, I2CBlock::kAddress)), packet)) {
                return Fail(error, E_FAIL);
            }
            lock.lock();
            return Succeed(state, error);
        }
        if (*kind == Kind::Csc && size >= CscBlock::kSize) {
            // Keeps just the 92 bytes of the layout, even if the caller's block is larger, so a
            // later read can copy that fixed size.
            state.csc[GetU32(block, CscBlock::kReserved)].assign(block, block + CscBlock::kSize);
            return Succeed(state, error);
        }
        if (*kind == Kind::Color && size >= ColorBlock::kSize) {
            state.color[GetU32(block, ColorBlock::kMonitorId)].assign(block, block + ColorBlock::kSize);
            return Succeed(state, error);
        }
        if (*kind == Kind::ViewConfig && size >= ViewConfigBlock::kSize) {
            // From now on this block is returned as it stands, until SetCuiView,
            // ApplyDisplayConfig or a reset clears it.
            state.viewBlock.assign(block, block + ViewConfigBlock::kSize);
            return Succeed(state, error);
        }
        return Fail(error, E_INVALIDARG);
    }

    HRESULT ReadBlockWithHeader(const GUID* kind, DWORD headerSize, BYTE* header, DWORD dataSize, BYTE* data,
                                DWORD* error) override
    {
        auto& state = State();
        std::lock_guard lock(state.mutex);
        if (auto knob = Enter(state, 45, "ReadBlockWithHeader", kind, {headerSize, dataSize}, Bytes(header, headerSize),
                              Bytes(data, dataSize))) {
            return *knob;
        }
        if (!LutArgumentsFit(kind, headerSize, header, dataSize)) {
            return Fail(error, E_INVALIDARG);
        }
        // Done before the data is looked at, so a call with null data still learns the size. The
        // hardware header is left unchanged.
        if (*kind == Kind::SoftwareLut) {
            PutU32(header, LutHeader::kLutSize, state.reportedLutSize);
        }
        if (data != nullptr) {
            // Clearing first means that a table not yet written reads as zeros, and that a short
            // one is followed by zeros.
            std::memset(data, 0, dataSize);
            const auto table = state.luts.find(GuidKey(*kind));
            if (table != state.luts.end() && !table->second.empty()) {
                std::memcpy(data, table->second.data(), std::min<std::size_t>(table->second.size(), dataSize));
            }
        }
        return Succeed(state, error);
    }

    HRESULT WriteBlockWithHeader(const GUID* kind, DWORD headerSize, BYTE* header, DWORD dataSize, BYTE* data,
                                 DWORD* error) override
    {
        auto& state = State();
        std::lock_guard lock(state.mutex);
        if (auto knob = Enter(state, 46, "WriteBlockWithHeader", kind, {headerSize, dataSize},
                              Bytes(header, headerSize), Bytes(data, dataSize))) {
            return *knob;
        }
        if (!LutArgumentsFit(kind, headerSize, header, dataSize) || data == nullptr) {
            return Fail(error, E_INVALIDARG);
        }
        // Replaces the whole table, so a shorter write also shortens what CuiLutTable returns.
        state.luts[GuidKey(*kind)].assign(data, data + dataSize);
        return Succeed(state, error);
    }

private:
    // Runs for logging before a method has checked its arguments, so a non-null buffer must really
    // hold `size` bytes, even for a call that will be refused. The copy keeps the request as it
    // was before the reply overwrote it.
    static std::vector<BYTE> Bytes(const BYTE* bytes, DWORD size)
    {
        return bytes ? std::vector<BYTE>(bytes, bytes + size) : std::vector<BYTE>{};
    }

    // Logs the call; the test's answer for it, if any.
    static std::optional<HRESULT> Enter(FakeState& state, int position, const char* method, const GUID* kind,
                                        std::vector<DWORD> args, std::vector<BYTE> block, std::vector<BYTE> data,
                                        std::string text = {})
    {
        // Logging comes first, so calls that get a planted answer appear in the log too. The
        // caller must hold the mutex.
        state.log.push_back(CuiCall{position, method, kind ? *kind : GUID{}, std::move(args), std::move(block),
                                    std::move(data), std::move(text)});
        auto take = [&](std::map<std::pair<int, GuidKey>, FakeState::Answer>::iterator found) {
            const HRESULT result = found->second.result;
            // A positive count runs down and the answer goes with its last use: with 2, the second
            // call erases it. A count of -1 isn't touched. The result is copied beforehand because
            // erasing destroys the entry.
            if (found->second.times > 0 && --found->second.times == 0) {
                state.answers.erase(found);
            }
            return result;
        };
        // An answer for the exact kind takes precedence; the one set without a kind is tried
        // afterwards.
        if (kind) {
            if (auto found = state.answers.find({position, GuidKey(*kind)}); found != state.answers.end()) {
                return take(found);
            }
        }
        if (auto found = state.answers.find({position, GuidKey()}); found != state.answers.end()) {
            return take(found);
        }
        return std::nullopt;
    }

    // Needs the mutex because it reads the planted error code. That lets a test pair S_OK with a
    // nonzero driver error.
    static HRESULT Succeed(FakeState& state, DWORD* error)
    {
        if (error) {
            *error = state.errorCode;
        }
        return S_OK;
    }
    static HRESULT Fail(DWORD* error, HRESULT result)
    {
        if (error) {
            *error = kFailureCode;
        }
        return result;
    }

    static bool LutArgumentsFit(const GUID* kind, DWORD headerSize, const BYTE* header, DWORD dataSize)
    {
        // The limit is one full table, 17 x 17 x 17 x 4 = 19652 bytes; smaller sizes pass. The
        // header, by contrast, must have exactly the size of its kind.
        if (!kind || !header || dataSize > kLutBytes) {
            return false;
        }
        return (*kind == Kind::SoftwareLut && headerSize == LutHeader::kSize) ||
               (*kind == Kind::HardwareLut && headerSize == HwLutHeader::kSize);
    }

    // The monitor an open handle belongs to; the lock is held again on return.
    static std::optional<FoundMonitor> MonitorOfHandle(FakeState& state, DWORD handle, std::unique_lock<std::mutex>& lock)
    {
        const auto open = state.mccsHandles.find(handle);
        if (open == state.mccsHandles.end()) {
            return std::nullopt;
        }
        // The id is copied out while the lock is held, since another thread may close the handle
        // and invalidate the iterator once it is released.
        const DWORD monitorId = open->second;
        lock.unlock();
        auto monitor = FindById(monitorId);
        lock.lock();
        return monitor;
    }

    template <typename Field>
    HRESULT ReadVcp(int position, const char* method, DWORD handle, DWORD code, DWORD type, DWORD* value, DWORD* error,
                    Field field)
    {
        auto& state = State();
        std::unique_lock lock(state.mutex);
        if (auto knob = Enter(state, position, method, nullptr, {handle, code, type}, {}, {})) {
            return *knob;
        }
        const auto monitor = MonitorOfHandle(state, handle, lock);
        if (!monitor) {
            return Fail(error, E_HANDLE);
        }
        // Only the low byte of the code counts, so 0x110 finds control 0x10. The pointer refers
        // into the local monitor copy and is valid as long as that is.
        const auto* control = monitor->monitor.ddc.FindControl(static_cast<std::uint8_t>(code));
        // The value comes straight from the machine and not over the bus, so a monitor that
        // doesn't speak or doesn't reply must be ruled out here.
        if (!monitor->monitor.ddc.speaks || monitor->monitor.ddc.noReply || !control || !value) {
            return Fail(error, E_FAIL);
        }
        *value = field(*control);
        return Succeed(state, error);
    }

    HRESULT Ramp(int position, const char* method, DWORD monitorId, DWORD size, BYTE* ramp, DWORD* error)
    {
        auto& state = State();
        std::unique_lock lock(state.mutex);
        const bool setting = position == 26;
        // The buffer is logged only when setting; for a read its content before the call says
        // nothing.
        if (auto knob = Enter(state, position, method, nullptr, {monitorId, size}, {},
                              setting ? Bytes(ramp, size) : std::vector<BYTE>{})) {
            return *knob;
        }
        lock.unlock();
        const bool exists = FindById(monitorId).has_value();
        lock.lock();
        // The size must match exactly, because both copies below move `size` bytes to or from a
        // 1536-byte ramp.
        if (!exists || !ramp || size != kGammaRampBytes) {
            return Fail(error, E_INVALIDARG);
        }
        // Even a read stores the identity ramp for a monitor seen for the first time.
        auto& stored = state.gamma.try_emplace(monitorId, IdentityRamp()).first->second;
        if (setting) {
            stored.assign(ramp, ramp + size);
        } else {
            std::memcpy(ramp, stored.data(), size);
        }
        return Succeed(state, error);
    }

    HRESULT Mccs(FakeState& state, BYTE* block, DWORD* error, std::unique_lock<std::mutex>& lock)
    {
        // An unknown handle and a monitor that has left the machine both come back empty and end
        // in the same failure.
        const auto monitor = MonitorOfHandle(state, GetU32(block, MccsQuery::kHandle), lock);
        if (!monitor || !monitor->monitor.ddc.speaks) {
            return Fail(error, E_FAIL);
        }
        const auto listed = ParseVcpList(monitor->monitor.ddc.capabilities);
        const DWORD request = GetU32(block, MccsQuery::kRequest);
        const DWORD code = GetU32(block, MccsQuery::kCode);
        if (request == MccsQuery::kListCodes) {
            CuiCodeAnswer answer;
            // A planted answer is used once and then removed, so a series of requests can get a
            // different answer each time.
            if (!state.codeAnswers.empty()) {
                answer = state.codeAnswers.front();
                state.codeAnswers.pop_front();
            } else {
                for (const auto& entry : listed) {
                    answer.codes.push_back(entry.first);
                }
            }
            // 255 codes of 4 bytes from offset 32 end at 1052, where the value list starts. The
            // count written next isn't capped.
            const std::size_t written = std::min<std::size_t>(answer.codes.size(), MccsQuery::kMaxCodes);
            PutU32(block, MccsQuery::kCount, answer.count.value_or(static_cast<DWORD>(answer.codes.size())));
            for (std::size_t i = 0; i < written; ++i) {
                PutU32(block, MccsQuery::kCodes + i * 4, answer.codes[i]);
            }
            Succeed(state, error);
            // Comes after Succeed so that the answer's own code replaces the general one; the call
            // still returns S_OK.
            if (error && answer.error != 0) {
                *error = answer.error;
            }
            return S_OK;
        }
        if (request == MccsQuery::kCurrentValue) {
            const auto* control = monitor->monitor.ddc.FindControl(static_cast<std::uint8_t>(code));
            if (!control) {
                return Fail(error, E_FAIL);
            }
            // The value is split into two bytes: 0x0123 is stored as 23 at offset 24 and 01 at
            // offset 25.
            block[MccsQuery::kLow] = static_cast<BYTE>(control->current);
            block[MccsQuery::kHigh] = static_cast<BYTE>(control->current >> 8);
            return Succeed(state, error);
        }
        if (request == MccsQuery::kListValues) {
            std::vector<DWORD> values;
            for (const auto& entry : listed) {
                if (entry.first == code) {
                    // If a code is listed more than once, the last entry wins. A code that isn't
                    // listed succeeds with no values.
                    values = entry.second;
                }
            }
            // Fifteen values of 4 bytes from offset 1052 end at 1112, the size of the block.
            const std::size_t written = std::min<std::size_t>(values.size(), MccsQuery::kMaxValues);
            PutU32(block, MccsQuery::kCount, state.valueCount.value_or(static_cast<DWORD>(values.size())));
            for (std::size_t i = 0; i < written; ++i) {
                PutU32(block, MccsQuery::kValues + i * 4, values[i]);
            }
            return Succeed(state, error);
        }
        return Fail(error, E_INVALIDARG);
    }

    bool offersInterface_;
};

} // namespace

void InstallCuiExternal(CuiInstallOptions options)
{
    // The options are captured by value because the factory runs later, for each object created,
    // when the argument is gone.
    RegisterComClass(CLSID_CUIExternal, kProgId, [options]() -> WinRT::IUnknown* {
        return static_cast<ICUIExternal8*>(new CuiExternalObject(options.offersInterface));
    });
}

std::vector<CuiCall> CuiCallLog()
{
    auto& state = State();
    std::lock_guard lock(state.mutex);
    // Returns a copy made under the lock, so a test can go through it while further calls are
    // logged.
    return state.log;
}

std::vector<CuiCall> CuiCallsOf(int position, std::optional<GUID> kind)
{
    std::vector<CuiCall> calls;
    for (auto& call : CuiCallLog()) {
        if (call.position == position && (!kind || call.kind == *kind)) {
            // Moves out of the temporary copy, so the log itself stays whole.
            calls.push_back(std::move(call));
        }
    }
    return calls;
}

void ClearCuiCallLog()
{
    auto& state = State();
    std::lock_guard lock(state.mutex);
    state.log.clear();
}

void SetCuiAnswer(int position, std::optional<HRESULT> result, std::optional<GUID> kind, int times)
{
    auto& state = State();
    std::lock_guard lock(state.mutex);
    const std::pair<int, GuidKey> key{position, kind ? GuidKey(*kind) : GuidKey()};
    // No result, or zero times, removes the answer under this exact key. Removing one for a kind
    // leaves the answer for all kinds in place.
    if (result && times != 0) {
        state.answers[key] = FakeState::Answer{*result, times};
    } else {
        state.answers.erase(key);
    }
}

void SetCuiErrorCode(DWORD error)
{
    auto& state = State();
    std::lock_guard lock(state.mutex);
    state.errorCode = error;
}

DWORD CuiMonitorId(const std::string& source, std::size_t index)
{
    // Searches the machine only and so takes no lock. Monitors of other vendors give 0 as well.
    const auto found = FindByName(source, index);
    return found ? found->monitorId : 0;
}

void SetCuiCodeAnswers(std::vector<CuiCodeAnswer> answers)
{
    auto& state = State();
    std::lock_guard lock(state.mutex);
    // Replaces the queue, dropping answers not yet used.
    state.codeAnswers.assign(answers.begin(), answers.end());
}

void SetCuiValueCount(std::optional<DWORD> count)
{
    auto& state = State();
    std::lock_guard lock(state.mutex);
    state.valueCount = count;
}

void SetCuiView(CuiView view)
{
    auto& state = State();
    std::lock_guard lock(state.mutex);
    state.view = view;
    // A block written earlier would otherwise hide the new view.
    state.viewBlock.clear();
}

std::vector<BYTE> CuiViewBlock()
{
    auto& state = State();
    std::lock_guard lock(state.mutex);
    return CurrentViewBlock(state);
}

void SetCuiConfigList(std::vector<std::array<DWORD, 3>> entries, std::optional<DWORD> count)
{
    auto& state = State();
    std::lock_guard lock(state.mutex);
    state.configEntries = std::move(entries);
    // Without a count the earlier override is dropped and the number of entries is reported again.
    state.configCount = count;
}

void SetCuiDeviceStatus(DWORD monitorId, DWORD value)
{
    auto& state = State();
    std::lock_guard lock(state.mutex);
    state.deviceStatus[monitorId] = value;
}

std::vector<BYTE> CuiGammaRamp(DWORD monitorId)
{
    auto& state = State();
    std::lock_guard lock(state.mutex);
    const auto found = state.gamma.find(monitorId);
    // A monitor without a stored ramp gives the identity ramp, and looking doesn't store it.
    return found == state.gamma.end() ? IdentityRamp() : found->second;
}

std::vector<BYTE> CuiCscBlock(DWORD monitorId)
{
    auto& state = State();
    std::lock_guard lock(state.mutex);
    const auto found = state.csc.find(monitorId);
    return found == state.csc.end() ? DefaultCsc(monitorId) : found->second;
}

std::vector<BYTE> CuiColorBlock(DWORD monitorId)
{
    auto& state = State();
    std::lock_guard lock(state.mutex);
    const auto found = state.color.find(monitorId);
    return found == state.color.end() ? DefaultColor(monitorId) : found->second;
}

void SetCuiColorBlock(DWORD monitorId, std::vector<BYTE> block)
{
    // Brings the block to the 56 bytes that a read copies: a short one is padded with zeros, a
    // long one is cut.
    block.resize(ColorBlock::kSize);
    auto& state = State();
    std::lock_guard lock(state.mutex);
    state.color[monitorId] = std::move(block);
}

std::vector<BYTE> CuiLutTable(const GUID& kind)
{
    auto& state = State();
    std::lock_guard lock(state.mutex);
    const auto found = state.luts.find(GuidKey(kind));
    // Empty means that nothing was written for this kind, whereas a read through the interface
    // would show zeros.
    return found == state.luts.end() ? std::vector<BYTE>{} : found->second;
}

void SetCuiReportedLutSize(DWORD size)
{
    auto& state = State();
    std::lock_guard lock(state.mutex);
    // Changes just the number reported in the software header, not the stored table or the size a
    // caller may pass.
    state.reportedLutSize = size;
}

std::size_t CuiOpenMccsHandles()
{
    auto& state = State();
    std::lock_guard lock(state.mutex);
    // Lets a test check that each opened handle was closed again.
    return state.mccsHandles.size();
}

// Also runs as the process reset hook registered in State. It leaves the class registration alone,
// and objects still alive go on with the cleared state.
void ResetCuiExternalForTest()
{
    auto& state = State();
    std::lock_guard lock(state.mutex);
    state.log.clear();
    state.answers.clear();
    state.errorCode = 0;
    state.codeAnswers.clear();
    state.valueCount.reset();
    state.view.reset();
    state.viewBlock.clear();
    state.configEntries = {{5, 7, 8}};
    state.configCount.reset();
    state.deviceStatus.clear();
    state.gamma.clear();
    state.csc.clear();
    state.color.clear();
    state.luts.clear();
    state.reportedLutSize = kLutBytes;
    state.mccsHandles.clear();
    state.nextHandle = 0x40;
}

} // namespace Platform::Cui
