/*
 * Builds a module's code table from a plain list of texts, numbering them by position.
 */
#include "Norvik.Zodado.Client/rpc/ServiceErrorTable.h"

#include "Norvik.Zodado.Client/rpc/ErrorParser.h"

namespace Norvik::Zodado::Client::Error {

const ErrorTable* NumberedServiceErrors(std::initializer_list<const char*> texts)
{
    auto* errors = new ErrorTable();
    std::int32_t n = 1;
    for (const char* text : texts) {
        // The order of the list is the numbering: inserting a text in the middle shifts the code
        // of each later one.
        errors->emplace(ErrorParser::ServiceApplicationErrorCode(n++), text);
    }
    return errors;
}

} // namespace Norvik::Zodado::Client::Error
