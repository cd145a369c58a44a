#pragma once

// The editor document as the workspace stores and sends it: the JSON text of the block
// editor's document ({"document": root of type "page"}). Reading goes through the editor's own
// model, so a row that opens here also opens in the editor.

#include "editor/core/document.h"

#include <QString>

#include <optional>

namespace ltt::workspace {

class EditorDocumentJson {
public:
    // A page holding one empty paragraph: what a new view without content opens as.
    static QString blankDocumentText();

    // The document read from stored or received text; none for empty text, text that is not
    // JSON, or JSON that is no editor document (`error` tells why).
    static std::optional<editor::Document> decode(const QString& text, QString* error = nullptr);

    // The compact text that is stored and sent.
    static QString encode(const editor::Document& document);

    // Decoded and encoded again, or none.
    static std::optional<QString> normalise(const QString& text, QString* error = nullptr);
};

} // namespace ltt::workspace
