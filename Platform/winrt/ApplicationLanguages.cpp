/*
 * Holds one process-wide language state behind a mutex: an override and a list of preferred
 * languages. The setters replace these values whole, the getters return copies taken under the
 * lock, and the two free lookups at the end derive the language in force from them. A process
 * reset puts the starting values back.
 */
#include "Platform/winrt/ApplicationLanguages.h"

#include "Platform/core/ProcessReset.h"
#include "Platform/core/Text.h"

#include <mutex>

namespace Platform::WinRT {
namespace {

struct LanguageState {
    std::mutex mutex;
    std::string override;
    std::vector<std::string> preferred{"en-US"};
};

// Never destroyed: work of the thread pool left running at exit still reads it.
LanguageState& State()
{
    static LanguageState& state = *new LanguageState;
    // The function-local static makes this registration run once, on the first call of State();
    // the comma operator turns the call into a bool that can be stored.
    static const bool registered = (RegisterProcessReset([] {
                                        std::lock_guard lock(state.mutex);
                                        state.override.clear();
                                        state.preferred = {"en-US"};
                                    }),
                                    true);
    (void)registered;
    return state;
}

} // namespace

std::string ApplicationLanguages::PrimaryLanguageOverride()
{
    auto& state = State();
    std::lock_guard lock(state.mutex);
    return state.override;
}

void ApplicationLanguages::PrimaryLanguageOverride(std::string_view language)
{
    auto& state = State();
    std::lock_guard lock(state.mutex);
    state.override = std::string(language);
}

std::vector<std::string> ApplicationLanguages::Languages()
{
    auto& state = State();
    std::lock_guard lock(state.mutex);
    return state.preferred;
}

void SetPreferredLanguagesForTest(std::vector<std::string> languages)
{
    auto& state = State();
    std::lock_guard lock(state.mutex);
    state.preferred = std::move(languages);
}

std::string CurrentResourceLanguage()
{
    auto& state = State();
    std::lock_guard lock(state.mutex);
    if (!state.override.empty())
        return state.override;
    return state.preferred.empty() ? std::string("en-US") : state.preferred.front();
}

std::string CurrentUITwoLetterLanguageName()
{
    const std::string language = CurrentResourceLanguage();
    // Without a '-' find returns npos and substr keeps the whole tag: "zh-Hans-CN" gives "zh",
    // "fr" stays "fr".
    return ToLowerAscii(std::string_view(language).substr(0, language.find('-')));
}

} // namespace Platform::WinRT
