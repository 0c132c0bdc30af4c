// The script methods every page host offers its page ("getData", "setData",
// "call", "getCookie", "setCookie"), forwarded to the host's presenter; the
// presenter becomes the active one, as its page called last. Answers are JSON.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace Lumira {

class Presenter_NorvikAIO;

// None when `method` is not one of them; without a presenter "false" for
// "setData" and "null" for the others.
std::optional<std::string> AnswerPresenterCall(Presenter_NorvikAIO* presenter, const std::string& method,
                                               const std::vector<std::string>& args);

} // namespace Lumira
