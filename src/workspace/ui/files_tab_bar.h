#pragma once

// The three category tabs of the files page ("全部", "文档", "图片") with an indicator under the
// current one that slides to a new tab over 300 ms.

#include <QString>
#include <QStringList>
#include <QWidget>

#include <functional>
#include <vector>

class QVariantAnimation;

namespace ltt::workspace {

class FilesTabBar : public QWidget {
    Q_OBJECT
public:
    explicit FilesTabBar(QWidget* parent = nullptr);

    int currentIndex() const { return m_index; }
    // Moves to `index`; `animated` slides the indicator. Emits indexChanging when it changes.
    void setCurrentIndex(int index, bool animated = true);
    QRect tabRect(int index) const;
    int count() const { return int(m_labels.size()); }
    QString label(int index) const { return m_labels.value(index); }

    // "all", "document", "image" by index; other categories show tab 0.
    static QString categoryOf(int index);
    static int indexOf(const QString& category);

    QSize sizeHint() const override;

Q_SIGNALS:
    // The index starts to change (a tap, or a move asked for by the page).
    void indexChanging(int index);

protected:
    void paintEvent(QPaintEvent*) override;
    void mousePressEvent(QMouseEvent*) override;
    void mouseMoveEvent(QMouseEvent*) override;
    void leaveEvent(QEvent*) override;

private:
    int tabAt(const QPoint& point) const;
    QRectF indicatorRect() const;

    QStringList m_labels;
    int m_index = 0;
    int m_hovered = -1;
    double m_indicator = 0; // the index the indicator stands at, between tabs while it slides
    QVariantAnimation* m_animation;
};

} // namespace ltt::workspace
