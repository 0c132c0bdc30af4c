/*
 * Puts access rights in front of key opening and creation: naming both WOW64 views at once is
 * refused before *result is written; otherwise the call goes to the shorter form, and options and
 * rights go no further.
 */
#include "Platform/registry/RegistryViews.h"

namespace Platform {

namespace {

constexpr LSTATUS kInvalidParameter = static_cast<LSTATUS>(ERROR_INVALID_PARAMETER);

bool BothViews(REGSAM access) { return (access & KEY_WOW64_64KEY) && (access & KEY_WOW64_32KEY); }

} // namespace

LSTATUS RegOpenKeyEx(HKEY key, std::string_view subKey, DWORD, REGSAM access, HKEY* result)
{
    return BothViews(access) ? kInvalidParameter : RegOpenKeyEx(key, subKey, result);
}

LSTATUS RegCreateKeyEx(HKEY key, std::string_view subKey, DWORD, REGSAM access, HKEY* result, DWORD* disposition)
{
    return BothViews(access) ? kInvalidParameter : RegCreateKeyEx(key, subKey, result, disposition);
}

} // namespace Platform
