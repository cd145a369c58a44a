/*
 * Converts between the editor's document model and its JSON text, leaving the parsing and writing
 * to the model itself.
 */
#include "workspace/editor_document_json.h"

namespace ltt::workspace {

QString EditorDocumentJson::blankDocumentText()
{
    return encode(editor::blankDocument());
}

std::optional<editor::Document> EditorDocumentJson::decode(const QString& text, QString* error)
{
    // Answered here so that empty text gets its own error message.
    if (text.isEmpty()) {
        if (error)
            *error = QStringLiteral("empty document text");
        return std::nullopt;
    }
    return editor::Document::fromJsonText(text, error);
}

QString EditorDocumentJson::encode(const editor::Document& document)
{
    return QString::fromUtf8(document.toJsonText());
}

std::optional<QString> EditorDocumentJson::normalise(const QString& text, QString* error)
{
    auto document = decode(text, error);
    if (!document)
        return std::nullopt;
    // Text from different writers thus ends up in the one form that encode produces.
    return encode(*document);
}

} // namespace ltt::workspace
