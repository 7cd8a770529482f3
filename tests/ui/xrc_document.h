// Reading an XRC text back in tests: the named objects of a document in document order.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include <wx/mstream.h>
#include <wx/xml/xml.h>

namespace brelin::test {

struct XrcObject {
  std::string class_name;
  std::string name;
  bool operator==(const XrcObject&) const = default;
};

inline void collect_named_objects(const wxXmlNode& node, std::vector<XrcObject>& out) {
  for (const wxXmlNode* child = node.GetChildren(); child != nullptr; child = child->GetNext()) {
    if (child->GetType() != wxXML_ELEMENT_NODE || child->GetName() != "object") {
      continue;
    }
    if (child->HasAttribute("name")) {
      // An object made as a subclass is known by the subclass's name.
      const wxString class_name = child->GetAttribute("subclass", child->GetAttribute("class"));
      out.push_back({class_name.utf8_string(), child->GetAttribute("name").utf8_string()});
    }
    collect_named_objects(*child, out);
  }
}

// Every named object of the document, the top-level object first; empty when the text does not parse.
inline std::vector<XrcObject> named_objects_in_document(std::string_view text) {
  wxMemoryInputStream stream(text.data(), text.size());
  wxXmlDocument document;
  if (!document.Load(stream, "UTF-8") || document.GetRoot() == nullptr) {
    return {};
  }
  std::vector<XrcObject> objects;
  collect_named_objects(*document.GetRoot(), objects);
  return objects;
}

// The value of the `resource` element's version attribute.
inline std::string xrc_resource_version(std::string_view text) {
  wxMemoryInputStream stream(text.data(), text.size());
  wxXmlDocument document;
  if (!document.Load(stream, "UTF-8") || document.GetRoot() == nullptr) {
    return {};
  }
  return document.GetRoot()->GetAttribute("version").utf8_string();
}

// `text` with every occurrence of `from` replaced by `to`.
inline std::string replace_all(std::string_view text, std::string_view from, std::string_view to) {
  std::string result(text);
  for (std::size_t at = result.find(from); at != std::string::npos; at = result.find(from, at + to.size())) {
    result.replace(at, from.size(), to);
  }
  return result;
}

}  // namespace brelin::test
