#include "workspace/editor_document_json.h"

namespace ltt::workspace {

Json EditorDocumentJson::blankDocument()
{
    Json paragraph {{"type", "paragraph"}, {"data", {{"delta", Json::array()}}}};
    return Json {{"document", {{"type", "page"}, {"children", Json::array({paragraph})}}}};
}

QString EditorDocumentJson::blankDocumentText()
{
    return encode(blankDocument());
}

bool EditorDocumentJson::isEditorDocument(const Json& json)
{
    const Json& root = jsonMember(json, "document");
    if (!root.is_object())
        return false;
    const Json& type = jsonMember(root, "type");
    if (!type.is_string() || type.get<std::string>() != "page")
        return false;
    const Json& children = jsonMember(root, "children");
    return children.is_null() || children.is_array();
}

std::optional<Json> EditorDocumentJson::decode(const QString& text)
{
    if (text.isEmpty())
        return std::nullopt;
    auto json = parseJson(text);
    if (!json || !isEditorDocument(*json))
        return std::nullopt;
    return json;
}

QString EditorDocumentJson::encode(const Json& document)
{
    // Invalid UTF-8 inside a text run must not throw out of a save: it is replaced instead.
    return toQString(document.dump(-1, ' ', false, Json::error_handler_t::replace));
}

} // namespace ltt::workspace
