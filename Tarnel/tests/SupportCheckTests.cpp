/*
 * Runs the support check over whole simulated computers and compares the exit code, the printed
 * text and which evidence was asked for. SupportDecision seeds one row of kTable, then the real
 * probes read it through CountingEvidence. Together the rows show the order of the decision: the
 * startup list, then the feature-byte list with its token, then the marker folder, where the first
 * success ends the run. Separate tests cover exact read counts, the early end within one check and
 * a probe that throws.
 */
#include "Tarnel/check/SupportCheck.h"

#include "EvidenceFixture.h"

#include <new>
#include <sstream>

namespace {

using namespace TarnelTesting;
using Platform::ComApartment;

// The real probes, counting how often the decision asks each of them.
class CountingEvidence : public Tarnel::ProbedEvidence {
public:
    // Raised before the real probe runs, so a read that finds nothing counts too. Each object
    // starts at zero, which is why a test takes a new one for each run.
    int boardReads = 0, matchingIdReads = 0, adapterReads = 0, featureByteReads = 0, markerReads = 0;

    std::optional<std::u16string> ReadBaseBoardProduct() override
    {
        ++boardReads;
        // The qualified name reaches the base class's version; without it this override would call
        // itself without end.
        return ProbedEvidence::ReadBaseBoardProduct();
    }
    std::set<std::u16string> CollectMatchingDeviceIds() override
    {
        ++matchingIdReads;
        return ProbedEvidence::CollectMatchingDeviceIds();
    }
    std::vector<std::u16string> EnumAdapterDeviceIds() override
    {
        ++adapterReads;
        return ProbedEvidence::EnumAdapterDeviceIds();
    }
    bool HasFeatureByteToken() override
    {
        ++featureByteReads;
        return ProbedEvidence::HasFeatureByteToken();
    }
    bool IsTestMarkerPresent() override
    {
        ++markerReads;
        return ProbedEvidence::IsTestMarkerPresent();
    }
};

// File stands for a plain file under the folder's name, which must not count as the marker.
enum class Marker { None, Folder, File };
// What the run's own CoInitializeEx meets on the thread. An open multithreaded apartment makes it
// return S_FALSE, which is 1, and a single-threaded one RPC_E_CHANGED_MODE, 0x80010106, which
// printed as a signed number is -2147417850.
enum class Com { Fresh, AlreadyMultiThreaded, AlreadySingleThreaded, Fails };

// One computer's evidence and what Tarnel must answer for it. Fields left out
// are absent: no WMI baseboard instance, no registry value, no adapters (and
// then no machine file at all), no ini file, no marker.
struct Evidence {
    // Also becomes the test's name, so it has to be unique and made of letters, digits and
    // underscores.
    const char* name = "";
    std::optional<std::string> wmiProduct{};
    // Seed then passes wmiProduct through std::stoi, so the text has to be a decimal number.
    bool wmiProductIsNumber = false;
    bool wmiFails = false;
    std::optional<std::string> registryProduct{};
    std::vector<std::string> matchingIds{};
    std::vector<std::string> adapters{};
    std::optional<std::string> featureByte{};
    Marker marker = Marker::None;
    Com com = Com::Fresh;
    // Expected:
    int exitCode = 0;
    // Compared whole: an empty text demands that a run whose COM starts normally prints nothing.
    const char* output = "";
    bool featureByteRead = false;
    // True by default, because a run that no list has decided ends by asking for the marker.
    bool markerAsked = true;
};

// Both strings stand above kTable because its rows append to them, and objects of one source file
// are initialised in order.
const std::string kLong1021 = std::string(1021, 'x');
const std::string kLong1019 = std::string(1019, 'x');

// Rows name their fields in declaration order, as designated initialisers require. Active adapters
// count for the feature-byte list alone: one with 2281, a startup entry, leaves the file unread
// and the marker to decide. The two long values have 1025 characters; cut to 1023 they end in "nS"
// and "nTzz", and less two more only the second keeps its token.
const Evidence kTable[] = {
    {.name = "EmptyRootIsNotSupported"},
    {.name = "WmiBoardProductInStartupListSupportsWithoutFileOrMarker", .wmiProduct = "2281",
     .featureByte = "nS00", .marker = Marker::Folder, .exitCode = 1, .markerAsked = false},
    {.name = "RegistryBoardProductInStartupList", .registryProduct = "22D2", .exitCode = 1, .markerAsked = false},
    {.name = "BoardProductThatIsAWholeEntry", .wmiProduct = "&SUBSYS_22B0", .exitCode = 1, .markerAsked = false},
    {.name = "BoardProductInAnotherCase", .wmiProduct = "22b0"},
    {.name = "BoardProductLongerThanAnEntry", .wmiProduct = "&SUBSYS_22B01"},
    {.name = "EmptyWmiBoardProductMatchesNothingAndTheRegistryIsNotRead", .wmiProduct = "",
     .registryProduct = "2281"},
    {.name = "NonTextWmiBoardProductTakesTheRegistryRoad", .wmiProduct = "2281", .wmiProductIsNumber = true,
     .registryProduct = "2281", .exitCode = 1, .markerAsked = false},
    {.name = "WmiFailsAndTheRegistryAnswers", .wmiProduct = "2281", .wmiFails = true, .registryProduct = "22C1",
     .exitCode = 1, .markerAsked = false},
    {.name = "WmiFailsAndTheRegistryHasNothing", .wmiProduct = "2281", .wmiFails = true},
    {.name = "MatchingIdInStartupList", .matchingIds = {"PCI\\VEN_8086&DEV_9A49&SUBSYS_22811E2B"}, .exitCode = 1,
     .markerAsked = false},
    {.name = "MatchingIdInAnotherCase", .matchingIds = {"pci\\ven_8086&dev_9a49&subsys_22811e2b"}},
    {.name = "OnlyAnActiveAdapterInStartupListGoesOnAndLeavesTheFileUnread",
     .adapters = {"PCI\\VEN_8086&DEV_9A49&SUBSYS_22811E2B&REV_01"}, .featureByte = "xnSxx"},
    {.name = "OnlyAnActiveAdapterInStartupListAndTheMarker",
     .adapters = {"PCI\\VEN_8086&DEV_9A49&SUBSYS_22811E2B&REV_01"}, .marker = Marker::Folder, .exitCode = 1},
    {.name = "FeatureByteBoardProductWithToken", .wmiProduct = "2250", .featureByte = "nS00", .exitCode = 1,
     .featureByteRead = true, .markerAsked = false},
    {.name = "FeatureByteMatchingIdWithToken", .matchingIds = {"PCI\\VEN_8086&DEV_46A6&SUBSYS_22531E2B"},
     .featureByte = "abnTcd", .exitCode = 1, .featureByteRead = true, .markerAsked = false},
    {.name = "FeatureByteActiveAdapterWithToken",
     .adapters = {"PCI\\VEN_8086&DEV_9A49&SUBSYS_00000000&REV_01", "PCI\\VEN_10DE&DEV_25A2&SUBSYS_22741E2B&REV_A1"},
     .featureByte = "nSxx", .exitCode = 1, .featureByteRead = true, .markerAsked = false},
    {.name = "FeatureBytePlatformWithoutFileAndWithoutMarker", .adapters = {"PCI\\VEN_10DE&SUBSYS_22741E2B"},
     .featureByteRead = true},
    {.name = "FeatureBytePlatformWithoutFileAndTheMarker", .adapters = {"PCI\\VEN_10DE&SUBSYS_22741E2B"},
     .marker = Marker::Folder, .exitCode = 1, .featureByteRead = true},
    {.name = "FeatureByteTokenOnlyInTheLastTwo", .wmiProduct = "2250", .featureByte = "abnT", .featureByteRead = true},
    {.name = "FeatureByteOfExactlyATokenLeavesNothing", .wmiProduct = "2250", .featureByte = "nS",
     .featureByteRead = true},
    {.name = "FeatureByteTokenInAnotherCase", .wmiProduct = "2250", .featureByte = "ns00", .featureByteRead = true},
    {.name = "FeatureByteCutTo1023DropsTheToken", .wmiProduct = "2250", .featureByte = kLong1021 + "nSzz",
     .featureByteRead = true},
    {.name = "FeatureByteCutTo1023KeepsTheToken", .wmiProduct = "2250", .featureByte = kLong1019 + "nTzzzz",
     .exitCode = 1, .featureByteRead = true, .markerAsked = false},
    {.name = "FeatureByteWithoutFeatureBytePlatformIsNotRead", .registryProduct = "9999", .featureByte = "nS00"},
    {.name = "NoListMatchesAndTheMarkerFolder", .wmiProduct = "9999", .marker = Marker::Folder, .exitCode = 1},
    {.name = "NoListMatchesAndAPlainFileNamedLikeTheMarker", .wmiProduct = "9999", .marker = Marker::File},
    {.name = "ComAnswersSFalse", .wmiProduct = "2281", .com = Com::AlreadyMultiThreaded, .exitCode = 1,
     .output = "CoInitializeEx returned 1", .markerAsked = false},
    {.name = "ComInTheOtherApartment", .wmiProduct = "2281", .com = Com::AlreadySingleThreaded, .exitCode = 1,
     .output = "CoInitializeEx returned -2147417850", .markerAsked = false},
    {.name = "ComFailsAndTheBoardProductComesFromTheRegistry", .wmiProduct = "2281", .registryProduct = "9999",
     .com = Com::Fails, .output = "CoInitializeEx returned -2147024882"},
    {.name = "ComFailsAndTheRegistryBoardProductMatches", .wmiProduct = "9999", .registryProduct = "2281",
     .com = Com::Fails, .exitCode = 1, .output = "CoInitializeEx returned -2147024882", .markerAsked = false},
};

class SupportDecision : public EvidenceTest, public ::testing::WithParamInterface<Evidence> {
protected:
    // Optional fields are tested for presence and not for content, so an empty product is still
    // seeded, as empty text.
    void Seed(const Evidence& e)
    {
        if (e.wmiProduct) {
            if (e.wmiProductIsNumber) {
                // The number has the digits of a list entry, so only its type can keep WMI's
                // answer from being used.
                SetWmiProduct(std::stoi(*e.wmiProduct));
            } else {
                SetWmiProduct(*e.wmiProduct);
            }
        }
        if (e.wmiFails) {
            // The product stays seeded beside the fault, so a run that got an answer from WMI
            // after all would show in the exit code.
            Platform::SetWmiFaultForTest(Platform::WmiFault::Connect);
        }
        if (e.registryProduct) {
            SetRegistryProduct(*e.registryProduct);
        }
        int adapterKey = 0;
        for (const auto& id : e.matchingIds) {
            // A new first-level key for each id keeps the ids from overwriting one another under
            // "0000".
            AddMatchingId("{adapter-" + std::to_string(adapterKey++) + "}", "0000", id);
        }
        if (!e.adapters.empty()) {
            SetAdapters(e.adapters);
        }
        if (e.featureByte) {
            WriteFeatureByte(*e.featureByte);
        }
        if (e.marker == Marker::Folder) {
            MakeMarkerFolder();
        } else if (e.marker == Marker::File) {
            MakeMarkerFile();
        }
        // The two Already cases play a caller that used COM before the check; S_OK here proves
        // that the thread had no apartment until then.
        switch (e.com) {
        case Com::Fresh:
            break;
        case Com::AlreadyMultiThreaded:
            ASSERT_EQ(Platform::CoInitializeEx(COINIT_MULTITHREADED), S_OK);
            break;
        case Com::AlreadySingleThreaded:
            ASSERT_EQ(Platform::CoInitializeEx(COINIT_APARTMENTTHREADED), S_OK);
            break;
        case Com::Fails:
            // The run prints the code as a signed number, so E_OUTOFMEMORY, 0x8007000E, stands in
            // the table as -2147024882.
            Platform::SetCoInitializeFailureForTest(E_OUTOFMEMORY);
            break;
        }
    }
};

TEST_P(SupportDecision, ExitCodeOutputAndWhatWasRead)
{
    const Evidence& e = GetParam();
    Seed(e);
    // A failed ASSERT returns from Seed but not from this test, which must not judge a half-seeded
    // computer.
    ASSERT_FALSE(HasFatalFailure());
    // Taken after Seed, because Seed may have opened the very apartment that the run has to leave
    // in place.
    const auto apartmentBefore = Platform::CurrentComApartment();

    CountingEvidence evidence;
    std::ostringstream out;
    EXPECT_EQ(Tarnel::RunSupportCheck(out, evidence), e.exitCode);
    EXPECT_EQ(out.str(), e.output);
    // The counts are compared exactly, so a second read of the file or the marker fails too.
    EXPECT_EQ(evidence.featureByteReads, e.featureByteRead ? 1 : 0);
    EXPECT_EQ(evidence.markerReads, e.markerAsked ? 1 : 0);
    // The run leaves COM on the thread as it found it.
    EXPECT_EQ(Platform::CurrentComApartment(), apartmentBefore);
}

// GoogleTest finds this overload through the type's namespace and prints the row's name instead of
// its raw bytes.
void PrintTo(const Evidence& e, std::ostream* os) { *os << e.name; }

INSTANTIATE_TEST_SUITE_P(Evidence, SupportDecision, ::testing::ValuesIn(kTable),
                         [](const auto& info) { return std::string(info.param.name); });

// The table's fixture expects a parameter, which TEST_F does not supply, so the single tests have
// a fixture without one.
class SupportCheckTest : public EvidenceTest {};

TEST_F(SupportCheckTest, EachCheckReadsItsOwnEvidence)
{
    CountingEvidence evidence;
    std::ostringstream out;
    EXPECT_EQ(Tarnel::RunSupportCheck(out, evidence), Tarnel::kNotSupported);
    // The startup check and the feature-byte check each read the board and the matching ids for
    // themselves, 1 + 1 = 2. Only the second asks the adapters, and without a match in its list
    // the ini file stays unread.
    EXPECT_EQ(evidence.boardReads, 2);
    EXPECT_EQ(evidence.matchingIdReads, 2);
    EXPECT_EQ(evidence.adapterReads, 1);
    EXPECT_EQ(evidence.featureByteReads, 0);
    EXPECT_EQ(evidence.markerReads, 1);
}

TEST_F(SupportCheckTest, TheFirstMatchEndsTheCheck)
{
    // The checks are called directly here, so the test has to start COM itself for the WMI product
    // to be read.
    ASSERT_EQ(Platform::CoInitializeEx(COINIT_MULTITHREADED), S_OK);
    SetWmiProduct(std::string("22D8"));
    // This id would match as well, so the zero count below shows that the board product had
    // already ended the check.
    AddMatchingId("{a}", "0000", "PCI\\VEN_8086&SUBSYS_22D81E2B");
    CountingEvidence evidence;
    EXPECT_TRUE(Tarnel::IsStartupPlatform(evidence));
    EXPECT_EQ(evidence.boardReads, 1);
    EXPECT_EQ(evidence.matchingIdReads, 0);

    // Neither the product nor the id is in the feature-byte list, so this check goes on to the
    // adapters, finds none and answers false.
    CountingEvidence second;
    EXPECT_FALSE(Tarnel::IsFeatureBytePlatform(second));
    EXPECT_EQ(second.adapterReads, 1);
    Platform::CoUninitialize();
}

// Evidence that cannot be gathered because memory ran out.
class ExhaustedEvidence : public CountingEvidence {
public:
    // The board product is asked first and finds nothing, so the check gets as far as this call
    // and the exception starts inside a running check.
    std::set<std::u16string> CollectMatchingDeviceIds() override { throw std::bad_alloc(); }
};

TEST_F(SupportCheckTest, RunningOutOfMemoryIsNotSupportedAndStillLeavesCOM)
{
    // The marker alone would give support, so the expected answer shows that the exception ended
    // the decision instead of being taken for missing evidence.
    MakeMarkerFolder();
    ExhaustedEvidence evidence;
    std::ostringstream out;
    EXPECT_EQ(Tarnel::RunSupportCheck(out, evidence), Tarnel::kNotSupported);
    EXPECT_EQ(out.str(), "");
    // COM was not open before the run, so an empty apartment shows that it was closed although the
    // check was left by an exception.
    EXPECT_EQ(Platform::CurrentComApartment(), std::nullopt);
}

} // namespace
