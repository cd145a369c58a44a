/*
 * Builds the comparison page, a header above a file list and a view area, and changes the view as
 * the controller's state changes. A choice goes from the panel to the controller, whose changed
 * signal runs rebuild(); that hands the slots back to the panel, sets up the header's toggle and
 * picks one view. Each view is described by a string key, and while key and theme stay the same
 * the present widget is kept. Key presses arrive through an application-wide event filter,
 * installed when the route's arguments ask for shortcuts. The function at the end gives the route
 * table its factory for the page.
 */
#include "tools/diff/ui/file_comparison_page.h"

#include "tools/diff/ui/file_comparison_install.h"

#include "kit/buttons.h"
#include "kit/svg_icon.h"
#include "shell/navigation_history.h"
#include "tools/diff/file_comparison_controller.h"
#include "tools/diff/ui/comparison_palette.h"
#include "tools/diff/ui/diff_compare_view.h"
#include "tools/diff/ui/diff_rendered_view.h"
#include "tools/diff/ui/diff_state_views.h"
#include "tools/diff/ui/file_list_panel.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QTimer>
#include <QVBoxLayout>
#include <QVariantAnimation>

namespace ltt::diff {

namespace {

using CP = ComparisonMetrics;

// Two ways of having no file come out the same: no extra at all, or an extra that fromVariant()
// gets no file from. The constructor leaves the slot alone in both cases.
std::optional<DiffFileInfo> fileExtra(const std::optional<QVariant>& value)
{
    return value ? DiffFileInfo::fromVariant(*value) : std::nullopt;
}

} // namespace

// The header's "显示渲染" / "显示差异" button: filled blue in the diff mode, an orange tint in the
// rendered mode, the label and icon cross-fading between the two.
class ViewToggleButton : public KitButtonBase {
public:
    ViewToggleButton(bool dark, QWidget* parent) : KitButtonBase(parent), m_dark(dark)
    {
        setObjectName(QStringLiteral("viewToggle"));
        setFixedHeight(34);
        m_fade = new QVariantAnimation(this);
        m_fade->setDuration(CP::kToggleFadeMs);
        m_fade->setStartValue(0.0);
        m_fade->setEndValue(1.0);
        // Each tick of the fade just asks for a repaint; paintEvent() reads the animation's value
        // itself.
        connect(m_fade, &QVariantAnimation::valueChanged, this, [this] { update(); });
        // Has to come after m_fade is made, since setMode() stops it. This first call also gives
        // the button its width.
        setMode(false, false);
    }

    // Switches the label, icon and fill, remembering the mode being left so that paintEvent() can
    // blend from it. rebuild() calls this each time, so a repeated mode returns early and does not
    // cut off a running fade.
    void setMode(bool rendered, bool animated)
    {
        if (rendered == m_rendered && m_initialised)
            return;
        m_previous = m_rendered;
        m_rendered = rendered;
        m_initialised = true;
        // The wider of the two labels sets the width in both modes, so the header does not shift
        // when the mode changes.
        setFixedWidth(std::max(labelWidth(false), labelWidth(true)));
        // Starting an animation that already runs does nothing, so it is stopped first; a quick
        // second toggle then fades from the beginning. Without animation the stop makes
        // paintEvent() draw the new mode in full.
        m_fade->stop();
        if (animated)
            m_fade->start();
        update();
    }
    void setDark(bool dark)
    {
        m_dark = dark;
        update();
    }
    QString text() const { return label(m_rendered); }
    bool isFading() const { return m_fade->state() == QAbstractAnimation::Running; }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // Once the animation has stopped, t is 1 and just the new mode's label is drawn. A quarter
        // of the way through, the old label has opacity 0.75 and the new one 0.25.
        const double t = isFading() ? m_fade->currentValue().toDouble() : 1.0;
        const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
        painter.setPen(Qt::NoPen);
        painter.setBrush(lerpColor(background(m_previous), background(m_rendered), t));
        painter.drawRoundedRect(box, 8, 8);
        if (t < 1.0) {
            painter.setOpacity(1.0 - t);
            paintLabel(painter, m_previous);
        }
        painter.setOpacity(t);
        paintLabel(painter, m_rendered);
    }

private:
    // The label names the view a tap leads to, not the one on show: in the rendered mode it offers
    // the diff.
    static QString label(bool rendered) { return rendered ? QStringLiteral("显示差异") : QStringLiteral("显示渲染"); }
    static QString icon(bool rendered)
    {
        return rendered ? QStringLiteral("assets/icons/diff/show_diff.svg") : QStringLiteral("assets/icons/diff/show_rendered.svg");
    }
    QColor background(bool rendered) const
    {
        const ComparisonPalette& palette = comparisonPalette(m_dark);
        QColor fill = rendered ? withAlpha(palette.orange, 0.16) : palette.blue;
        return isHovered() ? fill.darker(108) : fill;
    }
    QColor foreground(bool rendered) const { return rendered ? comparisonPalette(m_dark).orange : QColor(Qt::white); }
    int labelWidth(bool rendered) const
    {
        // The icon takes 16, the gap after it 6 and the margins 14 at each side, 50 in all: a
        // label 52 wide needs a button of 102.
        return QFontMetrics(uiFont(13, 500)).horizontalAdvance(label(rendered)) + 16 + 6 + 2 * 14;
    }
    void paintLabel(QPainter& painter, bool rendered)
    {
        const QFont font = uiFont(13, 500);
        const int textWidth = QFontMetrics(font).horizontalAdvance(label(rendered));
        // 22 is the icon and its gap. With a width of 102 and a text of 52 the content starts at
        // 14, the margin labelWidth() allows for; the shorter label is centred in what it leaves.
        const int left = (width() - textWidth - 22) / 2;
        painter.drawPixmap(QRect(left, (height() - 16) / 2, 16, 16),
                           renderSvgIcon(icon(rendered), {16, 16}, foreground(rendered), IconBlendMode::srcIn, devicePixelRatioF()));
        painter.setFont(font);
        painter.setPen(foreground(rendered));
        painter.drawText(QRect(left + 22, 0, textWidth + 2, height()), Qt::AlignVCenter | Qt::AlignLeft, label(rendered));
    }

    bool m_dark;
    bool m_rendered = false;
    bool m_previous = false;
    // False until the first setMode(), which asks for the mode m_rendered already holds and would
    // otherwise be taken for no change.
    bool m_initialised = false;
    QVariantAnimation* m_fade;
};

FileComparisonPage::FileComparisonPage(const DiffComparisonArgs& args, QWidget* parent)
    : FileComparisonPage(args, computeFileDiff, parent)
{
}

FileComparisonPage::FileComparisonPage(const DiffComparisonArgs& args,
                                       std::function<DiffResult(const QString&, const QString&, std::stop_token)> diff, QWidget* parent)
    : QWidget(parent)
    , m_args(args)
    , m_files(diffFilesFromVariantList(args.files))
    , m_controller(new FileComparisonController(std::move(diff), this))
{
    setObjectName(QStringLiteral("fileComparisonPage"));
    // The keys reach the page through its focus: a click anywhere in it gives it the focus
    // without taking it from a text pane that wants it.
    setFocusPolicy(Qt::ClickFocus);
    // An extra that does not convert to ApplicationTheme is ignored, and the page then follows the
    // application's theme.
    if (m_args.theme && m_args.theme->canConvert<ApplicationTheme>())
        m_fixedDark = m_args.theme->value<ApplicationTheme>().isDark();
    // Set before the toggle and the panel are made, as both start out with it.
    m_shownDark = isDark();

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    auto* header = new QWidget(this);
    header->setObjectName(QStringLiteral("comparisonHeader"));
    header->setFixedHeight(CP::kHeaderHeight);
    auto* headerRow = new QHBoxLayout(header);
    headerRow->setContentsMargins(12, 0, 16, 0);
    headerRow->setSpacing(8);
    auto* back = new AppIconButton(32, QStringLiteral("assets/icons/diff/back.svg"), [this] {
        // With nothing to go back to, a tap on the button does nothing.
        if (const NavigationHistory* history = NavigationHistory::current(); history && history->canGoBack())
            navigateBack(this);
    });
    back->setObjectName(QStringLiteral("backButton"));
    back->setParent(header);
    m_back = back;
    headerRow->addWidget(back);
    auto* title = new QLabel(m_args.title, header);
    m_title = title;
    title->setObjectName(QStringLiteral("pageTitle"));
    title->setTextFormat(Qt::PlainText);
    title->setFont(uiFont(17, 600));
    headerRow->addWidget(title, 1);
    m_toggle = new ViewToggleButton(m_shownDark, header);
    // The tap changes the controller, not the button; the button gets its new mode from rebuild().
    m_toggle->setOnTap([this] { m_controller->toggleRenderedView(); });
    m_toggle->hide();
    headerRow->addWidget(m_toggle);
    column->addWidget(header);

    auto* body = new QHBoxLayout();
    body->setContentsMargins(0, 0, 0, 0);
    body->setSpacing(0);
    FileListPanelInputs inputs;
    inputs.files = m_files;
    inputs.dark = m_shownDark;
    inputs.onFilesSelected = [this](const std::optional<DiffFileInfo>& left, const std::optional<DiffFileInfo>& right) {
        m_controller->handleFilesSelected(left, right);
    };
    m_panel = new FileListPanel(inputs, this);
    m_panel->setFixedWidth(CP::kPanelWidth);
    body->addWidget(m_panel);
    m_viewHost = new QWidget(this);
    auto* hostLayout = new QVBoxLayout(m_viewHost);
    hostLayout->setContentsMargins(0, 0, 0, 0);
    body->addWidget(m_viewHost, 1);
    column->addLayout(body, 1);

    // Connected after the toggle, panel and view host exist, because rebuild() uses all three
    // without a null check.
    connect(m_controller, &FileComparisonController::changed, this, &FileComparisonPage::rebuild);
    if (!m_fixedDark)
        onThemeChanged(this, [this] {
            // A theme change that leaves dark or light as it was needs no new view.
            if (isDark() != m_shownDark)
                rebuild();
        });
    if (m_args.enableKeyboardShortcuts)
        qApp->installEventFilter(this);

    if (auto left = fileExtra(m_args.initialLeftFile))
        m_controller->setLeftCompareFile(std::move(left));
    if (auto right = fileExtra(m_args.initialRightFile))
        m_controller->setRightCompareFile(std::move(right));
    // Called outright, so that there is a view even when no initial file was given.
    rebuild();
    // The first frame shows the identical view, the comparison runs after it.
    if (m_controller->hasBothFiles())
        QTimer::singleShot(0, m_controller, [controller = m_controller] { (void)controller->runFileComparison(); });
}

FileComparisonPage::~FileComparisonPage()
{
    // Done while the page's members still exist; its child objects go later, in the base class
    // destructors.
    m_controller->close();
}

bool FileComparisonPage::isDark() const
{
    return m_fixedDark.value_or(isDarkTheme());
}

QWidget* FileComparisonPage::viewToggle() const
{
    // isVisibleTo() tells whether the toggle would show along with the page, so the answer holds
    // before the page itself is on screen. The cast is there because Qt takes the ancestor as a
    // non-const pointer.
    return m_toggle->isVisibleTo(const_cast<FileComparisonPage*>(this)) ? m_toggle : nullptr;
}

QString FileComparisonPage::viewToggleText() const
{
    return m_toggle->text();
}

void FileComparisonPage::rebuild()
{
    const FileComparisonController& state = *m_controller;
    const bool dark = isDark();
    // Worked out before m_shownDark is overwritten. The view key does not contain the theme, so a
    // flip has to force the new view by itself.
    const bool paletteFlipped = dark != m_shownDark;
    m_shownDark = dark;

    FileListPanelInputs inputs;
    inputs.files = m_files;
    inputs.leftFile = state.leftFile();
    inputs.rightFile = state.rightFile();
    inputs.dark = dark;
    inputs.onFilesSelected = [this](const std::optional<DiffFileInfo>& left, const std::optional<DiffFileInfo>& right) {
        m_controller->handleFilesSelected(left, right);
    };
    m_panel->setInputs(std::move(inputs));

    m_toggle->setDark(dark);
    QPalette titleColour = m_title->palette();
    titleColour.setColor(QPalette::WindowText, comparisonPalette(dark).text);
    m_title->setPalette(titleColour);
    m_toggle->setVisible(state.hasBothFiles() && m_args.showOriginalTextToggle);
    // While the button is not on screen the mode changes at once, without a fade.
    m_toggle->setMode(state.showRenderedView(), m_toggle->isVisible());

    // Empty for an empty slot. The branches below dereference the names only once hasBothFiles()
    // has held.
    const std::optional<QString> leftName = state.leftFile() ? std::optional(state.leftFile()->name) : std::nullopt;
    const std::optional<QString> rightName = state.rightFile() ? std::optional(state.rightFile()->name) : std::nullopt;
    // The same choice with the same inputs keeps its view: a side-by-side view costs a fill off
    // the UI thread, and the rendered one its scroll positions.
    QString key;
    // Building is put off until the key is known to differ, so an unchanged state creates no
    // widget.
    std::function<QWidget*()> make;
    // The order of the tests decides what wins: a running comparison hides an error or result the
    // controller may still hold, and an error hides a result.
    if (!state.hasBothFiles()) {
        key = QStringLiteral("tips");
        make = [dark] { return new DiffTipsView(dark); };
    } else if (state.isComputing()) {
        key = QStringLiteral("analysing\n") + *leftName + QLatin1Char('\n') + *rightName;
        make = [=] { return new DiffAnalyzingView(dark, leftName, rightName); };
    } else if (state.errorMessage()) {
        key = QStringLiteral("error\n") + *state.errorMessage();
        make = [this, dark, message = *state.errorMessage()] {
            // The view's callback holds the controller weakly, so a retry after the controller is
            // gone does nothing.
            return new DiffErrorView(dark, message, [controller = QPointer(m_controller)] {
                if (controller)
                    controller->retryComparison();
            });
        };
    } else if (!state.comparisonResult()) {
        key = QStringLiteral("identical\n") + *leftName + QLatin1Char('\n') + *rightName;
        make = [=] { return new DiffIdenticalView(dark, leftName, rightName); };
    } else if (!state.showRenderedView()) {
        const DiffResult result = *state.comparisonResult();
        // The run number makes a new comparison of the same names a new view. Both names go in
        // through one arg() call, so a "%3" inside the left name is not replaced. Run 7 of a.txt
        // and b.txt gives "diff", 7, a.txt and b.txt on four lines.
        key = QStringLiteral("diff\n%1\n%2\n%3").arg(state.latestRun()).arg(*leftName, *rightName);
        make = [=] { return new DiffCompareView(result, *leftName, *rightName); };
    } else {
        const DiffFileInfo left = *state.leftFile();
        const DiffFileInfo right = *state.rightFile();
        // The texts are part of the key, so a file of the same name with other content gets a new
        // view, while a rerun over the same texts keeps this one.
        key = QStringLiteral("rendered\n") + left.name + QLatin1Char('\n') + left.content + QLatin1Char('\n') + right.name
              + QLatin1Char('\n') + right.content;
        make = [=] { return new DiffRenderedView(dark, left, right); };
    }
    if (m_view && key == m_viewKey && !paletteFlipped)
        return;
    m_viewKey = key;
    // Deleted from the event loop, as this may be running inside a tap on the old view's own retry
    // button.
    if (m_view)
        m_view->deleteLater();
    QWidget* view = make();
    view->setParent(m_viewHost);
    m_viewHost->layout()->addWidget(view);
    // The old view lives on until the event loop deletes it, so it leaves the layout and is hidden
    // now; otherwise both would share the area.
    if (m_view) {
        m_viewHost->layout()->removeWidget(m_view);
        m_view->hide();
    }
    m_view = view;
    view->show();
    // The page paints its own background by m_shownDark. A theme flip gets this far because it
    // rules out the early return above.
    update();
}

bool FileComparisonPage::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress) {
        // Every widget on the way sees the press: handle it once, where it first arrives.
        QWidget* focus = QApplication::focusWidget();
        // isAncestorOf() is false for the page itself, hence the separate test. A press aimed at a
        // widget outside the page is left alone.
        if (watched == focus && focus && (focus == this || isAncestorOf(focus)))
            handleComparisonKey(static_cast<QKeyEvent*>(event));
    }
    // The filter just watches: the focused widget still receives the key.
    return false;
}

void FileComparisonPage::handleComparisonKey(const QKeyEvent* event)
{
    // Holding the keys down acts once. The test looks at the Ctrl bit alone, so further modifiers
    // do not matter.
    if (event->isAutoRepeat() || !(event->modifiers() & Qt::ControlModifier))
        return;
    // Depends on the two files, not on the button: it works as well when showOriginalTextToggle
    // keeps the button hidden.
    if (event->key() == Qt::Key_O && m_controller->hasBothFiles())
        m_controller->toggleRenderedView();
    if (event->key() == Qt::Key_T && m_args.onThemeToggle)
        m_args.onThemeToggle();
}

void FileComparisonPage::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    // Uses the theme of the last rebuild() rather than isDark(), so the background changes
    // together with the views.
    const ComparisonPalette& palette = comparisonPalette(m_shownDark);
    painter.fillRect(rect(), palette.card);
    painter.fillRect(QRect(0, CP::kHeaderHeight - 1, width(), 1), palette.divider);
}

void installFileComparisonPage()
{
    // The page is made without a parent, so the caller of the factory has to give it one or delete
    // it.
    routePages().diffComparison = [](const DiffComparisonArgs& args) { return new FileComparisonPage(args); };
}

} // namespace ltt::diff

#include "moc_file_comparison_page.cpp"
