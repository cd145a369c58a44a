/*
 * Lays out a caption row with a reset button, a length-limited input and an error line, and passes
 * title changes on through the send callback in the settings. sendToPublishBloc builds such a
 * callback for the page's bloc. The remembered title m_lastSent joins the two directions: it
 * starts as the post's name, follows what a blur sends, and is replaced together with the text
 * when another post arrives, so a blur can tell an edit from untouched text.
 */
#include "publish/controls/publish_title_field.h"

#include "core/translator.h"
#include "kit/app_text.h"
#include "kit/buttons.h"
#include "kit/input_length_limit.h"
#include "kit/text_fields.h"
#include "publish/controls/control_metrics.h"
#include "publish/controls/control_parts.h"
#include "publish/state/publish_bloc.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QPointer>
#include <QVBoxLayout>

namespace ltt::publish {

namespace {

constexpr int kTitleFieldHeight = 80;

// Works without a case per type because each alternative of the variant has a name member; a new
// alternative needs one too, of the same type.
QString pendingPostName(const PendingPost& post)
{
    return std::visit([](const auto& entity) { return entity.name; }, post);
}

} // namespace

// The callback may outlive the bloc: the QPointer turns null when the bloc is destroyed, and a
// later send then does nothing.
SendViewUpdate sendToPublishBloc(PublishIIBloc* bloc)
{
    return [bloc = QPointer<PublishIIBloc>(bloc)](const PendingPost& post, const Json& data) {
        if (bloc)
            bloc->add(publish_event::UpdateViewGeneric {post, data});
    };
}

// The name is read from m_settings.post because settings has been moved from by then; this relies
// on m_settings being declared before m_lastSent.
PublishTitleField::PublishTitleField(PublishTitleFieldSettings settings, QWidget* parent)
    : QWidget(parent), m_settings(std::move(settings)), m_lastSent(pendingPostName(m_settings.post))
{
    setFixedSize(ControlMetrics::kFieldWidth, kTitleFieldHeight);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    auto* caption = new QHBoxLayout();
    caption->setSpacing(0);
    AppText::Options captionOptions;
    captionOptions.fontSize = ControlMetrics::kCaptionFontSize;
    if (m_settings.required) {
        auto* mark = new AppText(QStringLiteral("*"), captionOptions, this);
        caption->addWidget(mark);
        m_required = mark;
    }
    caption->addWidget(new AppText(translate(QStringLiteral("platform.publish.general.title")), captionOptions, this));
    AppIconButton::Options resetOptions;
    resetOptions.iconSize = 14;
    resetOptions.tooltip = translate(QStringLiteral("platform.publish.general.titleResetHintText"));
    m_reset = new AppIconButton(16, QStringLiteral("assets/icons/16x/restore.svg"),
                                [this] {
                                    if (m_settings.send)
                                        m_settings.send(m_settings.post, Json {{"name", toStd(m_settings.viewName)}});
                                },
                                resetOptions, this);
    caption->addSpacing(1);
    caption->addWidget(m_reset);
    caption->addStretch();
    column->addLayout(caption);
    KitTextField::Options options;
    options.initialText = m_lastSent;
    options.decoration.hintText = m_settings.hint;
    m_input = new KitTextField(options, this);
    m_limit = InputLengthLimit::install(m_input->lineEdit(), m_settings.maxLength);
    column->addWidget(m_input);
    m_error = makeFieldErrorLine(this);
    column->addWidget(m_error);
    column->addStretch();
    connect(m_input, &KitTextField::focusChanged, this, [this](bool focused) {
        if (focused)
            return;
        const QString typed = m_input->text();
        if (typed == m_lastSent)
            return;
        // Recorded before sending, so code reached through the callback already sees the new title
        // in lastSentTitle().
        m_lastSent = typed;
        if (m_settings.send)
            m_settings.send(m_settings.post, Json {{"name", toStd(typed)}});
    });
}

void PublishTitleField::setPendingPost(const PendingPost& post)
{
    if (post == m_settings.post)
        return;
    // Compared before the stored post is overwritten. The variant index counts as well as the id,
    // so two posts of different types with equal ids are still different posts.
    const bool another = pendingPostId(post) != pendingPostId(m_settings.post) || post.index() != m_settings.post.index();
    m_settings.post = post;
    if (!another)
        return;
    // Text and remembered title change together; otherwise the next blur would take the swapped-in
    // name for an edit and send it.
    m_lastSent = pendingPostName(post);
    m_limit->setText(m_lastSent);
}

void PublishTitleField::setErrorText(const QString& text)
{
    if (text == m_error->text())
        return;
    m_input->setError(!text.isEmpty());
    setFieldErrorLine(m_error, text);
    // The widget has a fixed size, so the error line needs its own height added: 80 without an
    // error, 80 plus kErrorLineHeight with one.
    setFixedHeight(kTitleFieldHeight + (text.isEmpty() ? 0 : ControlMetrics::kErrorLineHeight));
}

QString PublishTitleField::errorText() const
{
    return m_error->text();
}

QString PublishTitleField::text() const
{
    return m_input->text();
}

} // namespace ltt::publish

#include "moc_publish_title_field.cpp"
