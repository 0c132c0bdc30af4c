/*
 * Tests the per-package settings stores, local and roaming, which keep typed values in a JSON
 * file. A container object holds no copy of the data: lookups read the file afresh and inserts
 * replace it atomically, which is what makes several processes and threads workable. A damaged
 * file or a failed write surfaces as a runtime_error from the store, and the previous file stays
 * in place when a write fails.
 */
#include "Platform/files/FileSystem.h"
#include "Platform/testsupport/TempStateRoot.h"
#include "Platform/winrt/ApplicationDataContainer.h"
#include "Platform/winrt/PackageIdentity.h"

#include <gtest/gtest.h>

#include <fstream>
#include <thread>
#include <vector>

namespace Platform {
namespace {

class ApplicationDataTest : public Testing::PlatformTest {};

TEST_F(ApplicationDataTest, EveryValueTypeComesBackAsStored)
{
    const ApplicationDataCompositeValue day{
        {"starttime", std::string("17:00")}, {"startnotified", true}, {"count", std::int32_t{-3}}};
    // Picked so that a lost type shows: the text "true" must not come back as a boolean, and
    // 4000000000 is above the signed limit of 2147483647, so it survives only as unsigned.
    const std::vector<std::pair<std::string, ApplicationDataValue>> cases{
        {"text", std::string("true")},
        {"flag", false},
        {"signed", std::int32_t{-7}},
        {"unsigned", std::uint32_t{4000000000u}},
        {"composite", day},
    };
    auto local = ApplicationData::LocalSettings();
    // Everything is stored before anything is read back, so an insert that dropped earlier keys
    // would be caught.
    for (const auto& [key, value] : cases) {
        local.Insert(key, value);
    }
    for (const auto& [key, value] : cases) {
        SCOPED_TRACE(key);
        EXPECT_EQ(ApplicationData::LocalSettings().Lookup(key), value);
    }
    // The two stores are separate: a key written to the local one must not appear in the roaming
    // one.
    EXPECT_FALSE(ApplicationData::RoamingSettings().HasKey("text"));
}

TEST_F(ApplicationDataTest, EachAccessReadsTheFileAfresh)
{
    auto roaming = ApplicationData::RoamingSettings();
    roaming.Insert("ThresholdValue", std::uint32_t{40});
    // Another process (the background host) replaces the store meanwhile.
    ASSERT_TRUE(WriteFileAtomic(roaming.StorePath(), R"({"ThresholdValue":{"type":"UInt32","value":55}})"));
    // The container that wrote 40 now has to return 55, which rules out a value remembered in the
    // object.
    EXPECT_EQ(roaming.Lookup("ThresholdValue"), ApplicationDataValue(std::uint32_t{55}));
    EXPECT_TRUE(roaming.Remove("ThresholdValue"));
    // Remove reports whether the key was there, so a repeat gives false and no error.
    EXPECT_FALSE(roaming.Remove("ThresholdValue"));
    EXPECT_EQ(roaming.Size(), 0u);
}

TEST_F(ApplicationDataTest, ADamagedOrUnwritableStoreIsAnErrorAndKeepsTheOldFile)
{
    auto local = ApplicationData::LocalSettings();
    local.Insert("a", std::string("1"));
    // Makes atomic writes fail until it is switched off again, so it has to be cleared before the
    // later steps.
    SetAtomicWriteFaultForTest(true);
    EXPECT_THROW(local.Insert("a", std::string("2")), std::runtime_error);
    SetAtomicWriteFaultForTest(false);
    EXPECT_EQ(local.Lookup("a"), ApplicationDataValue(std::string("1")));

    // 99999999999 does not fit an Int32, whose largest value is 2147483647. It must be refused,
    // not cut down to some other number.
    std::ofstream(local.StorePath(), std::ios::trunc) << R"({"a":{"type":"Int32","value":99999999999}})";
    EXPECT_THROW(local.Lookup("a"), std::runtime_error);
    std::ofstream(local.StorePath(), std::ios::trunc) << "not json";
    EXPECT_THROW(local.Lookup("a"), std::runtime_error);
}

// Any process of the user can write the store: each damage is the store's own
// error, never a parser's exception or a read of a member that is not there.
TEST_F(ApplicationDataTest, EveryDamagedStoreIsTheStoresOwnError)
{
    // One fault per store, from a missing value to a wrong outermost type. The third has no key
    // "a", yet looking up "a" must fail, so the whole file is checked and not just the entry asked
    // for. 1111111111e1 is 11111111110, above the UInt32 limit of 4294967295.
    const char* stores[] = {
        R"({"a":{"type":1}})",
        R"({"a":{"type":{},"value":1}})",
        R"({"":{"type":"Composite"}})",
        R"({"a":{"type":"Composite","value":[]}})",
        R"({"a":{"type":"Composite","value":{"k":{"type":"Int32","value":"1"}}}})",
        R"({"a":{"type":"String","value":1}})",
        R"({"a":{"type":"Boolean","value":"true"}})",
        R"({"a":{"type":"UInt32","value":-1}})",
        R"({"a":{"type":"UInt32","value":1111111111e1}})",
        R"({"a":{"type":"Int32","value":1.5}})",
        R"({"a":{"type":"Double","value":1}})",
        R"({"a":[]})",
        R"([])",
    };
    auto local = ApplicationData::LocalSettings();
    local.Insert("a", true); // makes the store's folder
    for (const char* text : stores) {
        SCOPED_TRACE(text);
        ASSERT_TRUE(WriteFileAtomic(local.StorePath(), text));
        // Written out instead of EXPECT_THROW because the message is checked too. The JSON
        // library's exceptions do not derive from std::runtime_error, so one that leaked would
        // pass this catch and fail the test.
        try {
            (void)local.Lookup("a");
            ADD_FAILURE() << "read as sound";
        } catch (const std::runtime_error& e) {
            // rfind with position 0 can match only at the start, so this tests for the prefix.
            EXPECT_EQ(std::string(e.what()).rfind("application data: ", 0), 0u) << e.what();
        }
    }
}

TEST_F(ApplicationDataTest, WritersOnSeveralThreadsLoseNothing)
{
    std::vector<std::thread> writers;
    for (int i = 0; i < 8; ++i) {
        writers.emplace_back([i] {
            for (int j = 0; j < 10; ++j) {
                // Thread 3 at step 4 writes "k34"; the keys run from k0 to k79 without repeats. An
                // insert reads and rewrites the whole file, so two overlapping ones could lose a
                // key and leave fewer than 80. Each call uses a new container, so the locking
                // cannot live in the container object.
                ApplicationData::LocalSettings().Insert("k" + std::to_string(i * 10 + j), std::int32_t{j});
            }
        });
    }
    for (auto& writer : writers) {
        writer.join();
    }
    EXPECT_EQ(ApplicationData::LocalSettings().Size(), 80u);
}

TEST_F(ApplicationDataTest, WithoutPackageIdentityTheStoresFail)
{
    RemovePackageIdentityForTest();
    EXPECT_ANY_THROW(ApplicationData::LocalSettings().Lookup("a"));
    // The removed identity would otherwise stay removed for the process. EXPECT_ANY_THROW does not
    // end the test when it fails, so this line is still reached.
    ResetPackageIdentityForTest();
}

} // namespace
} // namespace Platform
