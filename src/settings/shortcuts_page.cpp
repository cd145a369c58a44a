/*
 * Shows the shortcut state as one replaceable body widget in the page's layout. The cubit's
 * emissions reach rebuild(), which drops the old body and builds a spinner, a failure row or the
 * list. Clicks go the other way: retry loads, reset writes the defaults, and a command button
 * opens the recording dialog, whose callback saves. Their results come back as new states, so no
 * click handler changes the widgets itself.
 */
#include "settings/shortcuts_page.h"

#include "core/translator.h"
#include "kit/app_text.h"
#include "kit/buttons.h"
#include "kit/kit_widget.h"
#include "kit/theme.h"
#include "settings/key_recording_dialog.h"
#include "settings/settings_metrics.h"
#include "settings/settings_page_scroll.h"
#include "settings/shortcut_catalogue.h"
#include "settings/shortcuts_service.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>

namespace ltt::settings {

using M = SettingsMetrics;

namespace {

// A line one pixel high. The colour is looked up at paint time, so a theme change needs only a
// repaint.
class RowDivider : public QWidget {
public:
    explicit RowDivider(QWidget* parent) : QWidget(parent)
    {
        setFixedHeight(1);
        onThemeChanged(this, [this] { update(); });
    }

protected:
    void paintEvent(QPaintEvent*) override { QPainter(this).fillRect(rect(), appColors().divider); }
};

AppText* label(const QString& content, int weight, QWidget* parent)
{
    AppText::Options look;
    look.fontWeight = weight;
    look.overflow = TextOverflow::ellipsis;
    return new AppText(content, look, parent);
}

} // namespace

// Only the first character changes: "page up" becomes "Page up". An empty key is returned as it
// is.
QString shortcutRowLabel(const QString& key)
{
    return key.isEmpty() ? key : key.left(1).toUpper() + key.mid(1);
}

ShortcutsPage::ShortcutsPage(DataFolderSource dataFolder, ShortcutCatalogue& catalogue, QWidget* parent)
    : QWidget(parent), m_service(std::make_shared<ShortcutsService>(std::move(dataFolder))),
      m_cubit(std::make_shared<ShortcutsCubit>(m_service, catalogue))
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_cubit->subscribe(this, [this](const ShortcutsState& state) { rebuild(state); });
    // The cubit began loading in its constructor, before the subscription above, so the state it
    // has reached by now is drawn by a direct call.
    rebuild(m_cubit->state());
}

ShortcutsPage::~ShortcutsPage()
{
    m_cubit->close();
}

void ShortcutsPage::rebuild(const ShortcutsState& state)
{
    if (m_body) {
        // An emission can come from a click on a button inside this body, as with the reset, so
        // the body must outlive the handler: it is hidden now, which frees its place in the
        // layout, and deleted once control is back in the event loop.
        m_body->hide();
        m_body->deleteLater();
    }
    switch (state.status) {
    case ShortcutsStatus::initial:
    case ShortcutsStatus::updating: {
        auto* box = new QWidget(this);
        auto* centre = new QVBoxLayout(box);
        centre->addWidget(new Spinner(24, 2, std::nullopt, box), 0, Qt::AlignCenter);
        m_body = box;
        break;
    }
    case ShortcutsStatus::failure:
        m_body = buildFailure(state);
        break;
    case ShortcutsStatus::success:
        m_body = buildList(state);
        break;
    }
    m_body->setObjectName(QStringLiteral("shortcutsBody:") + enumName(state.status));
    layout()->addWidget(m_body);
    // A child added to a parent that is already on screen starts out hidden.
    m_body->show();
}

QWidget* ShortcutsPage::buildFailure(const ShortcutsState& state)
{
    auto* box = new QWidget(this);
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    auto* row = new QHBoxLayout();
    row->addWidget(label(state.error, 500, box), 1, Qt::AlignVCenter);
    AppIconButton::Options look;
    look.iconSize = 16;
    // Reads the file again, also when the failure came from a save.
    row->addWidget(new AppIconButton(M::kRetryButton, QStringLiteral("assets/icons/16x/reload.svg"),
                                     [this] { (void)m_cubit->load(); }, look, box),
                   0, Qt::AlignVCenter);
    column->addLayout(row);
    column->addStretch(1);
    return box;
}

QWidget* ShortcutsPage::buildList(const ShortcutsState& state)
{
    auto* box = new QWidget(this);
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(0, 2, 0, 0);
    column->setSpacing(0);

    auto* header = new QHBoxLayout();
    header->setContentsMargins(0, 0, 8, 0);
    header->addWidget(label(translate(QStringLiteral("settings.shortcuts.command")), 600, box), 1);
    header->addWidget(label(translate(QStringLiteral("settings.shortcuts.keyBinding")), 600, box), 0);
    column->addLayout(header);
    column->addSpacing(10);

    auto* rows = new QWidget();
    auto* rowColumn = new QVBoxLayout(rows);
    rowColumn->setContentsMargins(0, 0, 0, 0);
    rowColumn->setSpacing(0);
    // The click handlers run after this call has ended, so each keeps its own copy of the list;
    // the pointers in it still lead to the live records.
    const editor::CommandShortcutList list = state.commandShortcutEvents;
    for (const editor::CommandShortcutPtr& shortcut : list) {
        auto* row = new QHBoxLayout();
        row->setContentsMargins(0, 2, 0, 2);
        row->addWidget(label(shortcutRowLabel(shortcut->key()), 500, rows), 1, Qt::AlignVCenter);
        FlatTextButton::Options look;
        look.fontSize = 13;
        look.minimumSize = QSize(0, 0);
        // A shortcut without a command still needs something to click, so it shows a dash.
        auto* button = new FlatTextButton(
            shortcut->command().isEmpty() ? QStringLiteral("—") : shortcut->command(),
            [this, shortcut, list] {
                // The dialog may finish after the page is gone.
                QPointer<ShortcutsPage> self = this;
                openKeyRecordingDialog(this, shortcut, list, m_cubit->catalogue(), [self] {
                    if (self)
                        (void)self->m_cubit->updateShortcut();
                });
            },
            look, rows);
        // commandButton() finds the button by this name, which holds the raw key, such as "copy",
        // and not the row's label, "Copy".
        button->setObjectName(QStringLiteral("shortcutCommand:") + shortcut->key());
        const auto paint = [button] { button->label()->setColor(applicationTheme().primaryColor); };
        paint();
        onThemeChanged(button, paint);
        row->addWidget(button, 0, Qt::AlignVCenter);
        rowColumn->addLayout(row);
        rowColumn->addWidget(new RowDivider(rows));
    }
    rowColumn->addStretch(1);
    // Only the rows scroll; the header and the reset button stay in place.
    column->addWidget(new SettingsPageScroll(rows, box), 1);
    column->addSpacing(10);

    auto* footer = new QHBoxLayout();
    footer->setContentsMargins(0, 0, 8, 0);
    footer->addStretch(1);
    FlatTextButton::Options resetLook;
    resetLook.minimumSize = QSize(0, 0);
    auto* reset = new FlatTextButton(translate(QStringLiteral("settings.shortcuts.resetToDefault")),
                                     [this] { (void)m_cubit->resetToDefault(); }, resetLook, box);
    const auto paintReset = [reset] { reset->label()->setColor(applicationTheme().primaryColor); };
    paintReset();
    onThemeChanged(reset, paintReset);
    reset->setObjectName(QStringLiteral("shortcutsReset"));
    footer->addWidget(reset);
    column->addLayout(footer);
    column->addSpacing(10);
    return box;
}

// Searches the present body alone, so a replaced body that still awaits deletion is not looked at.
FlatTextButton* ShortcutsPage::commandButton(const QString& key) const
{
    return m_body ? m_body->findChild<FlatTextButton*>(QStringLiteral("shortcutCommand:") + key) : nullptr;
}

FlatTextButton* ShortcutsPage::resetButton() const
{
    return m_body ? m_body->findChild<FlatTextButton*>(QStringLiteral("shortcutsReset")) : nullptr;
}

} // namespace ltt::settings

#include "moc_shortcuts_page.cpp"
