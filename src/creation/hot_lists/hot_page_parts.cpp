/*
 * Finds the hot-list store for a widget, queues favourites on it and builds the small widgets and
 * button options the screens share. A favourite travels as an event: favouriteHotItem returns
 * before the request is answered, and the store announces the result through its notice signal.
 * Only when there is no open store does the failure toast come from here.
 */
#include "creation/hot_lists/hot_page_parts.h"

#include "creation/hot_lists/index_bloc.h"
#include "kit/app_text.h"
#include "kit/buttons.h"
#include "kit/kit_widget.h"
#include "kit/svg_icon.h"
#include "kit/theme.h"
#include "kit/toasts.h"
#include "shell/provided_holders.h"

#include <QPainter>
#include <QVBoxLayout>

namespace ltt::hotlists {

std::shared_ptr<IndexBloc> indexBlocOf(const QWidget* context)
{
    return context ? findHolder<IndexBloc>(context) : nullptr;
}

void favouriteHotItem(const QWidget* context, const HotItem& item, const QString& source)
{
    const std::shared_ptr<IndexBloc> bloc = indexBlocOf(context);
    // A closed store counts as none: its addCollection ends without a notice once the store is
    // closed, so the user would otherwise hear nothing.
    if (!bloc || bloc->isClosed()) {
        showErrorToast(context, QStringLiteral("收藏失败"));
        return;
    }
    // Filled by position. The first five fields are all strings, so a changed order in
    // AddCollection would still compile and send, say, the cover as the url. `source` becomes the
    // platform; item.source is not consulted.
    bloc->add(index_event::AddCollection {source, item.id, item.title, item.cover, item.url, item.hotValue});
}

AppIconButtonOptions backButtonOptions()
{
    AppIconButtonOptions options;
    options.iconSize = 20;
    options.tooltip = QStringLiteral("返回");
    return options;
}

AppIconButtonOptions pagerArrowOptions()
{
    AppIconButtonOptions options;
    options.iconSize = 18;
    return options;
}

QWidget* makeCenteredProgress(QWidget* parent)
{
    auto* box = new QWidget(parent);
    box->setObjectName(QStringLiteral("hotProgress"));
    auto* layout = new QVBoxLayout(box);
    layout->addWidget(new Spinner(32, 3, std::nullopt, box), 0, Qt::AlignCenter);
    return box;
}

QWidget* makeCenteredMessage(const QString& text, QWidget* parent)
{
    auto* box = new QWidget(parent);
    box->setObjectName(QStringLiteral("hotMessage"));
    auto* layout = new QVBoxLayout(box);
    AppText::Options options;
    options.fontSize = 14;
    options.textAlign = Qt::AlignCenter;
    auto* label = new AppText(text, options, box);
    label->setObjectName(QStringLiteral("hotMessageText"));
    layout->addWidget(label, 0, Qt::AlignCenter);
    // The colour depends on the theme, so it is set once here and again by the theme callback
    // rather than fixed in the options.
    const auto applyTheme = [label] { label->setColor(appColors().secondaryText); };
    applyTheme();
    onThemeChanged(label, applyTheme);
    return box;
}

AppButton* makeFavouriteButton(std::function<void()> onTap, std::optional<QColor> iconColor, QWidget* parent)
{
    AppButton::Options options;
    options.text = QStringLiteral("收藏");
    options.icon = new SvgIcon(QStringLiteral("assets/icons/24x/favorite.svg"), 18, iconColor, IconBlendMode::srcIn);
    auto* button = new AppButton(ButtonSize::small, ButtonType::outline, options, parent);
    button->setObjectName(QStringLiteral("favouriteButton"));
    button->setOnTap(std::move(onTap));
    return button;
}

QColor rankColor(int rank)
{
    switch (rank) {
    // QColor built from a QRgb ignores the alpha bits and is opaque, which is why the palette
    // values can leave them at zero. Ranks below 1 take the default grey too.
    case 1: return QColor(HotPalette::kRed);
    case 2: return QColor(HotPalette::kOrange);
    case 3: return QColor(HotPalette::kYellow);
    default: return QColor(HotPalette::kGrey);
    }
}

// The rank has no setter, so the badge needs no repaint logic; another rank takes another badge.
RankBadge::RankBadge(int rank, int diameter, QWidget* parent) : QWidget(parent), m_rank(rank)
{
    setFixedSize(diameter, diameter);
}

void RankBadge::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // No pen for the disc, or it would get an outline. The white pen has to be set before the
    // text, which would not show without one.
    painter.setPen(Qt::NoPen);
    painter.setBrush(color());
    painter.drawEllipse(QRectF(rect()));
    painter.setPen(Qt::white);
    // Three digits need a smaller font to fit the disc: rank 99 is drawn at size 12, rank 100 at
    // size 9.
    painter.setFont(uiFont(m_rank >= 100 ? 9 : 12, 700));
    painter.drawText(rect(), Qt::AlignCenter, QString::number(m_rank));
}

} // namespace ltt::hotlists

#include "moc_hot_page_parts.cpp"
