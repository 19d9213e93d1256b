/*
 * Fills the helper's map from the reply bytes with pugixml. The map is emptied first, so a reply
 * that fails to parse leaves it empty; each element child of the document element gives its joined
 * text and CDATA, and a later one with the same name replaces it.
 */
#include <pugixml.hpp>

#include "payment/wechat_pay.h"

namespace tlvo {

void XMLHelper::startParse(const std::string& bytes) {
  dictionary_.clear();
  pugi::xml_document doc;
  if (!doc.load_buffer(bytes.data(), bytes.size(), pugi::parse_default | pugi::parse_ws_pcdata_single))
    return;
  for (const auto& child : doc.document_element().children()) {
    if (child.type() != pugi::node_element) continue;
    const std::string name = child.name();
    std::string text;
    for (const auto& piece : child.children())
      if (piece.type() == pugi::node_pcdata || piece.type() == pugi::node_cdata) text += piece.value();
    if (name == "root" || text == "\n") continue;
    dictionary_[name] = text;
  }
}

}  // namespace tlvo
