/*
 * Lists and changes the display modes of the current machine's sources. Queries find the source
 * and report its current mode or an entry of its mode list. A change request is resolved against
 * that same list, written into the machine and then announced, and the attempt is recorded with
 * its result. Mode lists are kept in the monitor's own orientation while desktops are kept as
 * turned, so sizes are swapped for quarter turns wherever the two meet. The shared state holds
 * only the test record and the forced failure switch, both guarded by its mutex.
 */
#include "Platform/display/DisplaySettings.h"

#include "Platform/display/DisplayChangeNotice.h"

#include "Platform/core/ProcessReset.h"
#include "Platform/core/Text.h"
#include "Platform/machine/CurrentMachine.h"

#include <mutex>
#include <optional>

namespace Platform {

namespace {

struct SettingsState {
    std::mutex mutex;
    std::vector<DisplaySettingsChange> changes;
    bool badMode = false;
};

SettingsState& State()
{
    static SettingsState state;
    // A static initializer runs once, so the reset is registered on first use and not again. It
    // empties the state in place, so references handed out earlier stay valid.
    static const bool registered = (RegisterProcessReset([] {
        std::lock_guard lock(state.mutex);
        state.changes.clear();
        state.badMode = false;
    }), true);
    (void)registered;
    return state;
}

bool Portrait(DWORD orientation) { return orientation == DMDO_90 || orientation == DMDO_270; }

DWORD OrientationOf(const MachineOutput& output)
{
    // Machine rotations 1 to 4 map to orientations 0 to 3, so 2 becomes DMDO_90. A value outside
    // that range counts as unrotated.
    return output.rotation >= 1 && output.rotation <= 4 ? static_cast<DWORD>(output.rotation - 1) : DMDO_DEFAULT;
}

// The modes in the monitor's own orientation; a source without a list offers its current mode.
std::vector<MachineMode> OfferedModes(const MachineOutput& output)
{
    if (!output.modes.empty()) {
        return output.modes;
    }
    int width = output.desktop.right - output.desktop.left;
    int height = output.desktop.bottom - output.desktop.top;
    // The desktop rectangle is already turned, so a 1080x1920 desktop at 90 degrees is offered as
    // 1920x1080.
    if (Portrait(OrientationOf(output))) {
        std::swap(width, height);
    }
    return {MachineMode{width, height, output.monitors.empty() ? 60 : output.monitors.front().refreshHz}};
}

// The attached source of that name (null: the primary) with a monitor; null when there is none.
const MachineOutput* FindSource(const SimulatedMachine& machine, const std::string* device)
{
    for (const auto& adapter : machine.adapters) {
        for (const auto& output : adapter.outputs) {
            if (adapter.software || (device ? !EqualsIgnoreCase(output.deviceName, *device) : !output.primary)) {
                continue;
            }
            // The first match decides: a detached source or one without monitors gives null and
            // the search stops. The pointer leads into the machine passed in, so the caller must
            // keep that machine alive while using it.
            return output.attachedToDesktop && !output.monitors.empty() ? &output : nullptr;
        }
    }
    return nullptr;
}

// Needs at least one monitor, because the rate comes from the first one; FindSource returns only
// sources that have one.
DEVMODEA CurrentMode(const MachineOutput& output)
{
    DEVMODEA settings;
    settings.dmDeviceName = output.deviceName;
    settings.dmFields =
        DM_POSITION | DM_DISPLAYORIENTATION | DM_BITSPERPEL | DM_PELSWIDTH | DM_PELSHEIGHT | DM_DISPLAYFREQUENCY;
    settings.dmPosition = POINT{output.desktop.left, output.desktop.top};
    settings.dmDisplayOrientation = OrientationOf(output);
    settings.dmBitsPerPel = 32;
    settings.dmPelsWidth = static_cast<DWORD>(output.desktop.right - output.desktop.left);
    settings.dmPelsHeight = static_cast<DWORD>(output.desktop.bottom - output.desktop.top);
    settings.dmDisplayFrequency = static_cast<DWORD>(output.monitors.front().refreshHz);
    return settings;
}

BOOL Enumerate(const std::string& device, DWORD mode, DEVMODEA* out)
{
    const auto machine = CurrentMachine();
    const MachineOutput* output = FindSource(*machine, &device);
    if (!output) {
        return FALSE;
    }
    DEVMODEA settings = CurrentMode(*output);
    // Both special mode numbers answer with the current mode; any other number is an index into
    // the offered modes.
    if (mode != ENUM_CURRENT_SETTINGS && mode != ENUM_REGISTRY_SETTINGS) {
        const auto modes = OfferedModes(*output);
        if (mode >= modes.size()) {
            return FALSE;
        }
        // Listed sizes are turned to match the desktop: a 1920x1080 entry on a portrait source is
        // reported as 1080x1920.
        const bool portrait = Portrait(settings.dmDisplayOrientation);
        settings.dmPelsWidth = static_cast<DWORD>(portrait ? modes[mode].height : modes[mode].width);
        settings.dmPelsHeight = static_cast<DWORD>(portrait ? modes[mode].width : modes[mode].height);
        settings.dmDisplayFrequency = static_cast<DWORD>(modes[mode].refreshHz);
    }
    *out = settings;
    return TRUE;
}

// The mode the request comes to, or none when the source does not offer it.
std::optional<DEVMODEA> Resolve(const MachineOutput& output, const DEVMODEW& request)
{
    // Starts from the current mode, so whatever the request's dmFields leaves out keeps its
    // present value.
    DEVMODEA target = CurrentMode(output);
    if (request.dmFields & DM_DISPLAYORIENTATION) {
        if (request.dmDisplayOrientation > DMDO_270) {
            return std::nullopt;
        }
        // Only a move between landscape and portrait swaps the size: 0 to 90 degrees turns
        // 1920x1080 into 1080x1920, while 90 to 270 leaves it. This comes before the explicit
        // width and height, which then override the swapped values.
        if (Portrait(request.dmDisplayOrientation) != Portrait(target.dmDisplayOrientation)) {
            std::swap(target.dmPelsWidth, target.dmPelsHeight);
        }
        target.dmDisplayOrientation = request.dmDisplayOrientation;
    }
    if (request.dmFields & DM_PELSWIDTH) {
        target.dmPelsWidth = request.dmPelsWidth;
    }
    if (request.dmFields & DM_PELSHEIGHT) {
        target.dmPelsHeight = request.dmPelsHeight;
    }
    if ((request.dmFields & DM_BITSPERPEL) && request.dmBitsPerPel != 32) {
        return std::nullopt;
    }
    if (request.dmFields & DM_POSITION) {
        target.dmPosition = request.dmPosition;
    }
    // Turned back to the monitor's orientation for comparing with the list; the target keeps the
    // turned size.
    DWORD width = target.dmPelsWidth;
    DWORD height = target.dmPelsHeight;
    if (Portrait(target.dmDisplayOrientation)) {
        std::swap(width, height);
    }
    // Holds the best rate among modes of the wanted size, and staying empty means that size is not
    // offered. If the size comes at 60 and 144 Hz and no rate is requested, a current 60 is kept,
    // while a current 75 becomes 144.
    std::optional<DWORD> highest;
    bool currentOffered = false;
    bool askedOffered = false;
    for (const auto& mode : OfferedModes(output)) {
        if (static_cast<DWORD>(mode.width) != width || static_cast<DWORD>(mode.height) != height) {
            continue;
        }
        const auto rate = static_cast<DWORD>(mode.refreshHz);
        highest = highest ? std::max(*highest, rate) : rate;
        currentOffered = currentOffered || rate == target.dmDisplayFrequency;
        askedOffered = askedOffered || rate == request.dmDisplayFrequency;
    }
    if (!highest) {
        return std::nullopt;
    }
    if (request.dmFields & DM_DISPLAYFREQUENCY) {
        if (!askedOffered) {
            return std::nullopt;
        }
        target.dmDisplayFrequency = request.dmDisplayFrequency;
    } else if (!currentOffered) {
        target.dmDisplayFrequency = *highest;
    }
    return target;
}

LONG Change(const std::string* device, const DEVMODEW& request, DWORD flags)
{
    {
        // The lock ends with this block, so the machine update and the announcement run without
        // the mutex held.
        std::lock_guard lock(State().mutex);
        if (State().badMode) {
            return DISP_CHANGE_BADMODE;
        }
    }
    const auto machine = CurrentMachine();
    const MachineOutput* output = FindSource(*machine, device);
    if (!output) {
        return DISP_CHANGE_BADPARAM;
    }
    const auto target = Resolve(*output, request);
    if (!target) {
        return DISP_CHANGE_BADMODE;
    }
    // Tested only after the source and mode checks, so a trial request gets the same refusals as a
    // real one but changes nothing.
    if (flags & CDS_TEST) {
        return DISP_CHANGE_SUCCESSFUL;
    }
    // The found source belongs to the machine read above, so the update looks up its own copy by
    // name.
    const std::string name = output->deviceName;
    // The mode is served in this process all the same; a machine file that cannot be written is logged.
    static_cast<void>(UpdateCurrentMachine([&](SimulatedMachine& changed) {
        MachineOutput* source = changed.FindOutput(name);
        if (!source) {
            return;
        }
        source->desktop.left = target->dmPosition.x;
        source->desktop.top = target->dmPosition.y;
        // The edges are position plus turned size: x 1920 with width 2560 gives a right edge of
        // 4480.
        source->desktop.right = target->dmPosition.x + static_cast<LONG>(target->dmPelsWidth);
        source->desktop.bottom = target->dmPosition.y + static_cast<LONG>(target->dmPelsHeight);
        // Undoes the mapping in OrientationOf, so DMDO_90 is stored as 2.
        source->rotation = static_cast<int>(target->dmDisplayOrientation) + 1;
        for (auto& monitor : source->monitors) {
            monitor.refreshHz = static_cast<int>(target->dmDisplayFrequency);
        }
    }));
    // Comes after the update, so whoever reacts to the notice can already read the new mode.
    AnnounceDisplayChange();
    return DISP_CHANGE_SUCCESSFUL;
}

} // namespace

BOOL EnumDisplaySettingsA(const char* device, DWORD mode, DEVMODEA* out)
{
    // A null device is refused here, whereas ChangeDisplaySettingsExW takes it as the primary
    // source.
    if (!device || !out) {
        return FALSE;
    }
    return Enumerate(device, mode, out);
}

BOOL EnumDisplaySettingsW(const char16_t* device, DWORD mode, DEVMODEW* out)
{
    if (!device || !out) {
        return FALSE;
    }
    DEVMODEA narrow;
    if (!Enumerate(Utf16ToUtf8(device), mode, &narrow)) {
        return FALSE;
    }
    out->dmDeviceName = Utf8ToUtf16(narrow.dmDeviceName);
    out->dmFields = narrow.dmFields;
    out->dmPosition = narrow.dmPosition;
    out->dmDisplayOrientation = narrow.dmDisplayOrientation;
    out->dmBitsPerPel = narrow.dmBitsPerPel;
    out->dmPelsWidth = narrow.dmPelsWidth;
    out->dmPelsHeight = narrow.dmPelsHeight;
    out->dmDisplayFrequency = narrow.dmDisplayFrequency;
    return TRUE;
}

LONG ChangeDisplaySettingsExW(const char16_t* device, const DEVMODEW* mode, HWND, DWORD flags, void*)
{
    const std::string name = device ? Utf16ToUtf8(device) : std::string();
    DisplaySettingsChange change;
    change.device = name;
    change.flags = flags;
    if (mode) {
        // Values are recorded as given, even those the request did not flag; the recorded fields
        // tell which ones counted.
        change.fields = mode->dmFields;
        change.width = mode->dmPelsWidth;
        change.height = mode->dmPelsHeight;
        change.refresh = mode->dmDisplayFrequency;
        change.orientation = mode->dmDisplayOrientation;
        change.result = Change(device ? &name : nullptr, *mode, flags);
    } else {
        // Modes stored earlier take effect now: the same notice.
        AnnounceDisplayChange();
    }
    auto& state = State();
    // Taken only after Change has returned, because Change locks the same non-recursive mutex and
    // would deadlock. Refused and test-only requests are recorded too.
    std::lock_guard lock(state.mutex);
    state.changes.push_back(change);
    return change.result;
}

std::vector<DisplaySettingsChange> DisplaySettingsChangesForTest()
{
    auto& state = State();
    std::lock_guard lock(state.mutex);
    return state.changes;
}

// While set, each request that carries a mode gets DISP_CHANGE_BADMODE before its source is even
// looked up. It lasts until switched off or the process reset clears it.
void SetDisplaySettingsBadModeForTest(bool badMode)
{
    auto& state = State();
    std::lock_guard lock(state.mutex);
    state.badMode = badMode;
}

} // namespace Platform
