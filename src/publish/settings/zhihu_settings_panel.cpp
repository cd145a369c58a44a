/*
 * Builds the settings form of a Zhihu article and reports each edit in the question and topic
 * fields as a small JSON object passed to send(). The constructor prepares the configuration
 * lookup and the stored question before it builds the rows, and then loads the configuration. A
 * question search can start at once, while a topic search waits for the configuration because its
 * address comes from there. Lookups passed in by the creator take precedence over the publishers'
 * own functions.
 */
#include "publish/settings/zhihu_settings_panel.h"

#include "core/logging.h"
#include "core/translator.h"
#include "kit/choice_controls.h"
#include "kit/toasts.h"
#include "publish/controls/floating_option_list.h"
#include "publish/controls/lookup_fields.h"
#include "publish/controls/publish_title_field.h"
#include "publishers/zhihu_lookups.h"

#include <QPointer>
#include <QVBoxLayout>

#include <exception>

namespace ltt::publish {

namespace {

// The order counts: the first entry is also the fallback of zhihuStatementKey.
const char* const kStatementKeys[] = {"no", "spoiler", "medical_advice", "fictional_creation", "contain_finance", "ai_creation"};

// Throws std::bad_variant_access when the post is of another platform, so the panel must be given
// Zhihu posts. The reference points into the variant and must not be kept once that post is
// replaced.
const ViewZhihuEntity& zhihuPost(const PendingPost& post)
{
    return std::get<ViewZhihuEntity>(post);
}

// Works on its own copies and never touches the panel, which may be gone before the answer
// arrives.
QCoro::Task<DropdownLookup> fetchQuestions(ViewZhihuEntity post, workspace::ViewEntity view, QString cookie, QString keyword)
{
    const publishers::ZhihuSiteClient client = publishers::zhihuClientFor(view, post);
    auto fetching = publishers::fetchZhihuQuestions(client, std::move(keyword), std::move(cookie));
    const std::optional<Json> entries = co_await std::move(fetching);
    DropdownItems items;
    // No answer and an answer without hits both end as an empty list.
    if (entries) {
        for (const Json& entry : *entries) {
            // An entry that gives no item is skipped, so the others still reach the list.
            if (std::optional<DropdownItemModel> item = publishers::zhihuQuestionItem(entry))
                items.push_back(std::move(*item));
        }
    }
    co_return DropdownLookup(std::move(items));
}

// Turns an exception into nullopt, which the caller can tell apart from a search that found no
// topics.
QCoro::Task<std::optional<MultiSelectOptions>> fetchTopics(QString addressTemplate, QString cookie, QString keyword)
{
    try {
        auto searching = publishers::searchZhihuTopics(std::move(addressTemplate), std::move(keyword), std::move(cookie));
        publishers::ZhihuTopicList topics = co_await std::move(searching);
        co_return std::optional<MultiSelectOptions>(std::move(topics));
    } catch (const std::exception& error) {
        logError(QStringLiteral("ZhihuSettingsPanel: the topic search failed"), redactSecrets(QString::fromUtf8(error.what())));
    }
    co_return std::nullopt;
}

} // namespace

std::vector<std::pair<QString, QString>> zhihuStatements(const std::optional<ZhihuPublishConfig>& config)
{
    return statementEntries(kStatementKeys, config);
}

QString zhihuStatementKey(const QString& stored)
{
    // The comparison is exact: "spoiler" comes back unchanged, while "Spoiler" or an empty text
    // becomes "no".
    for (const char* key : kStatementKeys) {
        if (stored == QLatin1String(key))
            return stored;
    }
    return QString::fromLatin1(kStatementKeys[0]);
}

QString zhihuTopicErrorText(int code)
{
    if (code == 1)
        return translate(QStringLiteral("platform.publish.zhihu.bindTopicsErrorNotAllowExceed"));
    if (code == 2)
        return translate(QStringLiteral("network.requestFailed"));
    // The topic field's error handler shows no toast for an empty text.
    return {};
}

ZhihuSettingsPanel::ZhihuSettingsPanel(ArticlePanelSettings settings, ZhihuPanelLookups lookups, QWidget* parent)
    : ConfiguredArticlePanel(std::move(settings), parent), m_lookups(std::move(lookups))
{
    setObjectName(QStringLiteral("zhihuSettingsPanel"));
    // The default has to be in place before loadConfig receives the function below.
    if (!m_lookups.config)
        m_lookups.config = fetchZhihuPublishConfig;
    // buildRows copies m_question into the question field, so the question is restored before the
    // rows are built.
    restoreZhihuQuestion();
    rebuild();
    loadConfig(m_lookups.config);
    logDebug(QStringLiteral("【初始化知乎发布组件】【知乎ViewID: ") + zhihuPost(pendingPost()).id + QStringLiteral("】"));
}

QCoro::Task<DropdownLookup> ZhihuSettingsPanel::searchZhihuQuestions(QString keyword) const
{
    if (m_lookups.questions)
        return m_lookups.questions(std::move(keyword));
    // The post, view and cookie are copied when the search starts; a later change of the post does
    // not alter a running search.
    return fetchQuestions(zhihuPost(pendingPost()), view(), cookie(), std::move(keyword));
}

QCoro::Task<std::optional<MultiSelectOptions>> ZhihuSettingsPanel::searchZhihuTopics(QString keyword) const
{
    // The search is addressed by the configuration: a topic typed while it is still on its way
    // waits for it, instead of failing as a search without an address does.
    QPointer<const ZhihuSettingsPanel> self(this);
    auto answered = configAnswered();
    co_await std::move(answered);
    // The panel may have been destroyed during the wait. The members used below may be read only
    // while self is set.
    if (!self)
        co_return std::nullopt;
    if (m_lookups.topics) {
        auto searching = m_lookups.topics(std::move(keyword));
        std::optional<MultiSelectOptions> found = co_await std::move(searching);
        co_return found;
    }
    // Without the configuration the template is empty, which the search refuses as a failure.
    const QString addressTemplate = publishConfig() ? publishConfig()->api(QStringLiteral("bind_topics")) : QString();
    // The template and the cookie go in as copies and no member is read after this wait, so self
    // needs no second check.
    auto fetching = fetchTopics(addressTemplate, cookie(), std::move(keyword));
    std::optional<MultiSelectOptions> found = co_await std::move(fetching);
    co_return found;
}

void ZhihuSettingsPanel::restoreZhihuQuestion()
{
    // Clearing first keeps the previous post's question from staying when the new post has none.
    m_question.clear();
    if (std::optional<DropdownItemModel> question = publishers::zhihuStoredQuestion(zhihuPost(pendingPost()).event))
        m_question.push_back(std::move(*question));
}

void ZhihuSettingsPanel::onNewPendingPost()
{
    restoreZhihuQuestion();
}

void ZhihuSettingsPanel::showRefusals()
{
    // The field pointers are null until buildRows has run, hence the checks.
    if (m_cover)
        m_cover->setErrorText(refusal(QStringLiteral("media")));
    if (m_topics)
        m_topics->setErrorText(refusal(QStringLiteral("bindTopics")));
}

std::vector<std::pair<QString, QString>> ZhihuSettingsPanel::statements(const std::optional<PlatformPublishConfig>& config) const
{
    return zhihuStatements(config);
}

// Creates the fields with body as their parent, which owns them; the members only point to the
// latest set. Values are read from the pending post once, at the time of building.
void ZhihuSettingsPanel::buildRows(QWidget* body, QVBoxLayout* column)
{
    const ViewZhihuEntity& post = zhihuPost(pendingPost());

    column->addWidget(new PublishTitleField(titleFieldSettings(QStringLiteral("platform.publish.zhihu.titleHintText"), 100), body));

    ImagePickerFieldSettings cover = coverFieldSettings();
    cover.coverType = CoverType::Single;
    cover.maximumCount = 5;
    m_cover = new ImagePickerField(std::move(cover), body);
    column->addWidget(m_cover);

    // The stored value passes through zhihuStatementKey, so an unknown declaration selects "no"
    // instead of a key missing from the list.
    addStatementDropdown(zhihuStatementKey(post.creationDeclare), "creationStatement",
                         QStringLiteral("platform.publish.zhihu.creativeStatement"), body, column);

    LookupFieldSettings question;
    question.initialSelection = m_question;
    question.label = translate(QStringLiteral("platform.publish.zhihu.question"));
    question.hint = translate(QStringLiteral("platform.publish.zhihu.questionHint"));
    question.width = ArticlePanelMetrics::kFieldWidth;
    question.search = [this](QString keyword) { return searchZhihuQuestions(std::move(keyword)); };
    // The chosen question travels as JSON text under "event", the post field that
    // restoreZhihuQuestion reads back.
    question.onSelected = [this](const Json& data, const DropdownItems&) { send(Json {{"event", toStd(jsonText(data))}}); };
    question.onCleared = [this] { send(Json {{"event", ""}}); };
    m_questionField = new PublishLookupField(std::move(question), body);
    column->addWidget(m_questionField);

    MultiSelectFieldSettings topics;
    topics.label = QStringLiteral("*") + translate(QStringLiteral("platform.publish.general.topic"));
    topics.initialSelection = post.bindTopics;
    topics.search = [this](QString keyword) { return searchZhihuTopics(std::move(keyword)); };
    // Adding and removing both send the selection text handed over by the field, not the single
    // topic that changed.
    topics.onSelected = [this](const QString&, const QString&, const QString& selection) { send(Json {{"bindTopics", toStd(selection)}}); };
    topics.onRemoved = [this](const QString&, const QString&, const QString& selection) { send(Json {{"bindTopics", toStd(selection)}}); };
    topics.onError = [this](int code) {
        if (const QString text = zhihuTopicErrorText(code); !text.isEmpty())
            showErrorToast(this, text);
    };
    m_topics = new MultiSelectField(std::move(topics), body);
    // The post's id in the name tells the topic fields of different posts apart.
    m_topics->setObjectName(QStringLiteral("topic") + post.id);
    column->addWidget(m_topics);
}

} // namespace ltt::publish

#include "moc_zhihu_settings_panel.cpp"
