/*
 * Runs message boxes with no user present: each box takes its answer from a scripted list, from an
 * environment variable, or from its default button, and is recorded for ShownMessageBoxes. Every
 * box uses up one queued answer, even one it has no button for. Calls that fail return 0, set the
 * last error and leave no record.
 */
#include "Platform/desktop/MessageBoxes.h"

#include "DesktopTestSupport.h"
#include "Platform/core/LastError.h"
#include "Platform/core/ProcessReset.h"
#include "Platform/desktop/DesktopErrors.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace Platform {
namespace {

using namespace DesktopTests;

class MessageBoxesTest : public DesktopTest {};

TEST_F(MessageBoxesTest, ScriptedAnswersComeInOrderThenTheDefaultButton)
{
    ASSERT_NE(RegisterClassWith("EditorWindow"), 0);
    const HWND owner = CreateTestWindow("EditorWindow");
    // The first three boxes use up these three answers. IDYES does not fit the third box, which
    // gives its default IDOK, and the boxes after it find the list empty.
    ScriptMessageBoxAnswers({IDCANCEL, IDOK, IDYES});

    struct Case {
        UINT type;
        int answer;
    };
    const Case cases[] = {
        {MB_OKCANCEL, IDCANCEL},
        {MB_OKCANCEL, IDOK},
        {MB_OKCANCEL, IDOK},                  // IDYES is no button of this box: the default
        {MB_OKCANCEL | MB_DEFBUTTON2, IDCANCEL}, // nothing scripted is left
        {MB_YESNOCANCEL | MB_DEFBUTTON3, IDCANCEL},
        {MB_OK | MB_ICONWARNING, IDOK},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(MessageBoxW(owner, u"Do you wan to exit without saving?", u"Customize Desktop Partiton", c.type),
                  c.answer)
            << std::hex << c.type;
    }
    const auto shown = ShownMessageBoxes();
    // An assertion, because the indexed reads below need the entries to exist.
    ASSERT_EQ(shown.size(), std::size(cases));
    EXPECT_EQ(shown[0].owner, owner);
    EXPECT_EQ(shown[0].text, "Do you wan to exit without saving?");
    EXPECT_EQ(shown[0].caption, "Customize Desktop Partiton");
    EXPECT_EQ(shown[3].type, MB_OKCANCEL | MB_DEFBUTTON2);
    EXPECT_EQ(shown[3].answer, IDCANCEL);
}

TEST_F(MessageBoxesTest, AProcessStartedByATestTakesItsFirstAnswersFromTheEnvironment)
{
    struct Case {
        const char* value;
        std::vector<int> answers; // to three MB_OKCANCEL | MB_DEFBUTTON2 boxes
    };
    const Case cases[] = {
        {"1,2,1", {IDOK, IDCANCEL, IDOK}},
        {"1", {IDOK, IDCANCEL, IDCANCEL}},
        {"1,x,1", {IDOK, IDCANCEL, IDCANCEL}}, // the list stops at what is no button
        {"11", {IDCANCEL, IDCANCEL, IDCANCEL}},
        {"", {IDCANCEL, IDCANCEL, IDCANCEL}},
        {"6,1", {IDCANCEL, IDOK, IDCANCEL}}, // IDYES is no button of the box
    };
    for (const Case& c : cases) {
        // The variable is set before the reset, so that the process state that starts afterwards
        // takes its answers from this value.
        ASSERT_EQ(::setenv(MessageBoxAnswersVariable, c.value, 1), 0);
        ResetProcessState();
        std::vector<int> answers;
        for (int i = 0; i < 3; ++i) {
            // The default is the second button, IDCANCEL, so an IDOK can only come from the
            // variable. The value "11" gives three cancels because it is read as one number, not
            // as two answers of 1.
            answers.push_back(MessageBoxW(nullptr, u"Leave?", u"Editor", MB_OKCANCEL | MB_DEFBUTTON2));
        }
        EXPECT_EQ(answers, c.answers) << '"' << c.value << '"';
    }
    ::unsetenv(MessageBoxAnswersVariable);
    // A further reset drops the state made under the last value, so the next box has only its
    // default button.
    ResetProcessState();
    EXPECT_EQ(MessageBoxW(nullptr, u"Leave?", u"Editor", MB_OKCANCEL | MB_DEFBUTTON2), IDCANCEL);
}

TEST_F(MessageBoxesTest, AGoneOwnerOrAnUnknownButtonSetShowsNothing)
{
    ASSERT_NE(RegisterClassWith("GoneOwner"), 0);
    const HWND owner = CreateTestWindow("GoneOwner");
    ASSERT_TRUE(DestroyWindow(owner));
    EXPECT_EQ(MessageBoxW(owner, u"text", nullptr, MB_OK), 0);
    EXPECT_EQ(GetLastError(), ERROR_INVALID_WINDOW_HANDLE);
    // A result of 0 is no button's id, so callers can tell a box that was not shown from an
    // answer.
    EXPECT_EQ(MessageBoxW(nullptr, u"text", nullptr, 0x0F), 0);
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
    EXPECT_TRUE(ShownMessageBoxes().empty());
    // A null text and a null caption are accepted. This is the first box to be recorded, hence
    // index 0 below.
    EXPECT_EQ(MessageBoxW(nullptr, nullptr, nullptr, MB_OK), IDOK);
    EXPECT_EQ(ShownMessageBoxes().at(0).caption, "Error");
}

} // namespace
} // namespace Platform
