/*
 * Stands in for a desktop component that answers setting requests over an app service connection.
 * A request passes the caller check and the knobs, then AnswerWith builds the reply, either from
 * the library's validation call or by dispatching a get, set or execute to a settings row. Answer
 * gives the same replies without a connection. Knobs can be changed while requests arrive, so they
 * live behind a mutex in a shared block that the handler refers to weakly.
 */
#include "Simulators/desktop_component/DesktopComponent.h"

#include "Norvik.AmporaClientLibrary/KRELAccess/AppServiceAccess.h"
#include "Norvik.AmporaClientLibrary/KRELAccess/KrelSettingsDispatch.h"
#include "Norvik.AmporaClientLibrary/PowerConstants.h"

#include <pugixml.hpp>

#include <sstream>

namespace Simulators::DesktopComponent {

using Norvik::AmporaClientLibrary::PowerConstants;
using Norvik::AmporaClientLibrary::KRELAccess::AppServiceAccess;
using Norvik::AmporaClientLibrary::KRELAccess::KrelDispatchResult;
using Norvik::AmporaClientLibrary::KRELAccess::KrelSettingsDispatch;

namespace {

constexpr std::string_view kF10BatteryChargeControl = "F10Setting.BatteryChargeControl";
constexpr std::string_view kShellCheckKOVAIHS = "PowerControl.CheckKOVAIHS";

// The firmware's peak-shift document with the namespace taken off its root.
std::string WithoutRootNamespace(const std::string& document)
{
    // Empty text, or text that does not parse, is handed back unchanged.
    pugi::xml_document xml;
    if (document.empty() || !xml.load_string(document.c_str())) {
        return document;
    }
    pugi::xml_node root = xml.document_element();
    root.remove_attribute("xmlns");
    for (pugi::xml_node child : root.children()) {
        // An empty xmlns on a child only undoes the root's namespace, so it is dropped along with
        // it. A child with a namespace of its own keeps it; deeper elements are not visited.
        if (child.type() == pugi::node_element && std::string_view(child.attribute("xmlns").value()).empty()) {
            child.remove_attribute("xmlns");
        }
    }
    std::ostringstream out;
    xml.save(out, "", pugi::format_raw);
    return out.str();
}

// The library's rows under the names this component also answers to.
std::string_view RowName(std::string_view name)
{
    if (name == kF10BatteryChargeControl) {
        return PowerConstants::BatteryChargeControlcommand;
    }
    if (name == kShellCheckKOVAIHS) {
        return PowerConstants::CheckKOVAIHSCommand;
    }
    return name;
}

std::string SettingReply(const std::string& kind, const std::string& name, const std::string& setvalue)
{
    const auto& power = AppServiceAccess::braxisPowerInstance();
    // The name is translated before dispatch, so the comparison with the peak-shift row below also
    // works on the library's name.
    const std::string_view row = RowName(name);
    KrelDispatchResult result;
    try {
        if (kind == "getKrel") {
            result = KrelSettingsDispatch::Get(power, row, {});
        } else if (kind == "setKrel") {
            result = KrelSettingsDispatch::Set(power, row, setvalue);
        } else if (kind == "executeKrel") {
            result = KrelSettingsDispatch::Execute(power, row);
        }
    } catch (...) {
        return {}; // a failed command or a value that does not parse: nothing to report
    }
    if (!result.succeeded) {
        return {};
    }
    return row == PowerConstants::Peakshiftcommand ? WithoutRootNamespace(result.reply) : result.reply;
}

} // namespace

// Kept apart from the component so that a handler already running can hold it while the component
// is destroyed. The mutex guards `knobs`; `ownFamily` is written only before the handler is
// registered and is read without the lock.
struct DesktopComponent::Shared {
    std::string ownFamily;
    mutable std::mutex mutex;
    DesktopComponentKnobs knobs;
};

DesktopComponent::DesktopComponent(std::shared_ptr<Platform::AppServiceConnection> connection, std::string ownFamily,
                                   DesktopComponentKnobs knobs)
    : shared_(std::make_shared<Shared>()), connection_(std::move(connection))
{
    // Both fields must be filled before AddRequestReceived, since a request may arrive as soon as
    // the handler is added.
    shared_->ownFamily = std::move(ownFamily);
    shared_->knobs = std::move(knobs);
    std::weak_ptr<Shared> weak = shared_;
    std::weak_ptr<Platform::AppServiceConnection> weakConnection = connection_;
    // The handler holds weak links only: it may run after this object is gone.
    token_ = connection_->AddRequestReceived([weak, weakConnection](
                                                 const std::shared_ptr<Platform::AppServiceRequest>& request) {
        const auto shared = weak.lock();
        const auto connection = weakConnection.lock();
        if (!shared || !connection) {
            return;
        }
        if (connection->CallerPackageFamilyName() != shared->ownFamily) {
            return; // another package's request
        }
        // The knobs are copied so that the lock is not held while the connection is closed or a
        // response is sent.
        DesktopComponentKnobs knobs;
        {
            std::lock_guard lock(shared->mutex);
            knobs = shared->knobs;
        }
        // Checked before `noAnswer`, so closing wins when both are set.
        if (knobs.closeOnRequest) {
            connection->Close();
            return;
        }
        if (knobs.noAnswer) {
            return;
        }
        // The wait keeps the handler, and with it `request`, in place until the send has
        // completed.
        if (const auto answer = AnswerWith(knobs, request->Message())) {
            (void)request->SendResponseAsync(*answer).get();
        }
    });
}

DesktopComponent::~DesktopComponent() { connection_->RemoveRequestReceived(token_); }

// Takes effect from the next request; one already being handled goes on with its copy.
void DesktopComponent::SetKnobs(DesktopComponentKnobs knobs)
{
    std::lock_guard lock(shared_->mutex);
    shared_->knobs = std::move(knobs);
}

// Neither the caller check nor `closeOnRequest` applies here, as both belong to the connection's
// handler.
std::optional<Platform::ValueSet> DesktopComponent::Answer(const Platform::ValueSet& request) const
{
    DesktopComponentKnobs knobs;
    {
        std::lock_guard lock(shared_->mutex);
        knobs = shared_->knobs;
    }
    return AnswerWith(knobs, request);
}

std::optional<Platform::ValueSet> DesktopComponent::AnswerWith(const DesktopComponentKnobs& knobs,
                                                               const Platform::ValueSet& request)
{
    if (knobs.noAnswer) {
        return std::nullopt;
    }
    const std::string kind = request.TryGetString("request").value_or("");
    Platform::ValueSet reply;
    // Goes into every reply, including the error ones, as the text True or False and not as a
    // boolean.
    reply.Insert("qev", std::string(knobs.managed ? "True" : "False"));
    // Handled before `errorText`, so that knob does not change a validation reply.
    if (kind == "validateAmpora") {
        std::string code;
        std::string peakShift;
        std::string chargeInfo;
        try {
            AppServiceAccess::Instance().ValidateAmporaBraxis(code, peakShift, chargeInfo);
        } catch (...) {
            // Only the code is replaced: the other two strings keep whatever the call had written
            // before it threw.
            code = "1";
        }
        reply.Insert("error", code);
        reply.Insert("peakshift", peakShift);
        reply.Insert("chargeinfo", chargeInfo);
        reply.Insert("response", std::string());
        return reply;
    }
    // The fixed text replaces the dispatch altogether, so a setKrel request changes nothing while
    // this knob is set.
    if (knobs.errorText) {
        reply.Insert("response", *knobs.errorText);
        return reply;
    }
    // A missing name or value is passed on as an empty string, and a failed command gives an empty
    // response, not a missing one.
    reply.Insert("response", SettingReply(kind, request.TryGetString("value").value_or(""),
                                          request.TryGetString("setvalue").value_or("")));
    return reply;
}

} // namespace Simulators::DesktopComponent
