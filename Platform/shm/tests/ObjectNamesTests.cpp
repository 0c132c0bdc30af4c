/*
 * Checks how object names become file-name components, and how those are placed in shared memory
 * names and lock paths. Switching the state root and back shows that a shared memory name changes
 * with the root and is otherwise repeatable.
 */
#include "Platform/shm/ObjectNames.h"

#include "Platform/core/StateRoot.h"
#include "Platform/testsupport/TempStateRoot.h"

#include <gtest/gtest.h>

namespace Platform {
namespace {

class ObjectNamesTest : public Testing::PlatformTest {};

TEST_F(ObjectNamesTest, AnyNameBecomesOneSafeComponent)
{
    struct Case {
        std::string name;
        std::string encoded;
    };
    // For ".." one encoded dot is enough to stop it meaning the parent directory. '%' is itself
    // encoded, so a literal "%20" cannot pass for a space.
    const Case cases[] = {
        {"Lumira_Menu-1.0", "Lumira_Menu-1.0"},
        {"Global\\Cache", "Global%5CCache"},
        {"Local\\Cache", "Cache"},
        {"../../etc/passwd", "..%2F..%2Fetc%2Fpasswd"},
        {"..", "%2E."},
        {".", "%2E"},
        {"a b%", "a%20b%25"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(EncodeObjectName(c.name), c.encoded) << c.name;
    }
    // Each backslash takes three bytes, so 300 become 900, past the limit of 200, and the hash
    // form is used.
    const std::string longName(300, '\\');
    const std::string encoded = EncodeObjectName(longName);
    EXPECT_LE(encoded.size(), 200u);
    EXPECT_EQ(encoded[0], 'h');
    EXPECT_NE(encoded, EncodeObjectName(std::string(299, '\\')));
}

TEST_F(ObjectNamesTest, SharedMemoryNamesDependOnTheRoot)
{
    const std::string here = SharedMemoryObjectName("block");
    EXPECT_EQ(here.rfind("/norvik-", 0), 0u);
    // The search starts after the leading slash, which must be the only one.
    EXPECT_EQ(here.find('/', 1), std::string::npos);
    SetStateRootOverride(Root() / "other");
    EXPECT_NE(SharedMemoryObjectName("block"), here);
    SetStateRootOverride(Root());
    EXPECT_EQ(SharedMemoryObjectName("block"), here);
    EXPECT_LT(SharedMemoryObjectName(std::string(1000, 'x')).size(), 255u);
    EXPECT_EQ(NamedLockPath("a\\b"), Root() / "locks" / "a%5Cb");
}

} // namespace
} // namespace Platform
