/*
 * Turns typing, caret moves and picks in a description field into view updates and suggestion
 * lists. A change restarts one timer per kind; on expiry the query before the caret goes to a
 * lookup, whose answer replaces that kind's list. Leaving the field, a reset or a pick sends data
 * together with the latest pending post. m_saved, the text last sent, decides whether leaving the
 * field sends and whether an expired wait looks anything up, while m_closed shuts out late timers
 * and answers.
 */
#include "publish/settings/publish_content_state.h"

#include "core/logging.h"

#include <QPointer>
#include <QTimer>

#include <type_traits>

namespace ltt::publish {

namespace {

// Tested at compile time, so a record type without both members simply has no picked entries and
// needs no branch of its own.
template <typename Record>
concept HasPickedEntries = requires(const Record& record) {
    record.ats;
    record.topics;
};

std::optional<QString> pickedEntriesOf(const PendingPost& post, SuggestionKind kind)
{
    return std::visit(
        [kind](const auto& record) -> std::optional<QString> {
            if constexpr (HasPickedEntries<std::decay_t<decltype(record)>>)
                return kind == SuggestionKind::mention ? record.ats : record.topics;
            else
                return std::nullopt;
        },
        post);
}

QString contentTextOf(const PendingPost& post)
{
    return std::visit(
        [](const auto& record) -> QString {
            using Record = std::decay_t<decltype(record)>;
            // The Xiaohongshu record is matched by type because its text has another member name;
            // a record with neither member reads as empty text.
            if constexpr (std::is_same_v<Record, ViewXhsEntity>)
                return record.publishContent;
            else if constexpr (requires { record.videoDesc; })
                return record.videoDesc;
            else
                return {};
        },
        post);
}

} // namespace

// The variant is held by reference and must outlive this object. The texts and picked entries are
// read from m_post, not from the moved-from parameter, which relies on m_post being declared
// before them.
PublishContentIIState::PublishContentIIState(const ContentFieldVariant& variant, PendingPost post, SendViewUpdate send,
                                             ContentFieldLookups lookups, QObject* parent)
    : QObject(parent),
      m_variant(variant),
      m_post(std::move(post)),
      m_send(std::move(send)),
      m_lookups(std::move(lookups)),
      m_saved(contentTextOf(m_post)),
      m_text(m_saved),
      m_pickedTopics(pickedEntriesOf(m_post, SuggestionKind::topic)),
      m_pickedMentions(pickedEntriesOf(m_post, SuggestionKind::mention))
{
    for (SuggestionKind kind : {SuggestionKind::topic, SuggestionKind::mention}) {
        if (kind == SuggestionKind::topic && !m_variant.hasTopics)
            continue;
        // A reference to the member pointer, so the assignment fills m_topicTimer or
        // m_mentionTimer itself. Without topics the topic timer stays null, which the other
        // methods check for.
        QTimer*& timer = timerOf(kind);
        timer = new QTimer(this);
        timer->setSingleShot(true);
        timer->setInterval(kSuggestionWaitMs);
        connect(timer, &QTimer::timeout, this, [this, kind] { expire(kind); });
    }
}

PublishContentIIState::~PublishContentIIState()
{
    close();
}

QString PublishContentIIState::storedText() const
{
    return contentTextOf(m_post);
}

const Json& PublishContentIIState::suggestions(SuggestionKind kind) const
{
    return kind == SuggestionKind::mention ? m_mentions : m_topics;
}

QTimer*& PublishContentIIState::timerOf(SuggestionKind kind)
{
    return kind == SuggestionKind::mention ? m_mentionTimer : m_topicTimer;
}

QTimer* PublishContentIIState::timerOf(SuggestionKind kind) const
{
    return kind == SuggestionKind::mention ? m_mentionTimer : m_topicTimer;
}

bool PublishContentIIState::isWaiting(SuggestionKind kind) const
{
    const QTimer* timer = timerOf(kind);
    return timer && timer->isActive();
}

int PublishContentIIState::waitStarts(SuggestionKind kind) const
{
    return kind == SuggestionKind::mention ? m_mentionWaits : m_topicWaits;
}

void PublishContentIIState::textOrCaretChanged(const QString& text, int caret)
{
    if (m_closed)
        return;
    m_text = text;
    m_caret = caret;
    for (SuggestionKind kind : {SuggestionKind::topic, SuggestionKind::mention}) {
        if (QTimer* timer = timerOf(kind)) {
            // Starting a running timer begins its wait anew: with 1000 ms, changes at 0, 400 and
            // 900 ms give a single expiry at 1900 ms.
            timer->start();
            ++(kind == SuggestionKind::mention ? m_mentionWaits : m_topicWaits);
        }
    }
}

void PublishContentIIState::expire(SuggestionKind kind)
{
    // Moving the caret through text already sent therefore starts no lookup and leaves the current
    // list as it is.
    if (m_closed || m_text == m_saved)
        return;
    if (m_variant.platform == ContentFieldPlatform::xiaohongshu)
        logDebug(QStringLiteral("PublishContentIIState: ") + m_text);
    const QString query = mentionQueryBeforeCaret(m_text, m_caret, triggerOf(kind));
    // Without a query the old list would belong to a word the caret has left, so it is emptied.
    if (query.isEmpty()) {
        setSuggestions(kind, Json::array());
        return;
    }
    // QCoro tasks start at once, so the discarded task runs on by itself. Query and text are taken
    // by value because they must survive the wait.
    runLookup(kind, query, m_text);
}

QCoro::Task<> PublishContentIIState::runLookup(SuggestionKind kind, QString query, QString text)
{
    const SuggestionLookup& lookup = kind == SuggestionKind::mention ? m_lookups.mentions : m_lookups.topics;
    if (!lookup)
        co_return;
    QPointer<PublishContentIIState> self(this);
    auto running = lookup(query, text);
    const std::optional<Json> answer = co_await std::move(running);
    // The object may have been destroyed during the wait, so self is tested before any member is
    // read. A failed lookup, or an answer that is no array, keeps the previous list.
    if (!self || m_closed || !answer || !answer->is_array())
        co_return;
    if (kind == SuggestionKind::mention && m_variant.keepMentionsOnEmptyAnswer && answer->empty())
        co_return;
    setSuggestions(kind, *answer);
}

void PublishContentIIState::setSuggestions(SuggestionKind kind, Json list)
{
    (kind == SuggestionKind::mention ? m_mentions : m_topics) = std::move(list);
    Q_EMIT suggestionsChanged();
}

void PublishContentIIState::send(const Json& data)
{
    if (m_send)
        m_send(m_post, data);
}

void PublishContentIIState::focusLost(const QString& text)
{
    // Compared with the text last sent and not with the stored post, which may still lag behind an
    // update under way.
    if (text == m_saved)
        return;
    m_saved = text;
    send(Json {{m_variant.textKey, toStd(text)}});
}

void PublishContentIIState::resetTo(const QString& text)
{
    m_saved = text;
    m_text = text;
    send(Json {{m_variant.textKey, toStd(text)}});
}

std::optional<TextWithCaret> PublishContentIIState::pick(SuggestionKind kind, const Json& entry, const QString& text,
                                                         int caret)
{
    if (kind == SuggestionKind::topic && !m_variant.hasTopics)
        return std::nullopt;
    const SuggestionKeys& keys = kind == SuggestionKind::mention ? m_variant.mentions : m_variant.topics;
    std::optional<TextWithCaret> written = insertSuggestionLabel(text, caret, triggerOf(kind), jsonString(entry, keys.title));
    if (written) {
        std::optional<QString>& picked = kind == SuggestionKind::mention ? m_pickedMentions : m_pickedTopics;
        // Adds to the entries picked so far, so the update below carries the whole list as JSON
        // text and not just the new entry.
        picked = jsonText(accumulatePickedEntries(picked, entry, keys.identity));
        Json data = Json::object();
        // Here the text travels with the mention and counts as sent, so leaving the field
        // unchanged sends nothing more. In the other cases m_saved stays behind and focusLost()
        // delivers the text later.
        if (kind == SuggestionKind::mention && m_variant.mentionSendsText) {
            data[m_variant.textKey] = toStd(written->text);
            m_saved = written->text;
        }
        data[kind == SuggestionKind::mention ? "ats" : "topics"] = toStd(*picked);
        m_text = written->text;
        m_caret = written->caret;
        send(data);
    }
    setSuggestions(kind, Json::array());
    return written;
}

void PublishContentIIState::close()
{
    m_closed = true;
    // The topic timer is null for a variant without topics. A lookup already waiting is not
    // cancelled; runLookup() drops its answer on seeing m_closed.
    for (QTimer* timer : {m_topicTimer, m_mentionTimer}) {
        if (timer)
            timer->stop();
    }
}

} // namespace ltt::publish

#include "moc_publish_content_state.cpp"
