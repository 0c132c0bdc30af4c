// Power-control documents to typed records and back. Reading picks the root
// element and its namespace by record type (the peak-shift reply reads with
// its root in the krel namespace as GetPeakShiftTimesOutput, and with no
// namespace as GetPeakShiftTimesOutputKrel); below the root each expected
// element is taken once, in any order, by name, in the record's namespace or
// in none, and anything else is skipped. Writing emits an XML declaration with
// encoding "utf-8", one element per line indented by two spaces, no byte-order
// mark.
//
// Failures (text that is not well-formed, a root of another name or
// namespace, an unreadable file) throw XmlHelperError; nothing is caught.
// Stateless: any thread, any number at once.
#pragma once

#include "Norvik.AmporaClientLibrary/Helpers/PowerControl/BatteryStatusXmlKrel/BatteryInfoRecords.h"
#include "Norvik.AmporaClientLibrary/Helpers/PowerControl/PeakShiftRecords.h"
#include "Norvik.AmporaClientLibrary/Helpers/PowerControlICS/IntelligentScheduleRecords.h"
#include "Norvik.AmporaClientLibrary/Helpers/XmlNamespaces.h"

#include <pugixml.hpp>

#include <filesystem>
#include <optional>
#include <sstream>
#include <stdexcept>
#include <string>
#include <string_view>

namespace Norvik::AmporaClientLibrary::Helpers {

class XmlHelperError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

enum class TextEncoding { Utf8 };

// The root a record type is read with: by default the record's own.
template <class T>
struct XmlRootChoice {
    static constexpr std::string_view Element = T::RootElement;
    static constexpr std::string_view Namespace = T::RootNamespace;
};

namespace Detail {

// Descendants of the root share one namespace per record type.
class XmlReadBinding {
public:
    XmlReadBinding(pugi::xml_node parent, std::string_view ns) : parent_(parent), ns_(ns) {}

    void Leaf(std::string_view name, std::optional<std::string>& field) const
    {
        if (const pugi::xml_node element = Find(name)) {
            std::string text;
            for (const pugi::xml_node part : element.children()) {
                if (part.type() == pugi::node_pcdata || part.type() == pugi::node_cdata) {
                    text += part.value();
                }
            }
            field = std::move(text);
        }
    }

    template <class R>
    void Child(std::string_view name, std::optional<R>& field) const
    {
        if (const pugi::xml_node element = Find(name)) {
            R record;
            XmlReadBinding below(element, ns_);
            R::Fields(record, below);
            field = std::move(record);
        }
    }

private:
    // The first match wins; repeats are skipped. The service client's own
    // documents put everything below the root in no namespace (`Output
    // xmlns=""`); those elements are taken too, so no reading is lost.
    pugi::xml_node Find(std::string_view name) const
    {
        for (const pugi::xml_node child : parent_.children()) {
            if (child.type() != pugi::node_element || LocalName(child) != name) {
                continue;
            }
            const std::string ns = NamespaceOf(child);
            if (ns == ns_ || ns.empty()) {
                return child;
            }
        }
        return {};
    }

    pugi::xml_node parent_;
    std::string_view ns_;
};

class XmlWriteBinding {
public:
    XmlWriteBinding(pugi::xml_node parent, std::string_view ns, std::string_view parentNs)
        : parent_(parent), ns_(ns), parentNs_(parentNs)
    {
    }

    void Leaf(std::string_view name, const std::optional<std::string>& field) const
    {
        if (!field) {
            return;
        }
        pugi::xml_node element = Append(name);
        if (!field->empty()) {
            element.append_child(pugi::node_pcdata).set_value(field->c_str());
        }
    }

    template <class R>
    void Child(std::string_view name, const std::optional<R>& field) const
    {
        if (!field) {
            return;
        }
        XmlWriteBinding below(Append(name), ns_, ns_);
        R::Fields(*field, below);
    }

private:
    pugi::xml_node Append(std::string_view name) const
    {
        pugi::xml_node parent = parent_;
        pugi::xml_node element = parent.append_child(std::string(name).c_str());
        if (ns_ != parentNs_) {
            element.append_attribute("xmlns") = std::string(ns_).c_str();
        }
        return element;
    }

    pugi::xml_node parent_;
    std::string_view ns_;
    std::string_view parentNs_;
};

pugi::xml_document ParseXmlText(std::string_view text, bool detectByteOrderMark);
std::string SaveXmlText(const pugi::xml_document& document);
std::string ReadXmlFile(const std::filesystem::path& path);
void WriteXmlFile(const std::filesystem::path& path, std::string_view text);

} // namespace Detail

class XmlHelper {
public:
    // No record when the root is marked xsi:nil.
    template <class T>
    static std::optional<T> DeserializeFromXmlString(std::string_view xml)
    {
        return Read<T>(Detail::ParseXmlText(xml, false));
    }

    template <class T>
    static std::optional<T> DeserializeFromXmlFile(const std::filesystem::path& path)
    {
        return Read<T>(Detail::ParseXmlText(Detail::ReadXmlFile(path), true));
    }

    // `declareKrelNamespace`: the root declares "schemas-norvik-com.krel" as its
    // default namespace and no prefix; without it the schema-instance and
    // schema prefixes are declared as well.
    template <class T>
    static std::string SerializeToXmlString(const T& record, TextEncoding encoding, bool declareKrelNamespace)
    {
        (void)encoding; // UTF-8 is the only encoding the system names
        pugi::xml_document document;
        pugi::xml_node declaration = document.append_child(pugi::node_declaration);
        declaration.append_attribute("version") = "1.0";
        declaration.append_attribute("encoding") = "utf-8";
        pugi::xml_node root = document.append_child(std::string(T::RootElement).c_str());
        if (!declareKrelNamespace) {
            root.append_attribute("xmlns:xsi") = "http://www.w3.org/2001/XMLSchema-instance";
            root.append_attribute("xmlns:xsd") = "http://www.w3.org/2001/XMLSchema";
        }
        std::string rootNamespace(T::RootNamespace);
        if constexpr (requires { record.Xmlns; }) {
            if (record.Xmlns) {
                rootNamespace = *record.Xmlns;
            }
        }
        if (!rootNamespace.empty()) {
            root.append_attribute("xmlns") = rootNamespace.c_str();
        }
        Detail::XmlWriteBinding binding(root, T::ChildNamespace, rootNamespace);
        T::Fields(record, binding);
        return Detail::SaveXmlText(document);
    }

    template <class T>
    static void SerializeToXmlFile(const T& record, const std::filesystem::path& path, TextEncoding encoding,
                                   bool declareKrelNamespace)
    {
        Detail::WriteXmlFile(path, SerializeToXmlString(record, encoding, declareKrelNamespace));
    }

private:
    template <class T>
    static std::optional<T> Read(const pugi::xml_document& document)
    {
        const pugi::xml_node root = document.document_element();
        if (!root || Detail::LocalName(root) != XmlRootChoice<T>::Element ||
            Detail::NamespaceOf(root) != XmlRootChoice<T>::Namespace) {
            throw XmlHelperError("the document's root is not " + std::string(XmlRootChoice<T>::Element) +
                                 " in the namespace \"" + std::string(XmlRootChoice<T>::Namespace) + "\"");
        }
        if (Detail::IsNil(root)) {
            return std::nullopt;
        }
        T record;
        Detail::XmlReadBinding binding(root, T::ChildNamespace);
        T::Fields(record, binding);
        return record;
    }
};

} // namespace Norvik::AmporaClientLibrary::Helpers
