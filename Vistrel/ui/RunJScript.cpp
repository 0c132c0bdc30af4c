#include "Vistrel/ui/RunJScript.h"

#include "Vistrel/core/diagnostics/DebugPrint.h"

#include <algorithm>

namespace Lumira {

namespace {

// Why a refused call was refused: the page is there but announced no such
// function (true), or the page cannot be reached at all, its stream ended or
// the host stopped (false).
bool FunctionMissing(const PageDocument& document, const std::string& function)
{
    if (document.page) {
        const auto open = document.host->OpenPages();
        return std::find(open.begin(), open.end(), *document.page) != open.end();
    }
    const auto announced = document.host->PageFunctions();
    return !announced.empty() && std::find(announced.begin(), announced.end(), function) == announced.end();
}

} // namespace

bool RunJScript(const PageDocument& document, const std::string& function, const std::vector<std::string>& args)
{
    if (document.host == nullptr) {
        DebugPrintW("[RunJScript] spHtmlDoc is NULL\n");
        return false;
    }
    const bool sent = document.page ? document.host->RunScript(*document.page, function, args)
                                    : document.host->RunScript(function, args);
    if (!sent && FunctionMissing(document, function)) {
        DebugPrintW("[RunJScript] Function does not exist: %s\n", function);
    } else if (!sent) {
        DebugPrintW("[RunJScript] Failed to execute: %s\n", function);
    }
    return true;
}

} // namespace Lumira
