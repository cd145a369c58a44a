#pragma once

// The editor document as the workspace stores and sends it: a JSON object whose "document" is
// the root node of type "page". The workspace never looks inside the page; the editor builds
// its model from this object and writes it back.

#include "models/json.h"

#include <QString>

#include <optional>

namespace ltt::workspace {

class EditorDocumentJson {
public:
    // A page holding one empty paragraph: what a new view without content opens as.
    static Json blankDocument();
    static QString blankDocumentText();

    // The document read from stored or received text; none for text that is not JSON or not an
    // editor document.
    static std::optional<Json> decode(const QString& text);
    static bool isEditorDocument(const Json& json);

    // The compact text that is stored and sent.
    static QString encode(const Json& document);
};

} // namespace ltt::workspace
