/*
 * Holds the untemplated steps below XmlHelper: text to pugixml document and back, and whole files
 * in and out. The failures that pugixml and the file layer report by return value become
 * XmlHelperError here.
 */
#include "Norvik.AmporaClientLibrary/Helpers/XmlHelper.h"

#include "Platform/files/FileSystem.h"

namespace Norvik::AmporaClientLibrary::Helpers::Detail {

pugi::xml_document ParseXmlText(std::string_view text, bool detectByteOrderMark)
{
    pugi::xml_document document;
    // The text is taken as it stands: a declared encoding is not acted on.
    const bool hasMark = text.starts_with("\xEF\xBB\xBF") || text.starts_with("\xFF\xFE") || text.starts_with("\xFE\xFF");
    // Automatic detection is used only with a mark present, since without one pugixml would guess
    // from the first bytes and the declaration. Text from a string is read as UTF-8 even if it
    // starts with a mark.
    const pugi::xml_encoding encoding =
        detectByteOrderMark && hasMark ? pugi::encoding_auto : pugi::encoding_utf8;
    const pugi::xml_parse_result result =
        document.load_buffer(text.data(), text.size(), pugi::parse_default, encoding);
    if (!result) {
        throw XmlHelperError(std::string("the document is not well-formed: ") + result.description());
    }
    return document;
}

std::string SaveXmlText(const pugi::xml_document& document)
{
    std::ostringstream out;
    // The flags lack pugixml's format_write_bom, which keeps the output free of a mark.
    document.save(out, "  ", pugi::format_indent, pugi::encoding_utf8);
    return out.str();
}

std::string ReadXmlFile(const std::filesystem::path& path)
{
    auto text = Platform::ReadWholeFile(path);
    if (!text) {
        throw XmlHelperError("the file cannot be read: " + path.string());
    }
    return std::move(*text);
}

void WriteXmlFile(const std::filesystem::path& path, std::string_view text)
{
    if (!Platform::WriteFileAtomic(path, text)) {
        throw XmlHelperError("the file cannot be written: " + path.string());
    }
}

} // namespace Norvik::AmporaClientLibrary::Helpers::Detail
