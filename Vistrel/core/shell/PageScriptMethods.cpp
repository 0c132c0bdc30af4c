#include "Vistrel/core/shell/PageScriptMethods.h"

#include "Vistrel/core/product/App.h"
#include "Vistrel/core/shell/Presenter_NorvikAIO.h"

#include <nlohmann/json.hpp>

namespace Lumira {

namespace {

std::string Text(const std::string& value) { return nlohmann::json(value).dump(); }

std::string Arg(const std::vector<std::string>& args, std::size_t index)
{
    return index < args.size() ? args[index] : std::string();
}

} // namespace

std::optional<std::string> AnswerPresenterCall(Presenter_NorvikAIO* presenter, const std::string& method,
                                               const std::vector<std::string>& args)
{
    if (method != "getData" && method != "setData" && method != "call" && method != "getCookie" &&
        method != "setCookie") {
        return std::nullopt;
    }
    if (presenter == nullptr) {
        return std::string(method == "setData" ? "false" : "null");
    }
    // Work for "the page" goes to the one that called last.
    if (IProduct* product = GetProduct()) {
        product->SetActivePresenter(presenter);
    }
    if (method == "getData") {
        // A view model that answers false still gives its text, normally empty.
        std::string out;
        static_cast<void>(presenter->getData(Arg(args, 0), out));
        return Text(out);
    }
    if (method == "setData") {
        return std::string(presenter->setData(Arg(args, 0), Arg(args, 1)) ? "true" : "false");
    }
    if (method == "call") {
        return Text(presenter->call(Arg(args, 0), Arg(args, 1)));
    }
    if (method == "getCookie") {
        std::string value;
        return presenter->GetCookie(Arg(args, 0), value) ? Text(value) : "null";
    }
    presenter->SetCookie(Arg(args, 0), Arg(args, 1));
    return std::string("null");
}

} // namespace Lumira
