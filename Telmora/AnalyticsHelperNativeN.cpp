/*
 * Forwards the factory's static methods to free functions of the same names, which do the work on
 * a SessionState. Apart from ReturnTrue, each static goes through OnSession, which obtains the
 * session's state and runs the call inside AcrossBoundary. On the way, required objects are
 * checked for null and text is converted from UTF-16 to UTF-8.
 */
#include "Telmora/AnalyticsHelperNativeN.h"

#include "Platform/core/Text.h"
#include "Platform/winrt/ErrorInfo.h"
#include "Telmora/BoundaryErrors.h"
#include "Telmora/ConsentOperations.h"
#include "Telmora/EventOperations.h"
#include "Telmora/SessionStart.h"

namespace Telmora {

namespace {

using Platform::WinRT::IInspectable;

// Throws instead of returning when the pointer is null. It is called inside the OnSession lambdas,
// so the E_POINTER failure passes through AcrossBoundary like any other.
template <class I>
I& Required(const ComPtr<I>& argument)
{
    if (!argument)
        Platform::WinRT::ThrowHResult(E_POINTER, "A required argument is null.");
    return *argument;
}

// Every static method runs under the session's lock.
template <class Operation>
auto OnSession(Operation&& operation)
{
    // The LockedSession is local to the inner lambda, so it is destroyed on return or during
    // unwinding, before AcrossBoundary gets the result or handles an exception.
    return AcrossBoundary([&] {
        LockedSession session;
        return operation(*session);
    });
}

} // namespace

std::u16string AnalyticsHelperNativeNFactory::GetRuntimeClassName()
{
    return std::u16string(AnalyticsHelperNativeN::ClassName);
}

// The instance has no operations of its own; they all belong to this factory.
ComPtr<IInspectable> AnalyticsHelperNativeNFactory::ActivateInstance()
{
    return ComPtr<IInspectable>(Platform::WinRT::MakeObject<AnalyticsHelperNativeN>());
}

ComPtr<IAnalyticsSessionN> AnalyticsHelperNativeNFactory::StartAppSession(ComPtr<IAnalyticsSessionN> session)
{
    // The Telmora:: prefix is needed: without it the name would resolve to this member function,
    // which hides the free function.
    return OnSession([&](SessionState& state) { return Telmora::StartAppSession(state, Required(session)); });
}

// The first parameter is unnamed and not checked, so null is accepted there; only dataClass is
// required.
bool AnalyticsHelperNativeNFactory::RegisterDataClass(ComPtr<IAnalyticsSessionN>, ComPtr<IAnalyticsDataClassN> dataClass)
{
    // The stored session is used, not the argument.
    return OnSession([&](SessionState& state) { return Telmora::RegisterDataClass(state, Required(dataClass)); });
}

bool AnalyticsHelperNativeNFactory::CollectEvent(const std::u16string& eventText)
{
    return OnSession(
        [&](SessionState& state) { return Telmora::CollectEvent(state, Platform::Utf16ToUtf8(eventText)); });
}

bool AnalyticsHelperNativeNFactory::SendEvents()
{
    return OnSession([](SessionState& state) { return Telmora::SendEvents(state); });
}

ComPtr<IAnalyticsConsentN> AnalyticsHelperNativeNFactory::GetConsent()
{
    return OnSession([](SessionState& state) { return Telmora::GetConsent(state); });
}

bool AnalyticsHelperNativeNFactory::SetConsent(ComPtr<IProcessingPermissionsN> permissions)
{
    return OnSession([&](SessionState& state) { return Telmora::SetConsent(state, Required(permissions)); });
}

ComPtr<IAnalyticsDocumentsN> AnalyticsHelperNativeNFactory::GetDocumentURLs()
{
    return OnSession([](SessionState& state) { return Telmora::GetDocumentURLs(state); });
}

// Does not touch the session, so it answers even while another call holds the lock.
bool AnalyticsHelperNativeNFactory::ReturnTrue()
{
    return true;
}

bool AnalyticsHelperNativeNFactory::SetConsentAll(const std::u16string& answer)
{
    return OnSession(
        [&](SessionState& state) { return Telmora::SetConsentAll(state, Platform::Utf16ToUtf8(answer)); });
}

} // namespace Telmora
