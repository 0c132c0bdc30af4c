/*
 * Checks how the language for the texts is chosen and what follows from it. CheckForLocaleOverride
 * takes FORCE_LANGUAGE from the properties file, or else the first preferred language, and stores
 * it as the primary override. Text lookup and layout direction then follow that override, so each
 * test prepares the file or the list before the call.
 */
#include "NorvikConsentManager/tests/ConsentLog.h"
#include "NorvikPrivacyConsentUI/Common/Util.h"
#include "NorvikPrivacyConsentUI/tests/PropertiesFile.h"
#include "Platform/testsupport/TempStateRoot.h"
#include "Platform/winrt/ApplicationLanguages.h"

#include <gtest/gtest.h>

namespace NorvikPrivacyConsentUI::Common {
namespace {

using NorvikConsentManager::Testing::ConsentLog;
using Platform::WinRT::ApplicationLanguages;

class LocalisationTest : public Platform::Testing::PlatformTest {
protected:
    void WriteProperties(const std::string& text) { Testing::WriteProperties(text); }
    ConsentLog log;
};

TEST_F(LocalisationTest, ResourcesReadTheSlashFormAndMissingKeysAreEmpty)
{
    EXPECT_EQ(Util::GetResource("DoneButton/Content"), "Done");
    EXPECT_EQ(Util::GetResource("SystemInfoHyperlinkText"), "What system information is collected");
    // An unknown key gives an empty text and no exception.
    EXPECT_EQ(Util::GetResource("NoSuchKey/Text"), "");
}

TEST_F(LocalisationTest, AForcedLanguageBecomesTheOverrideAndTheTextsFollow)
{
    // The unrelated numeric entry shows that other keys in the file do no harm.
    WriteProperties(R"({"OTHER":1,"FORCE_LANGUAGE":"de-DE"})");
    Util::CheckForLocaleOverride();
    EXPECT_EQ(ApplicationLanguages::PrimaryLanguageOverride(), "de-DE");
    EXPECT_EQ(Util::GetResource("DoneButton/Content"), "Fertig");
    // Under de-DE this text still comes in English, so a forced language need not change every
    // text.
    EXPECT_EQ(Util::GetResource("YesToAllButton/Content"), "Yes to all");
}

TEST_F(LocalisationTest, WithoutAForcedLanguageTheFirstPreferredOneIsTheOverride)
{
    Platform::WinRT::SetPreferredLanguagesForTest({"fi-FI", "en-US"});
    Util::CheckForLocaleOverride();
    EXPECT_EQ(ApplicationLanguages::PrimaryLanguageOverride(), "fi-FI");
    // The key is case-sensitive: in lower case it is ignored, and the result is en-US from the new
    // list, not de-DE.
    WriteProperties(R"({"force_language":"de-DE"})");
    Platform::WinRT::SetPreferredLanguagesForTest({"en-US"});
    Util::CheckForLocaleOverride();
    EXPECT_EQ(ApplicationLanguages::PrimaryLanguageOverride(), "en-US");
    EXPECT_TRUE(log.Errors().empty());
}

TEST_F(LocalisationTest, ABrokenFileLeavesTheOverrideAndLogsOnce)
{
    // Set beforehand, so that an untouched override can be told from one replaced by a preferred
    // language.
    ApplicationLanguages::PrimaryLanguageOverride("de-DE");
    WriteProperties("FORCE_LANGUAGE=en");
    Util::CheckForLocaleOverride();
    EXPECT_EQ(ApplicationLanguages::PrimaryLanguageOverride(), "de-DE");
    EXPECT_EQ(log.ErrorsStartingWith("Error in CheckForLocaleOverride() - "), 1u);
}

TEST_F(LocalisationTest, ARightToLeftOverrideTurnsTheLayoutAfterTheContextIsReset)
{
    // The starting point, left to right, so the change below is due to the override.
    EXPECT_FALSE(Util::IsAppLanguageRightToLeft());
    WriteProperties(R"({"FORCE_LANGUAGE":"ar-SA"})");
    Util::CheckForLocaleOverride();
    EXPECT_TRUE(Util::IsAppLanguageRightToLeft());
}

} // namespace
} // namespace NorvikPrivacyConsentUI::Common
