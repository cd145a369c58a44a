/*
 * Lays out the topic text with a menu button directly after it and builds a new menu on each
 * press. Choosing the entry runs the callback given at construction, with no arguments. The header
 * keeps only a guarded pointer to the menu, which deletes itself on closing.
 */
#include "creation/instant/ui/creation_topic_header.h"

#include "kit/app_text.h"
#include "kit/buttons.h"

#include <QHBoxLayout>
#include <QMenu>

namespace ltt::creation {

namespace {
using HeaderMetrics = CreationTopicHeaderMetrics;
}

CreationTopicHeader::CreationTopicHeader(QString topic, std::function<void()> onEdit, QWidget* parent)
    : QWidget(parent), m_onEdit(std::move(onEdit))
{
    AppText::Options look;
    look.fontSize = HeaderMetrics::kFontSize;
    look.fontWeight = 600;
    look.maxLines = HeaderMetrics::kMaxLines;
    look.overflow = TextOverflow::clip;
    m_text = new AppText(std::move(topic), look, this);
    m_text->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    AppIconButton::Options button;
    // The glyph is drawn at 32 - 8 = 24 inside the 32 button.
    button.iconSize = HeaderMetrics::kMenuIconSize - 8;
    m_button = new AppIconButton(HeaderMetrics::kMenuIconSize, QStringLiteral("assets/icons/creation/topic_menu.svg"),
                                 [this] { openMenu(); }, button, this);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(8);
    row->addWidget(m_text, 0, Qt::AlignVCenter);
    row->addWidget(m_button, 0, Qt::AlignVCenter);
    row->addStretch(1);
}

QMenu* CreationTopicHeader::menu() const
{
    return m_menu;
}

void CreationTopicHeader::openMenu()
{
    // Deletion on close is deferred, so the old menu may still exist here; the pointer is simply
    // moved on to the new one.
    if (m_menu)
        m_menu->close();
    m_menu = new QMenu(this);
    m_menu->setAttribute(Qt::WA_DeleteOnClose);
    m_menu->setStyleSheet(
        QStringLiteral("QMenu::item { min-height: %1px; padding: 0 16px; }").arg(HeaderMetrics::kMenuEntryHeight - 8));
    QAction* edit = m_menu->addAction(kEditLabel);
    edit->setData(QStringLiteral("edit"));
    connect(edit, &QAction::triggered, this, [this] {
        if (m_onEdit)
            m_onEdit();
    });
    // popup returns at once, unlike exec, so the menu has to outlive this call. It opens at the
    // button's lower left corner.
    m_menu->popup(m_button->mapToGlobal(QPoint(0, m_button->height())));
}

} // namespace ltt::creation

#include "moc_creation_topic_header.cpp"
