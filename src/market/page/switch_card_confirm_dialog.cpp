/*
 * Builds a fixed-width question panel and reports the answer through one callback. Cancelling only
 * closes the panel; continuing closes it first and then calls back with the "不再提示" state. That
 * state lives in m_dontAskAgain: the switch's own callback and a click on its row both go through
 * toggleDontAskAgain, which flips the flag and hands the new value to the switch.
 * showSwitchCardConfirmDialog creates the dialog and opens it as a modal panel.
 */
#include "market/page/switch_card_confirm_dialog.h"

#include "kit/app_text.h"
#include "kit/buttons.h"
#include "kit/modal_panel.h"
#include "kit/svg_icon.h"
#include "kit/theme.h"
#include "kit/toggle_switch.h"
#include "market/page/market_page_metrics.h"
#include "market/page/market_painting.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QTimer>
#include <QVBoxLayout>

namespace ltt::market {

const QString SwitchCardConfirmDialog::kTitle = QStringLiteral("内容正在生成中");
const QString SwitchCardConfirmDialog::kMessage =
    QStringLiteral("当前智能体正在生成内容，切换将会中断当前生成过程。系统会在后台继续获取生成结果，你可以稍后返回查看。");

SwitchCardConfirmDialog::SwitchCardConfirmDialog(std::function<void(bool)> onContinue, QWidget* parent)
    : QWidget(parent), m_onContinue(std::move(onContinue))
{
    setObjectName(QStringLiteral("switchCardConfirmDialog"));
    setFixedWidth(SwitchDialogMetrics::kWidth);
    auto* column = new QVBoxLayout(this);
    // The side margins add up to 48, the amount taken off the dialog's width when the message
    // height is worked out below, so the two have to change together.
    column->setContentsMargins(24, 22, 24, 18);
    column->setSpacing(14);
    auto* heading = new QHBoxLayout;
    heading->setSpacing(8);
    heading->addWidget(new SvgIcon(QStringLiteral("assets/icons/kit/toast_warning.svg"), 20, std::nullopt,
                                   IconBlendMode::none, this));
    AppText::Options titleStyle;
    titleStyle.fontSize = 16;
    titleStyle.fontWeight = 600;
    heading->addWidget(new AppText(kTitle, titleStyle, this), 1);
    column->addLayout(heading);
    auto* message = new QLabel(kMessage, this);
    message->setObjectName(QStringLiteral("switchCardMessage"));
    message->setWordWrap(true);
    message->setFont(uiFont(14));
    QPalette palette = message->palette();
    palette.setColor(QPalette::WindowText, appColors().text);
    message->setPalette(palette);
    // The dialog's width is fixed: the wrapped message takes the lines it needs there.
    message->setMinimumHeight(message->heightForWidth(SwitchDialogMetrics::kWidth - 48));
    column->addWidget(message);

    m_row = new QWidget(this);
    m_row->setObjectName(QStringLiteral("dontAskAgainRow"));
    m_row->setCursor(Qt::PointingHandCursor);
    // The filter makes the row itself a target for the toggle, not just the switch at its end.
    m_row->installEventFilter(this);
    auto* row = new QHBoxLayout(m_row);
    row->setContentsMargins(0, 4, 0, 4);
    AppText::Options rowStyle;
    rowStyle.fontSize = 14;
    row->addWidget(new AppText(QStringLiteral("不再提示"), rowStyle, m_row), 1);
    m_switch = new ToggleSwitch(false, [this](bool) { toggleDontAskAgain(); }, m_row);
    row->addWidget(m_switch);
    column->addWidget(m_row);

    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(8);
    buttons->addStretch(1);
    // Cancelling does not run m_onContinue, so a "不再提示" switched on beforehand is not passed on.
    m_cancel = new FlatTextButton(QStringLiteral("取消"), [this] { closeModalPanel(this); }, {}, this);
    m_cancel->setObjectName(QStringLiteral("switchCardCancel"));
    buttons->addWidget(m_cancel);
    m_continue = new AppButton(ButtonSize::medium, ButtonType::primary, QStringLiteral("继续"), {}, this);
    m_continue->setObjectName(QStringLiteral("switchCardContinue"));
    m_continue->setOnTap([this] {
        // The flag and the callback are copied to locals first, so that nothing after
        // closeModalPanel reads a member of the dialog, whatever closing does to it.
        const bool dontAsk = m_dontAskAgain;
        auto onContinue = m_onContinue;
        closeModalPanel(this);
        // Calling an empty std::function would throw, so without a callback the button just closes
        // the dialog.
        if (onContinue)
            onContinue(dontAsk);
    });
    buttons->addWidget(m_continue);
    column->addLayout(buttons);
}

void SwitchCardConfirmDialog::toggleDontAskAgain()
{
    m_dontAskAgain = !m_dontAskAgain;
    m_switch->setValue(m_dontAskAgain);
    update();
}

bool SwitchCardConfirmDialog::eventFilter(QObject* watched, QEvent* event)
{
    // Only a left-button release on the row toggles, and returning true ends its handling here;
    // other events go on to the base class.
    if (watched == m_row && event->type() == QEvent::MouseButtonRelease
        && static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
        toggleDontAskAgain();
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

void SwitchCardConfirmDialog::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const AppColors& colors = appColors();
    // The half-pixel inset on each side centres a one-pixel outline on the edge pixels: a dialog
    // 100 pixels wide is painted from 0.5 to 99.5.
    paintMarketPanel(painter, QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5),
                     {16, withAlpha(colors.card, 0.94), withAlpha(colors.border, 0.8)});
}

SwitchCardConfirmDialog* showSwitchCardConfirmDialog(const QWidget* context, std::function<void(bool)> onContinue)
{
    auto* dialog = new SwitchCardConfirmDialog(std::move(onContinue));
    openModalPanel(dialog, context);
    return dialog;
}

} // namespace ltt::market

#include "moc_switch_card_confirm_dialog.cpp"
