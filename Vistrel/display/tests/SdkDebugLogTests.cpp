/*
 * Checks two kinds of log: SdkDebugLog and its hex dump, which write to the file named by the
 * PRINTD environment variable and to the debugger, and the trace functions of
 * CLumiraDisplaySystem, which append to a trace object. PRINTD is read once and then remembered,
 * so a test that wants output calls Enable before its first log line. DebugCapture collects the
 * debugger output, and SdkLogLines reads the file back.
 */
#include "Vistrel/display/tests/DisplayTestSupport.h"

#include "Platform/core/DebugOutput.h"
#include "Platform/core/Environment.h"
#include "Platform/files/FileSystem.h"
#include "Platform/files/WindowsPath.h"
#include "Vistrel/display/TraceLog.h"

#include <gtest/gtest.h>

#include <sstream>
#include <thread>

namespace DisplayTesting {
namespace {

class SdkDebugLogTest : public DisplaySdkTest {
protected:
    static constexpr const char* kLogPath = kSdkLogPath;

    void TearDown() override
    {
        // Environment variables outlive the test, so PRINTD is cleared here; a later test would
        // otherwise find logging turned on.
        Platform::SetEnvironmentVariableForTest("PRINTD", std::nullopt);
        DisplaySdkTest::TearDown();
    }

    static void Enable(const std::string& path = kLogPath)
    {
        Platform::SetEnvironmentVariableForTest("PRINTD", path);
        ASSERT_TRUE(Platform::CreateDirectoryChain(Platform::MapWindowsPath(kLogPath)->parent_path()));
        // Forgets the remembered PRINTD, so the next log call reads the value set above.
        ResetSdkDebugLog();
    }

};

TEST_F(SdkDebugLogTest, WithoutPrintdNothingIsWrittenAnywhere)
{
    Platform::DebugCapture capture;
    SdkDebugLog("hello %d\n", 1);
    EXPECT_TRUE(capture.Lines().empty());
    EXPECT_FALSE(Platform::ReadWholeFile(*Platform::MapWindowsPath(kLogPath)));
}

TEST_F(SdkDebugLogTest, LinesAreTimeStampedInTheFileAndPlainToTheDebugger)
{
    Enable();
    Platform::DebugCapture capture;
    SdkDebugLog("hello %d\n", 1);
    SdkDebugLog("again\n");
    const auto lines = SdkLogLines();
    ASSERT_EQ(lines.size(), 2u);
    // A time stamp of 19 characters and a separator of 3 make 22, followed by the 7 of the
    // message; the line feed is not counted.
    EXPECT_EQ(lines[0].size(), 22u + 7u);
    EXPECT_EQ(lines[0].substr(19), " - hello 1");
    EXPECT_EQ(capture.Lines(), (std::vector<std::string>{"hello 1", "again"}));
}

TEST_F(SdkDebugLogTest, PrintdIsReadOncePerProcess)
{
    // This call finds PRINTD unset and settles the matter; without a reset the later value has no
    // effect.
    SdkDebugLog("first\n");
    Platform::SetEnvironmentVariableForTest("PRINTD", kLogPath);
    SdkDebugLog("second\n");
    EXPECT_TRUE(SdkLogLines().empty());
}

TEST_F(SdkDebugLogTest, APathTheBufferCannotHoldNamesNoFile)
{
    // The path has 3 + 257 = 260 characters, or 261 with the terminating null. The debugger gets
    // nothing either, so a path that does not fit turns the log off altogether.
    Enable("C:\\" + std::string(257, 'a'));
    Platform::DebugCapture capture;
    SdkDebugLog("lost\n");
    EXPECT_TRUE(capture.Lines().empty());
}

TEST_F(SdkDebugLogTest, HexDumpWritesFullLinesUpperAndTheLastLower)
{
    Enable();
    Platform::DebugCapture capture;
    std::vector<BYTE> bytes(20);
    for (int i = 0; i < 20; ++i) {
        bytes[i] = static_cast<BYTE>(0xA0 + i);
    }
    SdkDebugHexDump(bytes.data(), bytes.size());
    EXPECT_EQ(capture.Lines(), (std::vector<std::string>{"0000: A0 A1 A2 A3 A4 A5 A6 A7", "0008: A8 A9 AA AB AC AD AE AF",
                                                         "0010: B0 B1 B2 B3"}));
}

TEST_F(SdkDebugLogTest, ConcurrentLinesAllReachTheFile)
{
    Enable();
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([t] {
            for (int i = 0; i < 50; ++i) {
                SdkDebugLog("thread %d line %d\n", t, i);
            }
        });
    }
    for (auto& thread : threads) {
        thread.join();
    }
    // Lines may come in any order; a lost or merged one changes the count of 4 * 50 = 200.
    EXPECT_EQ(SdkLogLines().size(), 200u);
}

TEST_F(SdkDebugLogTest, TraceHexDumpRecordsSixteenBytesALineThenTheDashes)
{
    std::vector<unsigned char> bytes(17, 0xAB);
    const auto log = MainTrace();
    // The trace may already hold lines, so positions are counted from here.
    const auto before = log->Lines().size();
    EXPECT_EQ(CLumiraDisplaySystem::TraceHexDump(log.get(), bytes.size(), bytes.data()), 1);
    const auto lines = log->Lines();
    ASSERT_EQ(lines.size() - before, 3u);
    EXPECT_EQ(lines[before], "ABABABAB ABABABAB ABABABAB ABABABAB \r\n");
    // The 17th byte gets no line end of its own; the record of dashes supplies it with its leading
    // line break.
    EXPECT_EQ(lines[before + 1], "AB");
    EXPECT_EQ(lines[before + 2], "\r\n" + std::string(89, '-') + "\r\n");
    EXPECT_EQ(CLumiraDisplaySystem::TraceHexDump(log.get(), 0, bytes.data()), 0);
}

TEST_F(SdkDebugLogTest, TraceKeepsLevelZeroCutTo260AndDropsHigherLevels)
{
    Enable();
    Platform::DebugCapture capture;
    const auto log = DetailTrace();
    EXPECT_EQ(CLumiraDisplaySystem::Trace(log.get(), 5, "dropped\n"), -1);
    EXPECT_TRUE(log->Lines().empty());
    EXPECT_EQ(CLumiraDisplaySystem::Trace(log.get(), 0, "%s", std::string(300, 'x').c_str()), 0);
    ASSERT_EQ(log->Lines().size(), 1u);
    EXPECT_EQ(log->Lines()[0].size(), 260u);
    ASSERT_EQ(capture.Lines().size(), 1u);
    EXPECT_NE(capture.Lines()[0].find("-"), std::string::npos);
}

} // namespace
} // namespace DisplayTesting
