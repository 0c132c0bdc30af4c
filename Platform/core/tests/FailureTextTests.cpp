/*
 * Checks the text made for a failed action from its name and the exception behind it. FailureText
 * takes the exception as a pointer, while the two logging functions are called inside a catch
 * block and write one line to the debug output, read back here through a DebugCapture.
 */
#include "Platform/core/FailureText.h"
#include "Platform/core/DebugOutput.h"
#include "Platform/testsupport/TempStateRoot.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <system_error>
#include <vector>

namespace {

class FailureTextTest : public Platform::Testing::PlatformTest {};

TEST_F(FailureTextTest, NamesWhatFailedAndTheExceptionsMessage)
{
    struct Case {
        const char* name;
        // An exception_ptr can hold any thrown type, so one table covers standard exceptions, a
        // plain int and no exception at all.
        std::exception_ptr error;
        const char* text;
    };
    // In the second row the message is already made of two parts: std::system_error joins "write"
    // and the text of its error code with a colon.
    const Case cases[] = {
        {"standard", std::make_exception_ptr(std::runtime_error("offline")), "Saving failed: offline"},
        {"derived", std::make_exception_ptr(std::system_error(std::make_error_code(std::errc::io_error), "write")),
         "Saving failed: write: Input/output error"},
        {"not a std::exception", std::make_exception_ptr(42), "Saving failed with an unknown exception"},
        {"none", nullptr, "Saving failed with no exception"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Platform::FailureText("Saving", c.error), c.text) << c.name;
    }
}

TEST_F(FailureTextTest, ACaughtExceptionIsWrittenToTheDebugOutput)
{
    Platform::DebugCapture capture;
    try {
        throw std::logic_error("bad state");
    } catch (...) {
        // No exception is passed, so the call depends on being made while one is being handled.
        Platform::LogCaughtException("Refreshing");
    }
    try {
        throw 7;
    } catch (...) {
        // The arguments are written one after the other: "Polling ", "port " and 3 become "Polling
        // port 3".
        Platform::LogCaughtException("Polling ", std::string("port "), 3);
    }
    try {
        throw std::runtime_error("parse error near 'secret'");
    } catch (...) {
        // The exception's text may quote private data, so this variant names only the action and
        // says that the message was withheld.
        Platform::LogCaughtExceptionWithoutMessage("Sending command ", 7);
    }
    EXPECT_EQ(capture.Lines(), (std::vector<std::string>{"Refreshing failed: bad state",
                                                         "Polling port 3 failed with an unknown exception",
                                                         "Sending command 7 failed (message withheld)"}));


}

} // namespace
