#include "settings/settings_page_scroll.h"

#include "kit/scroll_frame.h"

namespace ltt::settings {

SettingsPageScroll::SettingsPageScroll(QWidget* content, QWidget* parent) : QScrollArea(parent)
{
    applyListScrollBehaviour(this);
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setWidgetResizable(true);
    viewport()->setAutoFillBackground(false);
    setAutoFillBackground(false);
    // Room on the right so that the rows' last controls keep off the dialog's edge.
    content->setContentsMargins(0, 2, 8, 8);
    setWidget(content);
    // After setWidget, which fills the content with the window colour: pages lie on the dialog.
    content->setAutoFillBackground(false);
}

} // namespace ltt::settings

#include "moc_settings_page_scroll.cpp"
