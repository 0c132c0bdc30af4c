/*
 * Keeps one wrapper per graphics-card display and applies gamma ramps, 3D tables and saturation
 * through it. Initialize and Reinitialize run as jobs, enumerate the displays and fill the wrapper
 * map by display id; the setters then check readiness, copy the caller's data and post a job that
 * looks the wrapper up again and calls the driver. The saturation queries also go through a job
 * but wait for its answer, while other lookups run on the calling thread. The worker must be
 * stopped and the links cut before the wrappers and the display system are let go.
 */
#include "Vistrel/color/plugins/GraphicCardApiPlugin.h"

#include "Vistrel/color/plugins/LutForms.h"
#include "Vistrel/core/containers/DisplayInfo.h"
#include "Vistrel/core/diagnostics/DebugPrint.h"
#include "Vistrel/core/features/IDisplay.h"
#include "Vistrel/core/jobs/MemberFuncJob.h"
#include "Vistrel/core/jobs/MemberFuncJob_T2.h"
#include "Vistrel/core/jobs/MemberFuncJob_T_T1.h"
#include "Vistrel/core/jobs/WorkResultImpl.h"
#include "Vistrel/core/plugins/PluginAs.h"
#include "Vistrel/core/product/IProduct.h"
#include "Vistrel/core/threads/IExecute.h"
#include "Vistrel/core/threads/LumiraThread.h"
#include "Vistrel/display/CardInfo.h"
#include "Vistrel/display/Display.h"
#include "Vistrel/display/DisplaySystem.h"

#include "Platform/display/GammaRamps.h"

#include <algorithm>
#include <cstring>

namespace Lumira {

namespace {

constexpr std::size_t kEdidBytes = 256;
// Matching uses only the first 128 bytes, the EDID base block, so extension blocks play no part in
// finding a display.
constexpr std::size_t kMatchedEdidBytes = 128;

// A bit test, so either of the two control-library kinds matches.
bool IsIgcl(std::uint32_t kind) { return (kind & (IColorGraphicAPI::KindIgcl06 | IColorGraphicAPI::KindIgcl10)) != 0; }

} // namespace

GraphicCardApiPlugin::GraphicCardApiPlugin(IProduct* owner)
    : PlugInBase(owner, Id), workThread_(std::make_unique<LumiraThread>())
{
}

GraphicCardApiPlugin::~GraphicCardApiPlugin()
{
    // The order matters. Events stop first so that none posts new work, then the worker is cut off
    // and stopped, then the link that jobs use to reach this object is cut. Only after that are
    // the wrappers dropped and the display system released, as a running job could still be using
    // them.
    listener_.UnlistenAll();
    StopTracking();
    workerLink_.Cut();
    LumiraThread::StopAndDelete(workThread_);
    link_.Cut();
    wrapperList_.clear();
    wrappers_.Clear();
    if (displaySystem_ != nullptr) {
        displaySystem_->Release();
    }
}

std::int32_t GraphicCardApiPlugin::SetReady()
{
    // The state from before the start is returned; readiness is reached later, when the posted
    // Initialize sets it.
    const std::int32_t before = GetState();
    ChangeState(Starting);
    IProduct* owner = GetOwner();
    displays_ = PluginAs<IDisplay>(owner, PluginIds::Displays);
    if (const auto worker = workerLink_.Link().Hold()) {
        worker->Start();
    }
    SetDependencies({PluginIds::Displays});
    // Listening begins before the first enumeration is posted, so a configuration change arriving
    // meanwhile still leads to a Reinitialize.
    if (owner != nullptr) {
        listener_.ListenTyped(owner, PluginIds::Displays, static_cast<IDataEvent*>(this));
    }
    // The displays plug-in starts first and is ready inside its own start;
    // its later state events are not acted on.
    if (CheckDependenciesReady()) {
        using Job = MemberFuncJob<GraphicCardApiPlugin>;
        static_cast<void>(Post(std::make_shared<Job>(link_.Link(), &GraphicCardApiPlugin::Initialize)));
    }
    return before;
}

void GraphicCardApiPlugin::OnStop()
{
    // Cutting the worker link first makes later posts fail instead of reaching a thread that is
    // being deleted.
    workerLink_.Cut();
    LumiraThread::StopAndDelete(workThread_);
    // Waits for a job still running on a worker the stop gave up on.
    link_.Cut();
}

void GraphicCardApiPlugin::OnDataEvent(std::uint32_t sourceId, const DataEventArgs* args)
{
    if (sourceId != PluginIds::Displays || args == nullptr || args->name != "ConfigChanged") {
        return;
    }
    // The state leaves Ready at once, on the event's own thread, and returns to it only when the
    // posted job has rebuilt the wrappers.
    ChangeState(Starting);
    using Job = MemberFuncJob<GraphicCardApiPlugin>;
    static_cast<void>(Post(std::make_shared<Job>(link_.Link(), &GraphicCardApiPlugin::Reinitialize)));
}

void GraphicCardApiPlugin::Initialize()
{
    // The display system is created and initialised once; a repeated start reuses it and only
    // enumerates again.
    if (displaySystem_ == nullptr) {
        displaySystem_ = CreateDisplaySystem();
        displaySystem_->Init(kSystemName);
    }
    static_cast<void>(EnumerateDisplays(GetEnumerationMode()));
    ChangeState(Ready);
}

void GraphicCardApiPlugin::Reinitialize()
{
    // A configuration change before the first initialisation has no display
    // system to enumerate with yet: it initialises instead.
    if (displaySystem_ == nullptr) {
        Initialize();
        return;
    }
    static_cast<void>(EnumerateDisplays(GetEnumerationMode()));
    ChangeState(Ready);
}

// The results are left in wrapperList_ and wrappers_. Both are emptied first, so displays that
// have gone do not linger and this object's references to the old display objects are dropped
// before the system enumerates anew.
bool GraphicCardApiPlugin::EnumerateDisplays(int mode)
{
    wrapperList_.clear();
    wrappers_.Clear();
    if (displaySystem_ == nullptr) {
        return false;
    }
    static_cast<void>(displaySystem_->EnumerateAdapters(mode));
    // The map's order is the system's walking order; its shared references
    // keep each display object alive while a wrapper of it is held.
    for (const auto& [key, displayObject] : displaySystem_->DisplayMapCopy()) {
        // The factory takes its shared pointer by value, so displayObject stays usable below for
        // setting the id.
        auto wrapper = MakeGLDisplay(displayObject);
        if (!wrapper) {
            continue;
        }
        BYTE edid[kEdidBytes] = {};
        DWORD count = kEdidBytes;
        static_cast<void>(wrapper->GetEdid(edid, &count));
        // The count is what the read produced, at most 256. Below 128 there is no complete base
        // block to match, so the display gets no wrapper.
        if (count < kMatchedEdidBytes) {
            continue;
        }
        // Without the displays plug-in the id is 0. The same id is stored in the display object
        // and used as the map key, so the two stay in step.
        const std::uint32_t id = displays_ != nullptr ? displays_->FindDisplayByEdid(edid, kMatchedEdidBytes) : 0;
        displayObject->SetDisplayId(id);
        wrappers_.Set(id, wrapper);
        wrapperList_.push_back(std::move(wrapper));
    }
    return false;
}

std::uint32_t GraphicCardApiPlugin::GetCurrentDisplayId() { return displays_ != nullptr ? displays_->GetCurrentDisplay() : 0; }

std::shared_ptr<GLDisplay> GraphicCardApiPlugin::MakeGLDisplay(std::shared_ptr<CDisplay> displayObject)
{
    if (!displayObject) {
        return nullptr;
    }
    // The type is read before the pointer is moved into the chosen class. A type without a case
    // gives null, and enumeration skips that display.
    switch (displayObject->GetApiType()) {
    case kKindNvidia: return std::make_shared<NVidiaDisplay>(std::move(displayObject));
    case kKindAmd: return std::make_shared<AMDDisplay>(std::move(displayObject));
    case kKindIntelIgcl06: return std::make_shared<IntelControl06Display>(std::move(displayObject));
    case kKindIntelIgcl10: return std::make_shared<IntelControl10Display>(std::move(displayObject));
    case kKindGdi: return std::make_shared<GdiDisplay>(std::move(displayObject));
    case kKindIntelCui: return std::make_shared<IntelDisplay>(std::move(displayObject));
    default: return nullptr;
    }
}

std::uint32_t GraphicCardApiPlugin::KindOfDriverName(const std::string& name)
{
    // Names are matched as substrings and the first hit wins, so the longer INTEL entries must
    // stand before plain INTEL: "INTELIGCL10" contains "INTEL" and would otherwise be taken for
    // KindIntel. The search is case-sensitive, and an unmatched name gives 0.
    static constexpr std::pair<const char*, std::uint32_t> kNames[] = {
        {"ATI", KindAmd},         {"DOVA", KindDisplayService}, {"INTELIGCL10", KindIgcl10}, {"INTELIGCL06", KindIgcl06},
        {"INTEL", KindIntel},     {"GDI", KindGdi},             {"NV", KindNvidia}};
    for (const auto& [text, kind] : kNames) {
        if (name.find(text) != std::string::npos) {
            return kind;
        }
    }
    return 0;
}

// An id of 0 stands for the current display. The result is null for an unknown id; otherwise the
// shared pointer keeps the wrapper usable even if an enumeration empties the map meanwhile.
std::shared_ptr<GLDisplay> GraphicCardApiPlugin::FindDisplay(std::uint32_t display)
{
    if (display == 0) {
        display = GetCurrentDisplayId();
    }
    std::shared_ptr<GLDisplay> wrapper;
    wrappers_.Get(display, wrapper);
    return wrapper;
}

bool GraphicCardApiPlugin::Post(std::shared_ptr<ILumiraJob> job, std::shared_ptr<IWorkToken>* token)
{
    IExecute* executor = GetExecutor();
    // The hold stays in scope across ExecuteOn, so the worker is held while the job is handed
    // over. With no worker or no executor the job is dropped and the answer is false.
    const auto worker = workerLink_.Link().Hold();
    return worker && executor != nullptr &&
           executor->ExecuteOn(worker.Get(), Delegate(std::move(job)), token, PostKind::InlineOrPriority);
}

bool GraphicCardApiPlugin::Query(bool (GraphicCardApiPlugin::*query)(std::uint32_t), std::uint32_t display,
                                 const char* name)
{
    std::shared_ptr<IWorkToken> token;
    using Job = MemberFuncJob_T_T1<GraphicCardApiPlugin, bool, std::uint32_t>;
    // The answer of Post is not looked at: a token that is still null tells the same.
    static_cast<void>(Post(std::make_shared<Job>(link_.Link(), query, display), &token));
    // Neither a lost job nor a foreign answer may throw across the interface.
    if (!token) {
        DebugPrintW("[GraphicCardApiPlugin::%s] the query was not queued\n", std::string(name));
        return false;
    }
    try {
        // The calling thread waits here for the job, unlike in the setters, which return once
        // their job is queued.
        return WorkResultImpl<bool>::Parse(token->Wait(-1).value);
    } catch (const WorkResultParseException&) {
        DebugPrintW("[GraphicCardApiPlugin::%s] the query gave no answer\n", std::string(name));
        return false;
    }
}

bool GraphicCardApiPlugin::IsDisplaySupported(std::uint32_t display) { return IsReady() && FindDisplay(display) != nullptr; }

bool GraphicCardApiPlugin::Is3DLutSupported(std::uint32_t display)
{
    if (!IsReady()) {
        return false;
    }
    const auto wrapper = FindDisplay(display);
    return wrapper && wrapper->Is3DLutSupported();
}

bool GraphicCardApiPlugin::Set1DLut(std::uint32_t display, const std::uint8_t* ramp, std::size_t length)
{
    // A null ramp is accepted only with length 0, which sends all-zero ramps. The display is
    // looked up now merely to refuse unknown ones early; the job looks it up again.
    if (!IsReady() || (ramp == nullptr && length != 0) || !FindDisplay(display)) {
        return false;
    }
    // The job may run after the caller's buffer is gone, so it gets its own copy. Shorter input is
    // padded with zeros and longer input is cut, which gives Apply1DLut a fixed size to read from.
    // True means queued, not accepted by the driver.
    std::vector<std::uint8_t> ramps(MaxRampBytes, 0);
    if (length != 0) {
        std::memcpy(ramps.data(), ramp, std::min(length, MaxRampBytes));
    }
    using Job = MemberFuncJob_T2<GraphicCardApiPlugin, void, std::uint32_t, const std::vector<std::uint8_t>&>;
    return Post(std::make_shared<Job>(link_.Link(), &GraphicCardApiPlugin::Apply1DLut, display, std::move(ramps)));
}

bool GraphicCardApiPlugin::Set3DLut(std::uint32_t display, const std::uint8_t* table, std::size_t length)
{
    if (!IsReady() || table == nullptr) {
        return false;
    }
    const auto wrapper = FindDisplay(display);
    if (!wrapper) {
        return false;
    }
    using Job = MemberFuncJob_T2<GraphicCardApiPlugin, void, std::uint32_t, const std::vector<std::uint8_t>&>;
    // For these displays the length decides the form and must match one of the two sizes exactly.
    // Other displays take any length up to the packed size.
    if (IsIgcl(wrapper->GetVendorKind())) {
        // The control library takes doubles: a profile's packed table is
        // converted entry by entry, never read as doubles it does not hold.
        std::vector<std::uint8_t> doubles;
        if (length == Double3DLutBytes) {
            doubles.assign(table, table + length);
        } else if (length == Packed3DLutBytes) {
            doubles = LutForms::ProfileTableToDouble(table);
        } else {
            return false;
        }
        return Post(
            std::make_shared<Job>(link_.Link(), &GraphicCardApiPlugin::Apply3DLutDouble, display, std::move(doubles)));
    }
    if (length > Packed3DLutBytes) {
        return false;
    }
    // A shorter table is filled up with zeros, so the driver gets the full packed size whatever
    // the caller passed.
    std::vector<std::uint8_t> packed(Packed3DLutBytes, 0);
    std::memcpy(packed.data(), table, length);
    return Post(std::make_shared<Job>(link_.Link(), &GraphicCardApiPlugin::Apply3DLut, display, std::move(packed)));
}

bool GraphicCardApiPlugin::SetSaturation(std::uint32_t display, double value)
{
    if (!IsReady()) {
        return false;
    }
    using Job = MemberFuncJob_T2<GraphicCardApiPlugin, void, std::uint32_t, float>;
    // No display is looked up here, so true can also be answered for an unknown one, for which
    // ApplySaturation then does nothing.
    return Post(
        std::make_shared<Job>(link_.Link(), &GraphicCardApiPlugin::ApplySaturation, display, static_cast<float>(value)));
}

bool GraphicCardApiPlugin::IsSaturationSupported(std::uint32_t display)
{
    return IsReady() && Query(&GraphicCardApiPlugin::QueryIsSaturationSupported, display, "IsSaturationSupported");
}

bool GraphicCardApiPlugin::IsPartialSaturationSupported(std::uint32_t display)
{
    return IsReady() &&
           Query(&GraphicCardApiPlugin::QueryIsPartialSaturationSupported, display, "IsPartialSaturationSupported");
}

bool GraphicCardApiPlugin::Reset1DLut(std::uint32_t display)
{
    if (!IsReady()) {
        return false;
    }
    const auto identity = LutForms::IdentityRamps();
    // The outcome of the post is dropped; true tells only that the plug-in was ready.
    static_cast<void>(Set1DLut(display, identity.data(), identity.size()));
    return true;
}

bool GraphicCardApiPlugin::Reset3DLut(std::uint32_t display)
{
    if (!IsReady() || !Is3DLutSupported(display)) {
        return false;
    }
    const std::uint32_t kind = GetVendorKind(display);
    // The family is taken from the driver name here, while Set3DLut decides by the wrapper's API
    // type. The two must agree for the identity table to arrive in the form it expects.
    const auto table = kind == KindIgcl06 || kind == KindIgcl10 ? LutForms::IdentityDouble3DLut() : LutForms::IdentityPacked3DLut();
    static_cast<void>(Set3DLut(display, table.data(), table.size()));
    return true;
}

std::uint32_t GraphicCardApiPlugin::GetVendorKind(std::uint32_t display)
{
    if (!IsReady()) {
        return 0;
    }
    const auto wrapper = FindDisplay(display);
    std::string name;
    // An unknown display and a failed name query both give 0, the same value as a name that
    // matches no family.
    if (!wrapper || !wrapper->GetDriverApiName(name)) {
        return 0;
    }
    return KindOfDriverName(name);
}

void GraphicCardApiPlugin::Apply1DLut(std::uint32_t display, const std::vector<std::uint8_t>& ramps)
{
    const auto wrapper = FindDisplay(display);
    if (!wrapper) {
        return;
    }
    const auto record = LutForms::RampRecord(ramps);
    // The Windows ramp below is only a fallback: once the driver takes the record, nothing more is
    // done.
    if (wrapper->Set1DLutRecord(record.data(), wrapper->GetVendorKind() == KindAmd)) {
        return;
    }
    // The driver refused the ramps: Windows' own gamma ramp of the display.
    DisplayInfo info;
    if (displays_ == nullptr || !displays_->GetDisplayInfo(display, info)) {
        return;
    }
    Platform::GammaRamp ramp;
    for (int channel = 0; channel < 3; ++channel) {
        // The channels lie one after another, each with 256 entries of 16 bits: they start at
        // bytes 0, 512 and 1024. The ramps must therefore hold at least 1536 bytes.
        std::memcpy(ramp[channel].data(), ramps.data() + channel * 512, 512);
    }
    // The device context is opened for this one call and deleted again; if it cannot be created,
    // the ramp is left unapplied.
    if (HDC dc = Platform::CreateDC("", info.adapterDeviceName)) {
        static_cast<void>(Platform::SetDeviceGammaRamp(dc, ramp));
        Platform::DeleteDC(dc);
    }
}

void GraphicCardApiPlugin::Apply3DLut(std::uint32_t display, const std::vector<std::uint8_t>& table)
{
    if (const auto wrapper = FindDisplay(display)) {
        static_cast<void>(wrapper->Set3DLut(table.data(), static_cast<DWORD>(table.size())));
    }
}

void GraphicCardApiPlugin::Apply3DLutDouble(std::uint32_t display, const std::vector<std::uint8_t>& table)
{
    if (const auto wrapper = FindDisplay(display)) {
        // The size in bytes is passed along with the doubles, just as for a packed table; the
        // conversion was finished before the job was queued.
        static_cast<void>(wrapper->Set3DLut(table.data(), static_cast<DWORD>(table.size())));
    }
}

void GraphicCardApiPlugin::ApplySaturation(std::uint32_t display, float value)
{
    if (const auto wrapper = FindDisplay(display)) {
        // The AMD scale is shifted by 100, so 0 becomes 100 and 20.7 becomes 120.7.
        // SetColorProperty then drops the fraction: 120 is sent for AMD and 20 for the others.
        const float v = wrapper->GetVendorKind() == KindAmd ? value + 100.0f : value;
        static_cast<void>(wrapper->SetColorProperty(0, v));
    }
}

// Runs as the job behind IsSaturationSupported; an unknown display counts as unsupported.
bool GraphicCardApiPlugin::QueryIsSaturationSupported(std::uint32_t display)
{
    const auto wrapper = FindDisplay(display);
    return wrapper && wrapper->IsSaturationSupported();
}

bool GraphicCardApiPlugin::QueryIsPartialSaturationSupported(std::uint32_t display)
{
    const auto wrapper = FindDisplay(display);
    return wrapper && wrapper->IsPartialSaturationSupported();
}

} // namespace Lumira
