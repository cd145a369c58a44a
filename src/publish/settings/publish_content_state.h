#pragma once

// The state behind a description or note field: the text last sent to the pending post, the
// suggestion lists, and the one-second wait per trigger after the last change of text or caret
// that starts a lookup. It sends its changes itself as view updates (SendViewUpdate); the
// widget only hands over what the user did. No widgets.

#include "models/json.h"
#include "publish/controls/publish_title_field.h"
#include "publish/model/pending_post_records.h"
#include "publish/settings/content_field_rules.h"

#include <QObject>
#include <QString>

#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>

class QTimer;

namespace ltt::publish {

// A creator-site lookup of one kind: the query and the field's whole text (the Xiaohongshu
// topic search describes the note with it). A list of suggestion maps, or none when the lookup
// failed (the lookup has logged why).
using SuggestionLookup = std::function<QCoro::Task<std::optional<Json>>(QString query, QString text)>;

struct ContentFieldLookups {
    SuggestionLookup topics;
    SuggestionLookup mentions;
};

inline constexpr int kSuggestionWaitMs = 1000;

class PublishContentIIState : public QObject {
    Q_OBJECT
public:
    PublishContentIIState(const ContentFieldVariant& variant, PendingPost post, SendViewUpdate send,
                          ContentFieldLookups lookups, QObject* parent = nullptr);
    ~PublishContentIIState() override;

    const ContentFieldVariant& variant() const { return m_variant; }
    const PendingPost& pendingPost() const { return m_post; }
    // The panel hands over the stored pending post after each update; the text and the picked
    // entries stay the field's, which may have sent more than the answer holds yet.
    void setPendingPost(const PendingPost& post) { m_post = post; }
    // The pending post's text under the variant's key.
    [[nodiscard]] QString storedText() const;
    QString savedText() const { return m_saved; }
    const Json& suggestions(SuggestionKind kind) const;

    // Every change of the text or of the caret restarts the wait of each trigger.
    void textOrCaretChanged(const QString& text, int caret);
    // Sends the text when it differs from the one last sent.
    void focusLost(const QString& text);
    // The reset's converted document: remembered and sent even when it equals the old text.
    void resetTo(const QString& text);
    // Writes the pick into the text (none: no trigger before the caret, nothing sent) and sends
    // the variant's data; the picked list is emptied either way.
    std::optional<TextWithCaret> pick(SuggestionKind kind, const Json& entry, const QString& text, int caret);
    // Stops both waits; no lookup starts or lands afterwards.
    void close();

    bool isWaiting(SuggestionKind kind) const;
    // How often a wait was started (tests).
    int waitStarts(SuggestionKind kind) const;

Q_SIGNALS:
    void suggestionsChanged();

private:
    QTimer*& timerOf(SuggestionKind kind);
    QTimer* timerOf(SuggestionKind kind) const;
    void expire(SuggestionKind kind);
    QCoro::Task<> runLookup(SuggestionKind kind, QString query, QString text);
    void setSuggestions(SuggestionKind kind, Json list);
    void send(const Json& data);

    const ContentFieldVariant& m_variant;
    PendingPost m_post;
    SendViewUpdate m_send;
    ContentFieldLookups m_lookups;
    QString m_saved;
    QString m_text;
    int m_caret = 0;
    Json m_topics = Json::array();
    Json m_mentions = Json::array();
    // The picked entries as last sent, so that a pick made before the answer to the previous
    // one has arrived still adds to it.
    std::optional<QString> m_pickedTopics;
    std::optional<QString> m_pickedMentions;
    QTimer* m_topicTimer = nullptr;
    QTimer* m_mentionTimer = nullptr;
    int m_topicWaits = 0;
    int m_mentionWaits = 0;
    bool m_closed = false;
};

} // namespace ltt::publish
