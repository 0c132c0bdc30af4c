/*
 * Stands in for Telmora's runtime classes inside a test process. InstallFakeTelmora registers
 * activation factories by class name and returns one shared state; the helper factory takes its
 * scripted answers from that state and records calls there, under the state's mutex. Sessions and
 * permissions can be activated by name, while consents, documents and storage requirements are
 * built by MakeConsent and MakeDocuments from a ConsentScript. Install the fake before the code
 * under test first activates a Telmora class, and hold the mutex when touching the state while
 * that code may run on another thread.
 */
#include "NorvikConsentManager/tests/FakeTelmora.h"

#include "Platform/winrt/Activation.h"
#include "Platform/winrt/HResultError.h"
#include "Platform/winrt/RuntimeClass.h"

namespace NorvikConsentManager::Testing {
namespace {

using namespace Telmora;
using Platform::WinRT::IActivationFactory;
using Platform::WinRT::IInspectable;
using Platform::WinRT::MakeObject;
using Platform::WinRT::RuntimeClass;

// Expands to a getter, a setter and the field behind them. The field is value-initialised, so a
// string property reads as empty until it is set. The last line has no semicolon because each use
// supplies it.
#define FAKE_PROPERTY(Type, Name) \
    Type Name() override { return Name##_; } \
    void Name(const Type& value) override { Name##_ = value; } \
    Type Name##_{}

// The ComPtr counterpart of FAKE_PROPERTY: the setter takes its pointer by value, as the
// overridden interface method does, and moves it into the field. A property that was never set
// reads as a null pointer.
#define FAKE_OBJECT(Type, Name) \
    Type Name() override { return Name##_; } \
    void Name(Type value) override { Name##_ = std::move(value); } \
    Type Name##_{}

// Initial is what a new object reports before any setter runs, so each use states its own default.
#define FAKE_BOOL(Name, Initial) \
    bool Name() override { return Name##_; } \
    void Name(bool value) override { Name##_ = value; } \
    bool Name##_ = Initial

class FakeSession final : public RuntimeClass<FakeSession, IAnalyticsSessionN> {
public:
    std::u16string GetRuntimeClassName() override { return u"Telmora.AnalyticsSessionN"; }
    FAKE_PROPERTY(std::u16string, AppName);
    FAKE_PROPERTY(std::u16string, AppVersion);
    FAKE_PROPERTY(std::u16string, UserID);
};

// Written out because FAKE_PROPERTY starts its strings empty, while a permissions object fresh
// from activation has to answer Unknown to all four questions. MakePermissions fills the public
// fields directly.
class FakePermissions final : public RuntimeClass<FakePermissions, IProcessingPermissionsN> {
public:
    std::u16string GetRuntimeClassName() override { return u"Telmora.ProcessingPermissionsN"; }
    std::u16string Marketing() override { return marketing_; }
    void Marketing(const std::u16string& v) override { marketing_ = v; }
    std::u16string Support() override { return support_; }
    void Support(const std::u16string& v) override { support_ = v; }
    std::u16string ProductEnhancement() override { return product_; }
    void ProductEnhancement(const std::u16string& v) override { product_ = v; }
    std::u16string TransferOutOfCountry() override { return outside_; }
    void TransferOutOfCountry(const std::u16string& v) override { outside_ = v; }
    std::u16string marketing_ = u"Unknown", support_ = u"Unknown", product_ = u"Unknown", outside_ = u"Unknown";
};

class FakeRequired final : public RuntimeClass<FakeRequired, IPermissionsRequiredN> {
public:
    std::u16string GetRuntimeClassName() override { return u"Telmora.PermissionsRequiredN"; }
    FAKE_BOOL(Marketing, true);
    FAKE_BOOL(Support, true);
    FAKE_BOOL(ProductEnhancement, true);
};

class FakeStorage final : public RuntimeClass<FakeStorage, IStorageRequirementsN> {
public:
    std::u16string GetRuntimeClassName() override { return u"Telmora.StorageRequirementsN"; }
    FAKE_BOOL(TransferOutAllowed, true);
    FAKE_BOOL(TransferOutConsentRequired, false);
    FAKE_BOOL(InCountryStorageRequired, false);
    FAKE_BOOL(InCountryStorageAvailable, false);
};

class FakeDocuments final : public RuntimeClass<FakeDocuments, IAnalyticsDocumentsN> {
public:
    std::u16string GetRuntimeClassName() override { return u"Telmora.AnalyticsDocumentsN"; }
    FAKE_PROPERTY(std::u16string, PrivacyDocumentURL);
    FAKE_PROPERTY(std::u16string, WarrantyDocumentURL);
    FAKE_PROPERTY(std::u16string, TelemetryDocumentURL);
    FAKE_PROPERTY(std::u16string, PrivacyVersion);
    FAKE_PROPERTY(std::u16string, WarrantyVersion);
    FAKE_PROPERTY(std::u16string, TelemetryVersion);
    FAKE_PROPERTY(std::u16string, StorageURL);
    FAKE_PROPERTY(std::u16string, StorageVersion);
};

// MakeConsent fills only part of this object. The rest, such as Hash, Tenant and ConsentId, keep
// the defaults given here: empty strings, and false for ProcessData and
// ProcessingPermissionIsUnknown, whatever answers the script holds.
class FakeConsent final : public RuntimeClass<FakeConsent, IAnalyticsConsentN> {
public:
    std::u16string GetRuntimeClassName() override { return u"Telmora.AnalyticsConsentN"; }
    FAKE_PROPERTY(std::u16string, DeviceSerialNumber);
    FAKE_PROPERTY(std::u16string, Timestamp);
    FAKE_PROPERTY(std::u16string, CountryCode);
    FAKE_BOOL(ProcessData, false);
    FAKE_PROPERTY(std::u16string, Tenant);
    FAKE_BOOL(Managed, false);
    FAKE_PROPERTY(std::u16string, ConsentSource);
    FAKE_PROPERTY(std::u16string, Hash);
    FAKE_OBJECT(ComPtr<IAnalyticsDocumentsN>, PrivacyDocuments);
    FAKE_OBJECT(ComPtr<IProcessingPermissionsN>, ProcessingPermissions);
    FAKE_PROPERTY(std::u16string, ConsentId);
    FAKE_PROPERTY(std::u16string, AppId);
    FAKE_PROPERTY(std::u16string, ConsentScope);
    FAKE_OBJECT(ComPtr<IStorageRequirementsN>, StorageRequirements);
    FAKE_BOOL(ProcessingPermissionIsUnknown, false);
    FAKE_BOOL(ProcessingIsPossible, true);
    FAKE_OBJECT(ComPtr<IPermissionsRequiredN>, PermissionsRequired);
};

// Factory for classes that are activated by name. Each ActivateInstance makes a new Object with
// its default values, so two activations share nothing; Object must be constructible without
// arguments.
template <class Object>
class FakeValueFactory final : public RuntimeClass<FakeValueFactory<Object>, IActivationFactory> {
public:
    std::u16string GetRuntimeClassName() override { return u"FakeValueFactory"; }
    ComPtr<IInspectable> ActivateInstance() override { return ComPtr<IInspectable>(MakeObject<Object>()); }
};

// One object serves as both the activation factory and the statics interface, so a caller holding
// the class's factory can query it for the static methods. Its only member is the shared state, so
// every helper factory from one installation sees the same script and counters.
class FakeHelperFactory final
    : public RuntimeClass<FakeHelperFactory, IActivationFactory, IAnalyticsHelperNativeNStatics> {
public:
    explicit FakeHelperFactory(std::shared_ptr<FakeTelmora> state) : state_(std::move(state)) {}

    std::u16string GetRuntimeClassName() override { return u"Telmora.AnalyticsHelperNativeN"; }
    ComPtr<IInspectable> ActivateInstance() override { throw Platform::HResultError(E_NOTIMPL, "statics only"); }

    ComPtr<IAnalyticsSessionN> StartAppSession(ComPtr<IAnalyticsSessionN> session) override
    {
        std::lock_guard lock(state_->mutex);
        // Counted before the failure check, so failed starts are included.
        ++state_->sessionStarts;
        if (state_->startFails)
            throw Platform::HResultError(E_FAIL, "InvalidFieldValues");
        auto started = MakeObject<FakeSession>();
        started->AppName(session->AppName());
        started->AppVersion(state_->startedVersion.value_or(session->AppVersion()));
        return ComPtr<IAnalyticsSessionN>(started);
    }
    bool RegisterDataClass(ComPtr<IAnalyticsSessionN>, ComPtr<IAnalyticsDataClassN>) override { return true; }
    bool CollectEvent(const std::u16string&) override { return true; }
    bool SendEvents() override { return true; }
    ComPtr<IAnalyticsConsentN> GetConsent() override
    {
        std::lock_guard lock(state_->mutex);
        ++state_->getConsentCalls;
        if (state_->getConsentFails)
            throw Platform::HResultError(E_FAIL, "-1");
        // Built afresh on each call, so a caller that changes the returned object leaves the
        // script as it was. SetConsent doesn't write to the script either: a new consent shows up
        // here only when the test edits it. MakeConsent must not lock the state, since this
        // std::mutex is already held and isn't recursive.
        return MakeConsent(state_->consent);
    }
    // Counts the call, records the texts, then fails or answers, so a write that throws is still
    // visible to the test. A failing call takes nothing from the queue. With queued answers false
    // and true and a default of true, three successful calls return false, true, true.
    bool SetConsent(ComPtr<IProcessingPermissionsN> permissions) override
    {
        std::lock_guard lock(state_->mutex);
        ++state_->setConsentCalls;
        // A null argument counts as a call but adds no texts. The four vectors stay equal in
        // length, yet can be shorter than setConsentCalls.
        if (permissions) {
            state_->setConsentMarketing.push_back(permissions->Marketing());
            state_->setConsentSupport.push_back(permissions->Support());
            state_->setConsentProduct.push_back(permissions->ProductEnhancement());
            state_->setConsentOutside.push_back(permissions->TransferOutOfCountry());
        }
        if (state_->setConsentFails)
            throw Platform::HResultError(E_FAIL, "-1");
        if (state_->setConsentAnswers.empty())
            return state_->setConsentDefault;
        bool answer = state_->setConsentAnswers.front();
        state_->setConsentAnswers.pop_front();
        return answer;
    }
    // Reads the same script as GetConsent, but is not counted and ignores getConsentFails.
    ComPtr<IAnalyticsDocumentsN> GetDocumentURLs() override
    {
        std::lock_guard lock(state_->mutex);
        return MakeDocuments(state_->consent);
    }
    bool ReturnTrue() override { return true; }
    bool SetConsentAll(const std::u16string&) override { return true; }

private:
    std::shared_ptr<FakeTelmora> state_;
};

template <class Object>
void RegisterValueClass(std::u16string name)
{
    Platform::WinRT::ReplacePlatformClassForTest(std::move(name), [] {
        return ComPtr<IActivationFactory>(MakeObject<FakeValueFactory<Object>>());
    });
}

} // namespace

std::shared_ptr<FakeTelmora> InstallFakeTelmora()
{
    auto state = std::make_shared<FakeTelmora>();
    // The lambda and each factory it makes hold a share of the state, so the state lives on after
    // the test drops its own pointer, for as long as the registration or a factory remains.
    Platform::WinRT::ReplacePlatformClassForTest(u"Telmora.AnalyticsHelperNativeN", [state] {
        return ComPtr<IActivationFactory>(MakeObject<FakeHelperFactory>(state));
    });
    RegisterValueClass<FakeSession>(u"Telmora.AnalyticsSessionN");
    RegisterValueClass<FakePermissions>(u"Telmora.ProcessingPermissionsN");
    return state;
}

// Only the four URLs come from the script; the version properties stay empty.
ComPtr<IAnalyticsDocumentsN> MakeDocuments(const ConsentScript& script)
{
    auto documents = MakeObject<FakeDocuments>();
    documents->PrivacyDocumentURL(script.privacyUrl);
    documents->WarrantyDocumentURL(script.warrantyUrl);
    documents->TelemetryDocumentURL(script.telemetryUrl);
    documents->StorageURL(script.storageUrl);
    return ComPtr<IAnalyticsDocumentsN>(documents);
}

ComPtr<IProcessingPermissionsN> MakePermissions(std::u16string marketing, std::u16string support,
                                                std::u16string product, std::u16string outside)
{
    auto permissions = MakeObject<FakePermissions>();
    permissions->marketing_ = std::move(marketing);
    permissions->support_ = std::move(support);
    permissions->product_ = std::move(product);
    permissions->outside_ = std::move(outside);
    return ComPtr<IProcessingPermissionsN>(permissions);
}

ComPtr<IAnalyticsConsentN> MakeConsent(const ConsentScript& script)
{
    auto consent = MakeObject<FakeConsent>();
    consent->Managed(script.managed);
    consent->ProcessingIsPossible(script.processingIsPossible);
    // Skipping this leaves ProcessingPermissions null, which is how a test scripts a consent
    // without a permissions object. The requirements, storage and documents below are set in every
    // case.
    if (script.withPermissions)
        consent->ProcessingPermissions(MakePermissions(script.marketing, script.support, script.productEnhancement,
                                                       script.transferOutOfCountry));
    auto required = MakeObject<FakeRequired>();
    required->Marketing(script.requiredMarketing);
    required->Support(script.requiredSupport);
    required->ProductEnhancement(script.requiredProductEnhancement);
    consent->PermissionsRequired(ComPtr<IPermissionsRequiredN>(required));
    auto storage = MakeObject<FakeStorage>();
    storage->TransferOutAllowed(script.transferOutAllowed);
    storage->TransferOutConsentRequired(script.transferOutConsentRequired);
    storage->InCountryStorageRequired(script.inCountryStorageRequired);
    storage->InCountryStorageAvailable(script.inCountryStorageAvailable);
    consent->StorageRequirements(ComPtr<IStorageRequirementsN>(storage));
    consent->PrivacyDocuments(MakeDocuments(script));
    return ComPtr<IAnalyticsConsentN>(consent);
}

} // namespace NorvikConsentManager::Testing
