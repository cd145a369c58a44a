/*
 * Joins a line edit, its length limit, a counter and a ViewTitleCommitter into one title field. A
 * view's name enters the input through m_limit; the typed text leaves through m_committer when the
 * input loses focus or the field is destroyed. The counter follows one event-loop turn after a
 * change of length.
 */
#include "publish/page/work_title_field.h"

#include "core/translator.h"
#include "kit/app_text.h"
#include "kit/input_length_limit.h"
#include "kit/kit_widget.h"
#include "kit/theme.h"
#include "workspace/document_service.h"
#include "workspace/view_list_bloc.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPointer>
#include <QTimer>

namespace ltt::publish {

WorkTitleField::WorkTitleField(workspace::ViewEntity view, std::shared_ptr<workspace::ViewListBloc> views,
                               std::shared_ptr<workspace::DocumentService> documents, Options options, QWidget* parent)
    : QWidget(parent), m_options(std::move(options)), m_view(std::move(view))
{
    setObjectName(QStringLiteral("workTitleField"));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(8);
    m_input = new QLineEdit(this);
    m_input->setObjectName(QStringLiteral("workTitleInput"));
    m_input->setFrame(false);
    m_limit = InputLengthLimit::install(m_input, m_options.maxLength);
    m_input->setPlaceholderText(translate(m_options.hintKey));
    QFont font = m_input->font();
    font.setPixelSize(int(m_options.fontSize));
    font.setWeight(QFont::DemiBold);
    m_input->setFont(font);
    QPalette palette = m_input->palette();
    palette.setColor(QPalette::Base, Qt::transparent);
    palette.setColor(QPalette::Text, appColors().text);
    palette.setColor(QPalette::PlaceholderText, appColors().hint);
    m_input->setPalette(palette);
    row->addWidget(m_input, 1);
    AppTextOptions counter;
    counter.fontSize = 12;
    counter.color = appColors().hint;
    m_counter = new AppText(countText(), counter, this);
    m_counter->setObjectName(QStringLiteral("workTitleCount"));
    row->addWidget(m_counter);

    m_committer = new workspace::ViewTitleCommitter(m_view, views.get(), std::move(documents), this, m_options.blank);
    // The name is set before textChanged is connected, so the count is filled in by hand. It is
    // read back from the input, since the shown text is what counts, not the name passed in.
    m_limit->setText(m_view.name);
    m_count = int(m_input->text().size());
    m_counter->setText(countText());
    m_input->installEventFilter(this);
    // Set once, the title's colours stayed the light theme's: dark text on the dark page.
    onThemeChanged(this, [this] {
        QPalette colors = m_input->palette();
        colors.setColor(QPalette::Text, appColors().text);
        colors.setColor(QPalette::PlaceholderText, appColors().hint);
        m_input->setPalette(colors);
        m_counter->setColor(appColors().hint);
    });
    connect(m_input, &QLineEdit::returnPressed, this, &WorkTitleField::submitted);
    connect(m_input, &QLineEdit::textChanged, this, [this](const QString& text) {
        // An edit that keeps the length, such as replacing one letter, leaves the counter right as
        // it is.
        if (text.size() == m_count)
            return;
        // The count follows at the end of the frame, as the field has redrawn.
        QPointer<WorkTitleField> self(this);
        QTimer::singleShot(0, this, [self] {
            if (!self)
                return;
            self->m_count = int(self->m_input->text().size());
            self->m_counter->setText(self->countText());
        });
    });
}

// The filter goes first, so a focus change during teardown no longer reaches eventFilter(). The
// input and the committer are children, deleted after this body, so both can still be used here.
WorkTitleField::~WorkTitleField()
{
    m_input->removeEventFilter(this);
    m_committer->focusLost(m_input->text());
}

// Sizes are in UTF-16 units, so most emoji count as two. Twelve units with a limit of 30 read
// "12/30".
QString WorkTitleField::countText() const
{
    return QStringLiteral("%1/%2").arg(m_count).arg(m_options.maxLength);
}

void WorkTitleField::setView(const workspace::ViewEntity& view)
{
    // An update that repeats the same view must not overwrite what is being typed; a differing one
    // replaces the text.
    if (view == m_view)
        return;
    m_view = view;
    m_committer->setView(view);
    m_limit->setText(view.name);
}

bool WorkTitleField::eventFilter(QObject* watched, QEvent* event)
{
    // The committer returns the title to show, which goes back into the input. The event itself is
    // passed on, so the line edit still handles its focus loss.
    if (watched == m_input && event->type() == QEvent::FocusOut)
        m_limit->setText(m_committer->focusLost(m_input->text()));
    return QWidget::eventFilter(watched, event);
}

} // namespace ltt::publish

#include "moc_work_title_field.cpp"
