/*
 * Builds the closing screen of a run in one pass, in the constructor, from values handed in by the
 * caller. A centred card takes an icon, a heading and the task's title, and below them either the
 * article box with its editor button or, for a failure that has a text, the error box. Nothing is
 * updated later, so another outcome needs a new widget. The one action left afterwards is the
 * button's tap, which runs through openEditor() to the navigation.
 */
#include "tasks/ui/task_result_view.h"

#include "kit/app_text.h"
#include "kit/buttons.h"
#include "kit/svg_icon.h"
#include "kit/theme.h"
#include "shell/navigation_history.h"
#include "tasks/ui/run_view_style.h"
#include "tasks/ui/tinted_box.h"

#include <QLabel>
#include <QVBoxLayout>

namespace ltt::tasks {

namespace {

using M = RunViewMetrics;

const QString kSuccessIcon = QStringLiteral("assets/icons/runner/success.svg");
const QString kFailureIcon = QStringLiteral("assets/icons/runner/failure.svg");
const QString kEditIcon = QStringLiteral("assets/icons/runner/edit.svg");

// Centres the text and cuts it with an ellipsis after `lines` lines, so a long task title cannot
// stretch the card without limit.
AppText* text(const QString& content, int size, int weight, std::optional<QColor> color, QWidget* parent, int lines = 3)
{
    return new AppText(content, textStyle(TextOverflow::ellipsis, double(size), weight, Qt::AlignCenter, lines, color), parent);
}

} // namespace

// `errorText` is shown for a failure, `title` and `publishedTo` for a success; the other branch
// ignores them. A failure without an error text ends after the task's title.
TaskResultView::TaskResultView(const PlannedTask& task, bool success, std::optional<QString> errorText, std::optional<QString> title,
                               QStringList publishedTo, QWidget* parent)
    : QWidget(parent), m_success(success), m_errorText(errorText)
{
    setObjectName(QStringLiteral("TaskResultView"));
    auto* outer = new QVBoxLayout(this);
    const int p = M::kPadding;
    outer->setContentsMargins(p, p, p, p);
    auto* card = new TintedBox(std::nullopt, false, this);
    card->column()->setSpacing(M::kGap);
    card->column()->setContentsMargins(p, p, p, p);
    card->column()->setAlignment(Qt::AlignCenter);
    outer->addWidget(card, 0, Qt::AlignVCenter);

    // One colour marks the outcome throughout: icon, heading, box captions and, thinned to 0.12,
    // the box backgrounds.
    const QColor tone = success ? RunColors::success() : RunColors::failure();
    card->column()->addWidget(new SvgIcon(success ? kSuccessIcon : kFailureIcon, M::kLargeIcon, tone, IconBlendMode::srcIn, card), 0,
                              Qt::AlignHCenter);
    auto* heading = text(success ? kSuccess : kFailure, M::kTitleSize, 700, tone, card, 1);
    heading->setObjectName(QStringLiteral("resultHeading"));
    card->column()->addWidget(heading);
    auto* titleBox = new TintedBox(withAlpha(appColors().primary, 0.08), false, card);
    titleBox->column()->addWidget(text(task.title, M::kBodySize, 500, std::nullopt, titleBox));
    card->column()->addWidget(titleBox);

    if (success) {
        auto* box = new TintedBox(withAlpha(tone, 0.12), false, card);
        box->setObjectName(QStringLiteral("resultArticleBox"));
        box->column()->addWidget(text(kArticleCreated, M::kBodySize, 700, tone, box, 1));
        box->column()->addWidget(text(kArticleNote, M::kCaptionSize, 400, std::nullopt, box));
        // The note says the article can still be published; one that was says where, so that
        // it is not published a second time by hand.
        if (!publishedTo.isEmpty()) {
            // Several places share one line: "A" and "B" are shown as 已发布到：A、B.
            auto* published = text(kPublishedToPrefix + publishedTo.join(QStringLiteral("、")), M::kCaptionSize, 400, std::nullopt, box);
            published->setObjectName(QStringLiteral("resultPublishedTo"));
            box->column()->addWidget(published);
        }
        // This is the title of the created article, which may differ from the task's title shown
        // above; without one the line is left out.
        if (title) {
            auto* titleLine = text(QStringLiteral("标题: ") + *title, M::kBodySize, 700, std::nullopt, box);
            titleLine->setObjectName(QStringLiteral("resultArticleTitle"));
            box->column()->addWidget(titleLine);
        }
        card->column()->addWidget(box);
        AppButtonOptions options;
        options.text = kOpenEditor;
        options.icon = new SvgIcon(kEditIcon, 16, appColors().surface, IconBlendMode::srcIn);
        auto* open = new AppButton(ButtonSize::medium, ButtonType::primary, options, card);
        open->setObjectName(QStringLiteral("openArticleEditor"));
        open->setOnTap([this] { openEditor(); });
        card->column()->addWidget(open, 0, Qt::AlignHCenter);
    } else if (errorText) {
        auto* box = new TintedBox(withAlpha(tone, 0.12), false, card);
        box->setObjectName(QStringLiteral("resultErrorBox"));
        box->column()->addWidget(text(kErrorCaption, M::kBodySize, 700, tone, box, 1));
        // A plain label: the message keeps its own line breaks and wraps the rest.
        auto* message = new QLabel(*errorText, box);
        // QLabel guesses the format by default and would render a message that looks like HTML as
        // rich text; plain text shows it literally.
        message->setTextFormat(Qt::PlainText);
        message->setWordWrap(true);
        message->setFont(uiFont(M::kBodySize));
        // Lets the user mark the message with the mouse and copy it.
        message->setTextInteractionFlags(Qt::TextSelectableByMouse);
        message->setObjectName(QStringLiteral("resultErrorText"));
        box->column()->addWidget(message);
        card->column()->addWidget(box);
    }
}

void TaskResultView::openEditor()
{
    navigateWithHistory(this, kEditorRoute);
}

} // namespace ltt::tasks

#include "moc_task_result_view.cpp"
