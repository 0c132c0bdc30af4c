/*
 * Checks how Platform::MapPipeName turns a pipe name into a path below the state root, and which
 * names it turns down. One table pairs accepted names with the file expected under "pipes". A
 * second lists names that must give no path and ERROR_INVALID_NAME, while a last test covers
 * length, which has an error code of its own.
 */
#include "Platform/core/LastError.h"
#include "Platform/pipes/PipeName.h"
#include "Platform/testsupport/TempStateRoot.h"

#include <gtest/gtest.h>

#include <string>

namespace {

class PipeNameTest : public Platform::Testing::PlatformTest {};

struct MapCase {
    std::string name;
    const char* file;
};

// GoogleTest finds this by argument-dependent lookup; without it a failing case would be shown as
// the struct's raw bytes.
void PrintTo(const MapCase& c, std::ostream* os) { *os << c.name; }

class MapPipeNameTest : public PipeNameTest, public ::testing::WithParamInterface<MapCase> {};

TEST_P(MapPipeNameTest, MapsUnderTheRootInLowerCase)
{
    const auto path = Platform::MapPipeName(GetParam().name);
    ASSERT_TRUE(path.has_value()) << GetParam().name;
    EXPECT_EQ(*path, Root() / "pipes" / GetParam().file);
}

INSTANTIATE_TEST_SUITE_P(Table, MapPipeNameTest,
                         ::testing::Values(MapCase{"\\\\.\\pipe\\ICS_Communicator", "ics_communicator"},
                                           MapCase{"\\\\.\\PIPE\\NKVL_AS_Service_Pipe_1", "nkvl_as_service_pipe_1"},
                                           MapCase{"ICS_Communicator", "ics_communicator"},
                                           MapCase{"\\\\.\\pipe\\a.b-c d", "a.b-c d"}));

class RefusedPipeNameTest : public PipeNameTest, public ::testing::WithParamInterface<std::string> {};

TEST_P(RefusedPipeNameTest, IsRefusedAsAnInvalidName)
{
    // Cleared first, so the code checked below cannot be left over from an earlier call.
    Platform::SetLastError(ERROR_SUCCESS);
    EXPECT_FALSE(Platform::MapPipeName(GetParam()).has_value()) << GetParam();
    EXPECT_EQ(Platform::GetLastError(), ERROR_INVALID_NAME) << GetParam();
}

// The explicit length 3 keeps the null inside the last name; built from the bare literal, the
// string would be just "a".
INSTANTIATE_TEST_SUITE_P(Table, RefusedPipeNameTest,
                         ::testing::Values(std::string(""), std::string("\\\\.\\pipe\\"),
                                           std::string("\\\\server\\pipe\\x"), std::string("\\\\.\\mailslot\\x"),
                                           std::string("//./pipe/x"), std::string("a/b"), std::string("\\\\.\\pipe\\.."),
                                           std::string("\\\\.\\pipe\\..\\..\\etc"), std::string("\\\\.\\pipe\\a\\b"),
                                           std::string("a..b"), std::string(".owners"), std::string("a\0b", 3)));

TEST_F(PipeNameTest, NameTooLongForASocketIsRefused)
{
    EXPECT_FALSE(Platform::MapPipeName(std::string(200, 'n')).has_value());
    EXPECT_EQ(Platform::GetLastError(), ERROR_FILENAME_EXCED_RANGE);
}

} // namespace
