/*
 * Runs ConsentAPIManager against a fake Telmora and checks the returned records, the number of
 * Telmora calls and the logged error lines. A test sets the fake's fields, calls the manager, then
 * reads the fake's counters and the ConsentLog. Error counts matter as much as results, since most
 * failures show up only as a default plus one log line. The last two tests use the Logger
 * directly.
 */
#include "NorvikConsentManager/ConsentAPIManager.h"
#include "NorvikConsentManager/Logger.h"
#include "NorvikConsentManager/tests/ConsentLog.h"
#include "NorvikConsentManager/tests/FakeTelmora.h"
#include "Platform/testsupport/TempStateRoot.h"
#include "Platform/winrt/Activation.h"
#include "Platform/winrt/HResultError.h"

#include <gtest/gtest.h>

#include <set>
#include <thread>

namespace NorvikConsentManager {
namespace {

using Testing::ConsentLog;
using Testing::FakeTelmora;
using V = ProcessingPermissionValue;

// Members are built in the order declared: the fake is installed and the log is listening before
// the manager exists. GoogleTest makes a new fixture for each test, so no consent read in one test
// is remembered in the next.
class ConsentManagerTest : public Platform::Testing::PlatformTest {
protected:
    std::shared_ptr<FakeTelmora> telmora = Testing::InstallFakeTelmora();
    ConsentLog log;
    ConsentAPIManager manager{"Norvik Ampora", "1.0.0.0"};
};

TEST_F(ConsentManagerTest, AddressesAreNoneBeforeAnyConsentWasRead)
{
    EXPECT_FALSE(manager.GetNorvikPrivacyURL());
    EXPECT_FALSE(manager.GetWarrantyURL());
    EXPECT_FALSE(manager.GetSystemInfoURL());
    EXPECT_FALSE(manager.GetNorvikStorageURL());
}

TEST_F(ConsentManagerTest, ReadConsentIsConvertedIntoTheManagersRecords)
{
    // Most values differ from the records' defaults, so a field that is not copied fails the test:
    // Managed starts false and is set true, ProcessingIsPossible the other way round.
    auto& c = telmora->consent;
    c.managed = true;
    c.processingIsPossible = false;
    // The three spellings also check that letter case is ignored.
    c.marketing = u"accepted";
    c.support = u"Rejected";
    c.productEnhancement = u"UNKNOWN";
    c.transferOutOfCountry = u"Accepted";
    c.requiredMarketing = false;
    c.transferOutAllowed = false;
    c.transferOutConsentRequired = true;
    c.inCountryStorageRequired = true;
    c.inCountryStorageAvailable = true;
    // Four different addresses, so that two swapped fields would be noticed.
    c.privacyUrl = u"https://privacy";
    c.warrantyUrl = u"https://warranty";
    c.telemetryUrl = u"https://telemetry";
    c.storageUrl = u"https://storage";

    auto consent = manager.GetConsent();
    ASSERT_TRUE(consent);
    EXPECT_TRUE(consent->Managed);
    EXPECT_FALSE(consent->ProcessingIsPossible);
    EXPECT_TRUE(consent->ProcessingPermissionIsUnknown);
    EXPECT_EQ(consent->ProcessingPermissions.Marketing, V::Accepted);
    EXPECT_EQ(consent->ProcessingPermissions.Support, V::Rejected);
    EXPECT_EQ(consent->ProcessingPermissions.ProductEnhancement, V::Unknown);
    EXPECT_EQ(consent->ProcessingPermissions.TransferOutOfCountry, V::Accepted);
    ASSERT_TRUE(consent->PermissionsRequired);
    EXPECT_FALSE(consent->PermissionsRequired->Marketing);
    // Not set above: the true comes from the fake's own default, while the record's default is
    // false, so it must have been read.
    EXPECT_TRUE(consent->PermissionsRequired->Support);
    EXPECT_FALSE(consent->StorageRequirement.TransferOutOfCountryAllowed);
    EXPECT_TRUE(consent->StorageRequirement.TransferOutOfCountryConsentRequired);
    EXPECT_TRUE(consent->StorageRequirement.InCountryStorageRequired);
    EXPECT_TRUE(consent->StorageRequirement.InCountryStorageAvailable);
    EXPECT_EQ(manager.GetNorvikPrivacyURL(), "https://privacy");
    EXPECT_EQ(manager.GetWarrantyURL(), "https://warranty");
    // The system info address is the telemetry document's.
    EXPECT_EQ(manager.GetSystemInfoURL(), "https://telemetry");
    EXPECT_EQ(manager.GetNorvikStorageURL(), "https://storage");
    // An empty log shows that no converter failed and fell back to defaults.
    EXPECT_TRUE(log.Errors().empty());
}

TEST_F(ConsentManagerTest, AFailedReadLogsOnceAndKeepsTheConsentReadBefore)
{
    // Nothing was read before this failure, so there is no earlier consent to return.
    telmora->getConsentFails = true;
    EXPECT_FALSE(manager.GetConsent());
    EXPECT_EQ(log.ErrorsStartingWith("Error calling GetConsent() - "), 1u);

    telmora->getConsentFails = false;
    telmora->consent.marketing = u"Accepted";
    ASSERT_TRUE(manager.GetConsent());
    telmora->getConsentFails = true;
    // This read fails too, but now the consent from the successful read is returned.
    auto kept = manager.GetConsent();
    ASSERT_TRUE(kept);
    EXPECT_EQ(kept->ProcessingPermissions.Marketing, V::Accepted);
    // One line for each of the two failed reads; the successful one added none.
    EXPECT_EQ(log.Errors().size(), 2u);
}

TEST_F(ConsentManagerTest, APermissionTextOutsideTheThreeNamesStopsTheConversionThere)
{
    // Marketing is read first, so this text stops the conversion before the two Accepted values
    // below are looked at. They must come out Unknown.
    telmora->consent.marketing = u"Yes";
    telmora->consent.support = u"Accepted";
    telmora->consent.productEnhancement = u"Accepted";
    auto consent = manager.GetConsent();
    // The bad text costs only the permissions; the consent itself is still returned.
    ASSERT_TRUE(consent);
    EXPECT_EQ(consent->ProcessingPermissions.Marketing, V::Unknown);
    EXPECT_EQ(consent->ProcessingPermissions.Support, V::Unknown);
    EXPECT_EQ(consent->ProcessingPermissions.ProductEnhancement, V::Unknown);
    EXPECT_FALSE(consent->ProcessingPermissions.ProcessData());
    EXPECT_EQ(log.ErrorsStartingWith("Error Converting Braxis AnalyticsConsent to ProcessingPermissions - "), 1u);
}

// Without a permissions object all four permissions stay Unknown, which gives 0 bits, and the
// consent is still returned with one logged error.
TEST_F(ConsentManagerTest, AConsentWithoutPermissionsGrantsNothing)
{
    telmora->consent.withPermissions = false;
    auto consent = manager.GetConsent();
    ASSERT_TRUE(consent);
    EXPECT_EQ(consent->ProcessingPermissions.GetBits(), 0);
    EXPECT_EQ(consent->ProcessingPermissions.TransferOutOfCountry, V::Unknown);
    EXPECT_EQ(log.Errors().size(), 1u);
}

TEST_F(ConsentManagerTest, SessionStartsOnlyWhenTelmoraEchoesNameAndVersionExactly)
{
    EXPECT_TRUE(manager.InitializeAnalyticSession());

    telmora->startedVersion = u"1.0.0.0 ";
    EXPECT_FALSE(manager.InitializeAnalyticSession());
    ConsentAPIManager lettered("App", "v1");
    // Differs only in letter case, so the comparison must not ignore it.
    telmora->startedVersion = u"V1";
    EXPECT_FALSE(lettered.InitializeAnalyticSession());
    // A mismatch is an ordinary false, not a failure, so nothing is logged.
    EXPECT_TRUE(log.Errors().empty());

    telmora->startFails = true;
    EXPECT_FALSE(manager.InitializeAnalyticSession());
    ASSERT_EQ(log.Errors().size(), 1u);
    // The whole line is compared, which fixes the prefix as it is spelled in the log as well as
    // DescribeFailure's layout of kind, code and message.
    EXPECT_EQ(log.Errors()[0], "Error calling IntializeAnalyticsSession() - Platform::HResultError (0x80004005): InvalidFieldValues");
}

TEST_F(ConsentManagerTest, WithoutTelmoraTheSessionDoesNotStartAndNoConsentIsRead)
{
    // Removes the class the fixture installed, so the lookup of Telmora's statics fails in both
    // calls below, each logging one error.
    Platform::WinRT::RevokePlatformClassForTest(u"Telmora.AnalyticsHelperNativeN");
    EXPECT_FALSE(manager.InitializeAnalyticSession());
    EXPECT_FALSE(manager.GetConsent());
    EXPECT_EQ(log.Errors().size(), 2u);
}

// One row of the retry table: the fake gives `answers` in order, then `otherwise` for each further
// call. The last three fields are the expected SetConsent calls, session starts and result.
struct WriteCase {
    const char* name;
    std::deque<bool> answers;
    bool otherwise;
    int calls;
    int starts;
    bool result;
};

// Built on the fixture, so each row gets its own fake with counters at zero.
class SetConsentRetry : public ConsentManagerTest, public ::testing::WithParamInterface<WriteCase> {};

TEST_P(SetConsentRetry, CallsAndSessionStarts)
{
    telmora->setConsentAnswers = GetParam().answers;
    telmora->setConsentDefault = GetParam().otherwise;
    EXPECT_EQ(manager.SetConsent(ProcessingPermissions{}), GetParam().result);
    EXPECT_EQ(telmora->setConsentCalls, GetParam().calls);
    EXPECT_EQ(telmora->sessionStarts, GetParam().starts);
}

// A session start comes before the second and the fourth call. Refusing everything takes 4 calls
// and 2 starts. With false, false, true the third call ends it before the second start: 3 calls, 1
// start. With false, true the second answer does not end the sequence; calls three and four get
// `otherwise`, so the result is false after 4 calls and 2 starts.
INSTANTIATE_TEST_SUITE_P(Table, SetConsentRetry,
                         ::testing::Values(WriteCase{"FirstCallStored", {true}, false, 1, 0, true},
                                           WriteCase{"EveryCallRefused", {}, false, 4, 2, false},
                                           WriteCase{"SecondPassStored", {false, false, true}, false, 3, 1, true},
                                           WriteCase{"RetryStoredThenLastRefused", {false, true}, false, 4, 2, false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ConsentManagerTest, SetConsentSendsTheFourTexts)
{
    // Product enhancement is left unset on purpose: Unknown must be sent as a text too, not left
    // out.
    ProcessingPermissions permissions;
    permissions.Marketing = V::Accepted;
    permissions.Support = V::Rejected;
    permissions.TransferOutOfCountry = V::Accepted;
    EXPECT_TRUE(manager.SetConsent(permissions));
    // An ASSERT, because the [0] lookups below need at least one recorded call.
    ASSERT_EQ(telmora->setConsentCalls, 1);
    EXPECT_EQ(telmora->setConsentMarketing[0], u"Accepted");
    EXPECT_EQ(telmora->setConsentSupport[0], u"Rejected");
    EXPECT_EQ(telmora->setConsentProduct[0], u"Unknown");
    EXPECT_EQ(telmora->setConsentOutside[0], u"Accepted");
}

TEST_F(ConsentManagerTest, AFailingFirstWriteIsLoggedAndTheRetrysFailureReachesTheCaller)
{
    telmora->setConsentFails = true;
    // The first call's exception is caught and logged, a session is started, and the second call's
    // exception passes through. That makes 2 calls, 1 start and a single logged line, as the
    // second failure is left to the caller.
    EXPECT_THROW(manager.SetConsent(ProcessingPermissions{}), Platform::HResultError);
    EXPECT_EQ(telmora->setConsentCalls, 2);
    EXPECT_EQ(telmora->sessionStarts, 1);
    EXPECT_EQ(log.ErrorsStartingWith("Error calling SetConsent() - "), 1u);
}

TEST_F(ConsentManagerTest, LoggerWritesEachMethodAsItsEventWithOnePayload)
{
    auto& logger = Logger::Instance();
    logger.LogVerbose("v");
    logger.LogInfo("i");
    logger.LogWarning("w");
    logger.LogError("e");
    logger.LogInEventViewerOperational("o");
    logger.LogInEventViewerAdmin("a");

    using Platform::Tracing::EventChannel;
    using Platform::Tracing::EventLevel;
    struct Expected {
        int id;
        EventLevel level;
        EventChannel channel;
        const char* text;
    };
    // In the order of the calls above, since the loop compares by position.
    const Expected expected[] = {{1, EventLevel::Verbose, EventChannel::None, "v"},
                                 {2, EventLevel::Informational, EventChannel::None, "i"},
                                 {3, EventLevel::Warning, EventChannel::None, "w"},
                                 {4, EventLevel::Error, EventChannel::None, "e"},
                                 {5, EventLevel::Informational, EventChannel::Operational, "o"},
                                 {6, EventLevel::Informational, EventChannel::Admin, "a"}};
    auto events = log.Session().EventsOf(LoggerSourceName);
    // Must stop the test on a wrong count: with more than six events the loop would read past the
    // end of `expected`.
    ASSERT_EQ(events.size(), 6u);
    for (std::size_t i = 0; i < events.size(); ++i) {
        EXPECT_EQ(events[i].id, expected[i].id);
        EXPECT_EQ(events[i].level, expected[i].level);
        EXPECT_EQ(events[i].channel, expected[i].channel);
        // Comparing the whole vector also checks that the text is the only payload.
        EXPECT_EQ(events[i].payload, std::vector<std::string>{expected[i].text});
        EXPECT_EQ(events[i].providerGuid, LoggerSourceId);
    }
}

TEST_F(ConsentManagerTest, ConcurrentFirstUsesOfTheLoggerShareOneInstance)
{
    // Sized before the threads start, so each one writes its own element and no lock is needed.
    std::vector<Logger*> seen(8);
    std::vector<std::thread> threads;
    for (std::size_t i = 0; i < seen.size(); ++i)
        threads.emplace_back([&seen, i] {
            seen[i] = &Logger::Instance();
            seen[i]->LogError("race");
        });
    // All threads must be finished before `seen` is read.
    for (auto& t : threads)
        t.join();
    // A set keeps equal addresses once, so size 1 means that all eight threads got the same
    // Logger.
    EXPECT_EQ(std::set<Logger*>(seen.begin(), seen.end()).size(), 1u);
    // One line per thread: none is lost when eight threads log at the same time.
    EXPECT_EQ(log.Errors().size(), 8u);
}

} // namespace
} // namespace NorvikConsentManager
