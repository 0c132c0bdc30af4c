/*
 * Tests RegistryStore directly, below the handle layer, with hives kept under the test's own state
 * root. A restart is played by making a second store on the same root, which can know just what
 * the file holds. Other tests make writes fail, leave files behind, or let two processes or
 * threads write at once, and then count what survived. Injected faults are switched on through
 * free functions, not through a store, so the fixture switches them off after each test.
 */
#include "Platform/registry/RegistryStore.h"

#include "Platform/files/FileSystem.h"
#include "Platform/registry/Registry.h"
#include "Platform/registry/RegistryFaults.h"
#include "Platform/testsupport/ChildProcess.h"
#include "Platform/testsupport/TempStateRoot.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <string>
#include <thread>
#include <vector>

namespace {

using Platform::RegistryHive;
using Platform::RegistryStore;
using Platform::RegistryValue;

constexpr LSTATUS S(DWORD error) { return static_cast<LSTATUS>(error); }

// Takes ints so that rows can be written without casts; each is cut to its low byte.
std::vector<BYTE> Bytes(std::initializer_list<int> list)
{
    std::vector<BYTE> out;
    for (int b : list) {
        out.push_back(static_cast<BYTE>(b));
    }
    return out;
}

// Adds no NUL, unlike the usual string setters, so a row decides for itself whether its text is
// terminated.
std::vector<BYTE> Utf16(std::u16string_view text)
{
    std::vector<BYTE> out;
    for (char16_t c : text) {
        out.push_back(static_cast<BYTE>(c & 0xFF));
        out.push_back(static_cast<BYTE>(c >> 8));
    }
    return out;
}

class RegistryStoreTest : public Platform::Testing::PlatformTest {
protected:
    // Runs even when a failed ASSERT has left the test early, so a fault still switched on cannot
    // reach the next test.
    void TearDown() override
    {
        Platform::SetAtomicWriteFaultForTest(false);
        Platform::ClearRegistryFaultsForTest();
    }

    const std::vector<std::string> key_{"Software", "Lumira", "Norvik Vistrel"};
};

TEST_F(RegistryStoreTest, EveryValueReadsBackWithItsTypeAndBytesAfterARestart)
{
    // Texts with a NUL inside are built with an explicit length, because a plain literal would end
    // at the first one. For the device list that is 8 + 1 + 8 + 1 + 1 = 19 units: two names, their
    // NULs and the one closing the list. The emoji counts as two units.
    const struct {
        const char* name;
        DWORD type;
        std::vector<BYTE> data;
    } cases[] = {
        {"RunAtStartup", REG_DWORD, Bytes({1, 0, 0, 0})},
        {"AllBits", REG_DWORD, Bytes({0xFF, 0xFF, 0xFF, 0xFF})},
        {"Stamp", REG_QWORD, Bytes({0xEF, 0xCD, 0xAB, 0x89, 0x67, 0x45, 0x23, 0x81})},
        {"run_at_startup", REG_SZ, Utf16(std::u16string(u"true\0", 5))},
        {"Empty", REG_SZ, Utf16(std::u16string(u"\0", 1))},
        {"Unicode", REG_SZ, Utf16(std::u16string(u"Gr\u00fc\u00dfe \U0001F600\0", 9))},
        {"Path", REG_EXPAND_SZ, Utf16(std::u16string(u"%ProgramData%\\Lumira\0", 21))},
        {"Gamma", REG_BINARY, Bytes({0, 1, 2, 0xFE, 0xFF, 0})},
        {"NoBytes", REG_BINARY, {}},
        {"Devices", REG_MULTI_SZ, Utf16(std::u16string(u"DISPLAY1\0DISPLAY2\0\0", 19))},
        {"NoDevices", REG_MULTI_SZ, Utf16(std::u16string(u"\0", 1))},
        // Stored as given, even when Windows' readers would have to repair it.
        {"Unterminated", REG_SZ, Utf16(u"abc")},
        {"OddLength", REG_SZ, Bytes({'a', 0, 'b'})},
        {"InnerNul", REG_SZ, Utf16(std::u16string(u"a\0b\0", 4))},
        {"LoneSurrogate", REG_SZ, Utf16(std::u16string(u"\xD800\0", 2))},
        {"ShortDword", REG_DWORD, Bytes({1, 2, 3})},
        {"MultiUnterminated", REG_MULTI_SZ, Utf16(u"one")},
        {"None", REG_NONE, {}},
        {"Custom", 0x12345678u, Bytes({9, 8, 7})},
        {"", REG_SZ, Utf16(std::u16string(u"default\0", 8))},
    };
    {
        RegistryStore writer(Root());
        ASSERT_EQ(writer.CreateKey(RegistryHive::CurrentUser, key_), ERROR_SUCCESS);
        for (const auto& c : cases) {
            ASSERT_EQ(writer.SetValue(RegistryHive::CurrentUser, key_, c.name, c.type, c.data), ERROR_SUCCESS)
                << c.name;
        }
    }
    // A new store on the same root has to take the values from the hive file.
    RegistryStore reader(Root());
    for (const auto& c : cases) {
        RegistryValue value;
        ASSERT_EQ(reader.QueryValue(RegistryHive::CurrentUser, key_, c.name, value), ERROR_SUCCESS) << c.name;
        EXPECT_EQ(value.type, c.type) << c.name;
        // Compared byte for byte, so neither a NUL added to the unterminated text nor a short
        // DWORD padded to four bytes would pass.
        EXPECT_EQ(value.data, c.data) << c.name;
    }
    // Enumeration starts with the value written first, so the order also survives the file.
    RegistryValue first;
    ASSERT_EQ(reader.EnumValue(RegistryHive::CurrentUser, key_, 0, first), ERROR_SUCCESS);
    EXPECT_EQ(first.name, "RunAtStartup");
}

TEST_F(RegistryStoreTest, HivesAreSeparateFiles)
{
    RegistryStore store(Root());
    ASSERT_EQ(store.CreateKey(RegistryHive::LocalMachine, key_), ERROR_SUCCESS);
    // A hive whose file does not exist is empty, not corrupt, and asking about it must not create
    // the file, as the last check shows.
    EXPECT_EQ(store.OpenKey(RegistryHive::CurrentUser, key_), S(ERROR_FILE_NOT_FOUND));
    EXPECT_TRUE(std::filesystem::exists(Root() / "registry" / "HKLM.json"));
    EXPECT_FALSE(std::filesystem::exists(Root() / "registry" / "HKCU.json"));
}

TEST_F(RegistryStoreTest, AHiveWriteInterruptedBeforeTheRenameKeepsTheOldHive)
{
    RegistryStore store(Root());
    ASSERT_EQ(store.CreateKey(RegistryHive::CurrentUser, key_), ERROR_SUCCESS);
    ASSERT_EQ(store.SetValue(RegistryHive::CurrentUser, key_, "Messaging", REG_DWORD, Bytes({1, 0, 0, 0})),
              ERROR_SUCCESS);

    // Lets the atomic write fail from here on. Both calls below change something, an existing
    // value and a new one, so both have to write and report the failure.
    Platform::SetAtomicWriteFaultForTest(true);
    EXPECT_EQ(store.SetValue(RegistryHive::CurrentUser, key_, "Messaging", REG_DWORD, Bytes({0, 0, 0, 0})),
              S(ERROR_REGISTRY_IO_FAILED));
    EXPECT_EQ(store.SetValue(RegistryHive::CurrentUser, key_, "Added", REG_DWORD, Bytes({5, 0, 0, 0})),
              S(ERROR_REGISTRY_IO_FAILED));
    Platform::SetAtomicWriteFaultForTest(false);

    // Reads with the fault cleared: the old value is whole and the second one was never added.
    RegistryStore restarted(Root());
    RegistryValue value;
    ASSERT_EQ(restarted.QueryValue(RegistryHive::CurrentUser, key_, "Messaging", value), ERROR_SUCCESS);
    EXPECT_EQ(value.data, Bytes({1, 0, 0, 0}));
    EXPECT_EQ(restarted.QueryValue(RegistryHive::CurrentUser, key_, "Added", value), S(ERROR_FILE_NOT_FOUND));
}

// A writer killed mid-write leaves the hive's temporary; the next use of the
// hive, even a write that changes nothing (a restarted program storing what is
// there), takes it away, but never one a writer holds.
TEST_F(RegistryStoreTest, TheNextUseOfTheHiveRemovesTheTemporaryAKilledWriterLeft)
{
    RegistryStore store(Root());
    ASSERT_EQ(store.CreateKey(RegistryHive::CurrentUser, key_), ERROR_SUCCESS);
    ASSERT_EQ(store.SetValue(RegistryHive::CurrentUser, key_, "Messaging", REG_DWORD, Bytes({1, 0, 0, 0})),
              ERROR_SUCCESS);
    // Must be the very name the atomic write uses for this hive's temporary; otherwise the store
    // would have no reason to touch it.
    const auto temp = Root() / "registry" / ".HKCU.json.tmp";
    ASSERT_TRUE(Platform::WriteFileAtomic(temp, "half a hive"));

    // Plays a writer still at work. A flock belongs to the open file, so it also stands against
    // another open in the same process, and no second process is needed.
    const int held = ::open(temp.c_str(), O_WRONLY);
    ASSERT_GE(held, 0);
    ASSERT_EQ(::flock(held, LOCK_EX), 0);
    // Writes the bytes already stored, so nothing changes in the hive. The call succeeds, and the
    // locked temporary stays.
    EXPECT_EQ(store.SetValue(RegistryHive::CurrentUser, key_, "Messaging", REG_DWORD, Bytes({1, 0, 0, 0})),
              ERROR_SUCCESS);
    EXPECT_TRUE(std::filesystem::exists(temp));

    ::close(held);
    // Closing the descriptor released the lock, so the same unchanged write now clears the
    // leftover.
    EXPECT_EQ(store.SetValue(RegistryHive::CurrentUser, key_, "Messaging", REG_DWORD, Bytes({1, 0, 0, 0})),
              ERROR_SUCCESS);
    EXPECT_FALSE(std::filesystem::exists(temp));
    RegistryValue value;
    // The hive's own data must come through the cleanup, and not the text "half a hive".
    ASSERT_EQ(RegistryStore(Root()).QueryValue(RegistryHive::CurrentUser, key_, "Messaging", value), ERROR_SUCCESS);
    EXPECT_EQ(value.data, Bytes({1, 0, 0, 0}));
}

TEST_F(RegistryStoreTest, KeysAndValuesIgnoreCaseButKeepTheirFirstSpelling)
{
    RegistryStore store(Root());
    ASSERT_EQ(store.CreateKey(RegistryHive::CurrentUser, key_), ERROR_SUCCESS);
    const std::vector<std::string> shouted{"SOFTWARE", "LUMIRA", "norvik vistrel"};
    // Starts as true so that the false checked below must come from the call.
    bool created = true;
    EXPECT_EQ(store.CreateKey(RegistryHive::CurrentUser, shouted, &created), ERROR_SUCCESS);
    EXPECT_FALSE(created);
    ASSERT_EQ(store.SetValue(RegistryHive::CurrentUser, key_, "RunAtStartup", REG_DWORD, Bytes({1, 0, 0, 0})),
              ERROR_SUCCESS);
    ASSERT_EQ(store.SetValue(RegistryHive::CurrentUser, shouted, "RUNATSTARTUP", REG_DWORD, Bytes({0, 0, 0, 0})),
              ERROR_SUCCESS);

    std::string name;
    // An empty path is the hive's root. Index 1 giving no more items proves that the upper-case
    // path made no second tree.
    ASSERT_EQ(store.EnumKey(RegistryHive::CurrentUser, {}, 0, name), ERROR_SUCCESS);
    EXPECT_EQ(name, "Software");
    EXPECT_EQ(store.EnumKey(RegistryHive::CurrentUser, {}, 1, name), S(ERROR_NO_MORE_ITEMS));
    Platform::RegistryKeyInfo info;
    ASSERT_EQ(store.QueryInfo(RegistryHive::CurrentUser, key_, info), ERROR_SUCCESS);
    EXPECT_EQ(info.values, 1u);
    RegistryValue value;
    ASSERT_EQ(store.EnumValue(RegistryHive::CurrentUser, key_, 0, value), ERROR_SUCCESS);
    // The second write replaced the data but kept the name as first written.
    EXPECT_EQ(value.name, "RunAtStartup");
    EXPECT_EQ(value.data, Bytes({0, 0, 0, 0}));
}

TEST_F(RegistryStoreTest, TwoProcessesWritingOneHiveLoseNothing)
{
    // Each side writes 40 names of its own, so a change lost between reading the hive and writing
    // it back would leave fewer than 80 values.
    constexpr int kEach = 40;
    RegistryStore store(Root());
    ASSERT_EQ(store.CreateKey(RegistryHive::LocalMachine, key_), ERROR_SUCCESS);

    // The child makes its own store and reports through its exit code, because a failed
    // expectation in a forked process would not reach the parent's results.
    Platform::Testing::ForkedChild child([&] {
        RegistryStore other(Root());
        int failures = 0;
        for (int i = 0; i < kEach; ++i) {
            const std::string name = "child" + std::to_string(i);
            // The comparison adds 1 for each write that did not succeed.
            failures += other.SetValue(RegistryHive::LocalMachine, key_, name, REG_DWORD, Bytes({i, 0, 0, 0})) != 0;
        }
        return failures == 0 ? 0 : 1;
    });
    ASSERT_TRUE(child.Started());
    for (int i = 0; i < kEach; ++i) {
        const std::string name = "parent" + std::to_string(i);
        EXPECT_EQ(store.SetValue(RegistryHive::LocalMachine, key_, name, REG_DWORD, Bytes({i, 0, 0, 0})),
                  ERROR_SUCCESS);
    }
    // The child must have finished before the values are counted.
    EXPECT_EQ(child.Wait(), 0);

    Platform::RegistryKeyInfo info;
    ASSERT_EQ(RegistryStore(Root()).QueryInfo(RegistryHive::LocalMachine, key_, info), ERROR_SUCCESS);
    EXPECT_EQ(info.values, 2u * kEach);
}

TEST_F(RegistryStoreTest, TwoThreadsWritingOneHiveLoseNothing)
{
    constexpr int kEach = 40;
    ASSERT_EQ(RegistryStore(Root()).CreateKey(RegistryHive::CurrentUser, key_), ERROR_SUCCESS);
    // Each thread has its own store, so they share just the hive file and its lock. A lock that
    // told processes apart but not threads would let both in at once and lose values.
    auto writer = [&](std::string prefix) {
        RegistryStore store(Root());
        for (int i = 0; i < kEach; ++i) {
            EXPECT_EQ(store.SetValue(RegistryHive::CurrentUser, key_, prefix + std::to_string(i), REG_BINARY,
                                     Bytes({i})),
                      ERROR_SUCCESS);
        }
    };
    std::thread a(writer, "a");
    std::thread b(writer, "b");
    // Both threads use the test's locals by reference, so they are joined before the count and
    // before those go out of scope.
    a.join();
    b.join();
    Platform::RegistryKeyInfo info;
    ASSERT_EQ(RegistryStore(Root()).QueryInfo(RegistryHive::CurrentUser, key_, info), ERROR_SUCCESS);
    EXPECT_EQ(info.values, 2u * kEach);
}

TEST_F(RegistryStoreTest, ACorruptHiveIsRefusedAndNeverOverwritten)
{
    ASSERT_TRUE(Platform::CreateDirectoryChain(Root() / "registry"));
    const auto file = Root() / "registry" / "HKCU.json";
    // JSON cut off in the middle of a key, as a plain interrupted write would leave it.
    ASSERT_TRUE(Platform::WriteFileAtomic(file, "{\"format\":1,\"root\":{\"keys\":[{\"name\":"));
    RegistryStore store(Root());
    EXPECT_EQ(store.OpenKey(RegistryHive::CurrentUser, key_), S(ERROR_REGISTRY_CORRUPT));
    EXPECT_EQ(store.CreateKey(RegistryHive::CurrentUser, key_), S(ERROR_REGISTRY_CORRUPT));
    // Creating a key would rewrite the hive, so this shows that a file that cannot be read is not
    // replaced by an empty one.
    EXPECT_EQ(Platform::ReadWholeFile(file), "{\"format\":1,\"root\":{\"keys\":[{\"name\":");
    // The damage stays within one hive; the others go on working.
    EXPECT_EQ(store.CreateKey(RegistryHive::LocalMachine, key_), ERROR_SUCCESS);
}

TEST_F(RegistryStoreTest, FaultsCoverTheirKeyAndEverythingBelowIt)
{
    RegistryStore store(Root());
    const std::vector<std::string> run{"SOFTWARE", "Microsoft", "Windows", "CurrentVersion", "Run"};
    const std::vector<std::string> below{"SOFTWARE", "Microsoft", "Windows", "CurrentVersion", "Run", "Sub"};
    // RunOnce begins with the same letters as Run but is a different level, so faults have to be
    // matched by whole names and not by the text of the path.
    const std::vector<std::string> sibling{"SOFTWARE", "Microsoft", "Windows", "CurrentVersion", "RunOnce"};
    ASSERT_EQ(store.CreateKey(RegistryHive::LocalMachine, below), ERROR_SUCCESS);
    ASSERT_EQ(store.CreateKey(RegistryHive::LocalMachine, sibling), ERROR_SUCCESS);

    // The path uses the hive's long name and lower case, while the keys were made in mixed case;
    // both must match. With no error given, the fault answers ERROR_ACCESS_DENIED.
    ASSERT_TRUE(Platform::SetRegistryFaultForTest(Platform::RegistryFault::Open,
                                                  "HKEY_LOCAL_MACHINE\\software\\microsoft\\windows\\currentversion\\run"));
    EXPECT_EQ(store.OpenKey(RegistryHive::LocalMachine, run), S(ERROR_ACCESS_DENIED));
    EXPECT_EQ(store.OpenKey(RegistryHive::LocalMachine, below), S(ERROR_ACCESS_DENIED));
    EXPECT_EQ(store.OpenKey(RegistryHive::LocalMachine, sibling), ERROR_SUCCESS);
    EXPECT_EQ(store.OpenKey(RegistryHive::CurrentUser, {}), ERROR_SUCCESS);
    Platform::ClearRegistryFaultsForTest();

    // The third argument picks the error, and the short hive name works as well.
    ASSERT_TRUE(Platform::SetRegistryFaultForTest(Platform::RegistryFault::Read, "HKLM\\SOFTWARE", ERROR_FILE_NOT_FOUND));
    RegistryValue value;
    EXPECT_EQ(store.QueryValue(RegistryHive::LocalMachine, run, "x", value), S(ERROR_FILE_NOT_FOUND));
    std::string name;
    // The key has the sub-key Sub at index 0, so this error can come from the fault alone.
    EXPECT_EQ(store.EnumKey(RegistryHive::LocalMachine, run, 0, name), S(ERROR_FILE_NOT_FOUND));
    // A Read fault leaves opening alone, so a caller can hold a key whose contents it cannot read.
    EXPECT_EQ(store.OpenKey(RegistryHive::LocalMachine, run), ERROR_SUCCESS);
    Platform::ClearRegistryFaultsForTest();

    // Not elevated: the whole machine hive refuses changes, the user's hive does not.
    ASSERT_TRUE(Platform::SetRegistryFaultForTest(Platform::RegistryFault::Write, "HKLM"));
    EXPECT_EQ(store.SetValue(RegistryHive::LocalMachine, run, "Norvik Vistrel", REG_SZ, Utf16(u"x")),
              S(ERROR_ACCESS_DENIED));
    // The key already exists and nothing would change, yet creating it counts as a write and is
    // refused.
    EXPECT_EQ(store.CreateKey(RegistryHive::LocalMachine, run), S(ERROR_ACCESS_DENIED));
    EXPECT_EQ(store.DeleteKey(RegistryHive::LocalMachine, below), S(ERROR_ACCESS_DENIED));
    // A Write fault leaves opening alone too.
    EXPECT_EQ(store.OpenKey(RegistryHive::LocalMachine, run), ERROR_SUCCESS);
    EXPECT_EQ(store.CreateKey(RegistryHive::CurrentUser, run), ERROR_SUCCESS);

    // HKEY_USERS is not one of the three hives, so the path is rejected and no fault is set.
    EXPECT_FALSE(Platform::SetRegistryFaultForTest(Platform::RegistryFault::Write, "HKEY_USERS\\x"));
}

} // namespace
