/*
 * Checks in-place protection of memory, called directly and through the Crypt32 module's exported
 * functions. Data is protected and undone in 16-byte units, and the cross-process mode depends on
 * a key file kept under the state root. Processes of one root can therefore undo each other's
 * work, while another root gets different bytes. A knob makes the calls fail or the module
 * disappear, and the fixture sets it back after each test.
 */
#include "Platform/shm/MemoryProtection.h"

#include "Platform/core/LastError.h"
#include "Platform/core/StateRoot.h"
#include "Platform/modules/ModuleLoader.h"
#include "Platform/testsupport/ChildProcess.h"
#include "Platform/testsupport/TempStateRoot.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <vector>

namespace Platform {
namespace {

class MemoryProtectionTest : public Testing::PlatformTest {
protected:
    void SetUp() override { ResetModulesForTest(); }
    // Runs even when an ASSERT ended the test early, so a Fails or Missing knob does not reach the
    // next test.
    void TearDown() override
    {
        SetMemoryProtectionKnobForTest(MemoryProtectionKnob::Normal);
        ResetModulesForTest();
    }

    // Bytes run 3, 10, 17 and so on, wrapping at 256: index 36 gives 255, index 37 gives 6.
    // Neighbouring 16-byte blocks differ, so lost or swapped blocks would show in a comparison.
    static std::vector<std::uint8_t> Pattern(std::size_t size)
    {
        std::vector<std::uint8_t> data(size);
        for (std::size_t i = 0; i < size; ++i) {
            data[i] = static_cast<std::uint8_t>(i * 7 + 3);
        }
        return data;
    }
};

TEST_F(MemoryProtectionTest, ProtectedDataIsScrambledAndComesBackInEveryMode)
{
    for (DWORD flags : {CRYPTPROTECTMEMORY_SAME_PROCESS, CRYPTPROTECTMEMORY_CROSS_PROCESS, CRYPTPROTECTMEMORY_SAME_LOGON}) {
        // All are multiples of 16: 1, 600 and 1850 blocks.
        for (std::size_t size : {16u, 9600u, 29600u}) {
            const auto plain = Pattern(size);
            auto data = plain;
            ASSERT_TRUE(CryptProtectMemory(data.data(), static_cast<DWORD>(size), flags)) << flags << " " << size;
            EXPECT_NE(data, plain);
            // Equal blocks at different places do not look alike.
            std::vector<std::uint8_t> zeros(32, 0);
            ASSERT_TRUE(CryptProtectMemory(zeros.data(), 32, flags));
            EXPECT_FALSE(std::equal(zeros.begin(), zeros.begin() + 16, zeros.begin() + 16));
            ASSERT_TRUE(CryptUnprotectMemory(data.data(), static_cast<DWORD>(size), flags));
            EXPECT_EQ(data, plain);
        }
    }
}

TEST_F(MemoryProtectionTest, ASizeThatIsNotAMultipleOfSixteenFailsAndLeavesTheData)
{
    // Each size misses a multiple of 16 by one byte, or is a single byte: 9601 is 600 blocks and 1
    // over, 20015 is 1250 blocks and 15 over. Nothing is rounded or done in part, so the buffer
    // must come back as it was.
    for (DWORD size : {1u, 15u, 17u, 9601u, 20015u}) {
        const auto plain = Pattern(size);
        auto data = plain;
        SetLastError(0);
        EXPECT_FALSE(CryptProtectMemory(data.data(), size, CRYPTPROTECTMEMORY_CROSS_PROCESS)) << size;
        EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
        EXPECT_FALSE(CryptUnprotectMemory(data.data(), size, CRYPTPROTECTMEMORY_CROSS_PROCESS)) << size;
        EXPECT_EQ(data, plain);
    }
    EXPECT_FALSE(CryptProtectMemory(nullptr, 16, CRYPTPROTECTMEMORY_CROSS_PROCESS));
    std::uint8_t block[16] = {};
    // 0x4 is none of the three modes, and it is refused even though the buffer and size are good.
    EXPECT_FALSE(CryptProtectMemory(block, 16, 0x4));
}

TEST_F(MemoryProtectionTest, TheSharedKeyIsMadeOnceForTheRootAndOnlyTheUserCanReadIt)
{
    std::uint8_t block[16] = {};
    // The cross-process mode is what needs the shared key, so this one call is enough for the key
    // file to exist.
    ASSERT_TRUE(CryptProtectMemory(block, 16, CRYPTPROTECTMEMORY_CROSS_PROCESS));
    struct stat info{};
    ASSERT_EQ(::stat((Root() / "shm" / "key").c_str(), &info), 0);
    // The mask drops the file type bits; 0600 leaves reading and writing to the owner alone.
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    EXPECT_EQ(info.st_size, 32);
}

TEST_F(MemoryProtectionTest, AnotherProcessOfTheRootUndoesItAndARootOfItsOwnCannot)
{
    const auto plain = Pattern(9600);
    // The child makes the key and protects; the parent undoes it.
    int pipeFds[2];
    ASSERT_EQ(::pipe(pipeFds), 0);
    // RunInChild returns only after the child has ended, so nobody reads while it writes. The 9600
    // bytes must fit the pipe's buffer (64 KiB by default on Linux); a payload beyond it would
    // block the child and the test for good.
    const int code = Testing::RunInChild([&] {
        auto data = plain;
        if (!CryptProtectMemory(data.data(), 9600, CRYPTPROTECTMEMORY_CROSS_PROCESS)) {
            return 1;
        }
        return ::write(pipeFds[1], data.data(), data.size()) == 9600 ? 0 : 2;
    });
    ASSERT_EQ(code, 0);
    std::vector<std::uint8_t> data(9600);
    std::size_t got = 0;
    // A read may return less than asked, so the loop goes by the count. It cannot wait for end of
    // file, because the parent still holds the write end open.
    while (got < data.size()) {
        const ssize_t n = ::read(pipeFds[0], data.data() + got, data.size() - got);
        ASSERT_GT(n, 0);
        got += static_cast<std::size_t>(n);
    }
    ::close(pipeFds[0]);
    ::close(pipeFds[1]);
    EXPECT_NE(data, plain);

    auto elsewhere = data;
    SetStateRootOverride(Root() / "other");
    // The call succeeds with the wrong key and yields wrong bytes. Success says nothing about the
    // content, so a caller has to check that for itself.
    ASSERT_TRUE(CryptUnprotectMemory(elsewhere.data(), 9600, CRYPTPROTECTMEMORY_CROSS_PROCESS));
    SetStateRootOverride(Root());
    EXPECT_NE(elsewhere, plain);

    ASSERT_TRUE(CryptUnprotectMemory(data.data(), 9600, CRYPTPROTECTMEMORY_CROSS_PROCESS));
    EXPECT_EQ(data, plain);

    // And the other way round: protected here, undone by a child.
    auto mine = plain;
    ASSERT_TRUE(CryptProtectMemory(mine.data(), 9600, CRYPTPROTECTMEMORY_CROSS_PROCESS));
    // The child works on a copy and compares it there, returning 0 only when the call succeeded
    // and the plain bytes came back.
    EXPECT_EQ(Testing::RunInChild([&] {
                  auto copy = mine;
                  return CryptUnprotectMemory(copy.data(), 9600, CRYPTPROTECTMEMORY_CROSS_PROCESS) && copy == plain ? 0 : 1;
              }),
              0);
}

TEST_F(MemoryProtectionTest, ReachedThroughCrypt32WhichTheKnobsMakeMissingOrFailing)
{
    InstallCrypt32Module();
    HMODULE crypt32 = LoadLibrary("Crypt32.dll", LoadScope::SystemFolder);
    ASSERT_TRUE(crypt32);
    auto protect = reinterpret_cast<PFN_CRYPT_PROTECT_MEMORY>(GetProcAddress(crypt32, "CryptProtectMemory"));
    auto unprotect = reinterpret_cast<PFN_CRYPT_PROTECT_MEMORY>(GetProcAddress(crypt32, "CryptUnprotectMemory"));
    ASSERT_TRUE(protect && unprotect);
    const auto plain = Pattern(32);
    auto data = plain;
    ASSERT_TRUE(protect(data.data(), 32, CRYPTPROTECTMEMORY_CROSS_PROCESS));
    ASSERT_TRUE(unprotect(data.data(), 32, CRYPTPROTECTMEMORY_CROSS_PROCESS));
    EXPECT_EQ(data, plain);

    SetMemoryProtectionKnobForTest(MemoryProtectionKnob::Fails);
    // The pointer was fetched before the knob changed, so the knob acts at the moment of the call.
    // The data stays plain.
    EXPECT_FALSE(protect(data.data(), 32, CRYPTPROTECTMEMORY_CROSS_PROCESS));
    EXPECT_EQ(data, plain);

    SetMemoryProtectionKnobForTest(MemoryProtectionKnob::Missing);
    // Missing acts on loading: even a module that was loaded a moment ago is no longer found.
    EXPECT_EQ(LoadLibrary("Crypt32.dll", LoadScope::SystemFolder), nullptr);
    EXPECT_EQ(GetLastError(), ERROR_MOD_NOT_FOUND);

    SetMemoryProtectionKnobForTest(MemoryProtectionKnob::Normal);
    // The lower-case name without its extension finds the same module.
    EXPECT_NE(LoadLibrary("crypt32", LoadScope::SystemFolder), nullptr);
}

} // namespace
} // namespace Platform
