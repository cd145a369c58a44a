#include "shell/settings/settings_page_scroll.h"

#include "shell/kit/scroll_frame.h"

namespace ltt::settings {

SettingsPageScroll::SettingsPageScroll(QWidget* content, QWidget* parent) : QScrollArea(parent)
{
    applyListScrollBehaviour(this);
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setWidgetResizable(true);
    viewport()->setAutoFillBackground(false);
    setAutoFillBackground(false);
    setWidget(content);
    // After setWidget, which fills the content with the window colour: pages lie on the dialog.
    content->setAutoFillBackground(false);
}

} // namespace ltt::settings

#include "moc_settings_page_scroll.cpp"
