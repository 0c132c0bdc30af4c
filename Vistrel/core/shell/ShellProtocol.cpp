/*
 * Writes a URL protocol into the classes root so that opening such a link starts this executable.
 * Register derives the command and the icon from the running module's path, while the
 * constructor's name and description supply the key name and its default text.
 */
#include "Vistrel/core/shell/ShellProtocol.h"

#include "Platform/modules/ModuleLoader.h"
#include "Platform/registry/Registry.h"
#include "Platform/registry/RegistryKey.h"

namespace Lumira {

namespace {

// What GetModuleFileNameW and the formatting buffers hold.
constexpr std::size_t PathLimit = 520;
// The command adds seven characters to the path (two quotes around it, a space and the quoted %1),
// so a 492-character path gives 499 and is written, while 493 gives 500 and the command key stays
// without its text.
constexpr std::size_t CommandLimit = 500;

} // namespace

ShellProtocol::ShellProtocol(std::string name, std::string description)
    : name_(std::move(name)), description_(std::move(description))
{
}

std::string ExecutableFileName(std::string_view path)
{
    std::size_t cut = path.rfind('\\');
    if (cut == std::string_view::npos) {
        // Reached for a drive-relative path: C:tool.exe has no backslash, so the cut falls on the
        // colon and tool.exe is left.
        cut = path.rfind(':');
    }
    return std::string(cut == std::string_view::npos ? path : path.substr(cut + 1));
}

void ShellProtocol::Register() const
{
    const auto path = Platform::GetModuleFileName(nullptr);
    if (!path || path->empty() || path->size() >= PathLimit) {
        return;
    }
    {
        auto key = Platform::RegistryKey::Create(HKEY_CLASSES_ROOT, name_);
        if (!key) {
            return;
        }
        // Registration is best effort: without elevation the protocol stays unregistered and the program runs as before.
        static_cast<void>(key->SetString("", description_));
        static_cast<void>(key->SetString("URL Protocol", ""));
    }
    if (auto command = Platform::RegistryKey::Create(HKEY_CLASSES_ROOT, name_ + "\\shell\\open\\command")) {
        std::string text = "\"" + *path + "\" \"%1\"";
        if (text.size() < CommandLimit) {
            // Best effort, as above.
            static_cast<void>(command->SetString("", text));
        }
    }
    if (auto icon = Platform::RegistryKey::Create(HKEY_CLASSES_ROOT, name_ + "\\DefaultIcon")) {
        // Best effort, as above.
        static_cast<void>(icon->SetString("", "\"" + ExecutableFileName(*path) + ",1\""));
    }
}

Vistrel_Protocol::Vistrel_Protocol() : ShellProtocol(std::string(ProtocolName), std::string(ProtocolDescription)) {}

} // namespace Lumira
