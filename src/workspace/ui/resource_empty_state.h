#pragma once

// What the resource area shows for a category without resources: an icon in a 120 px circle,
// the title ("暂无文件", "暂无文档", "暂无图片") and how to add the first one.

#include <QWidget>

namespace ltt {
class AppText;
class SvgIcon;
} // namespace ltt

namespace ltt::workspace {

class ResourceEmptyState : public QWidget {
    Q_OBJECT
public:
    explicit ResourceEmptyState(QWidget* parent = nullptr);

    void setCategory(const QString& category);
    QString title() const;
    QString subtitle() const;

    static QString titleFor(const QString& category);
    static QString subtitleFor(const QString& category);

protected:
    void paintEvent(QPaintEvent*) override;

private:
    void applyTheme();

    QWidget* m_circle;
    SvgIcon* m_icon;
    AppText* m_title;
    AppText* m_subtitle;
};

} // namespace ltt::workspace
