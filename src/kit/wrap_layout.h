#pragma once

// A layout that places its items in rows, left to right, and starts a new row when the next
// item would not fit the width; its height follows the width it is given.

#include <QLayout>
#include <QList>

namespace ltt {

class WrapLayout : public QLayout {
public:
    WrapLayout(int horizontalGap, int verticalGap, QWidget* parent = nullptr);
    ~WrapLayout() override;

    void addItem(QLayoutItem* item) override;
    int count() const override;
    QLayoutItem* itemAt(int index) const override;
    QLayoutItem* takeAt(int index) override;
    Qt::Orientations expandingDirections() const override;
    bool hasHeightForWidth() const override;
    int heightForWidth(int width) const override;
    QSize minimumSize() const override;
    QSize sizeHint() const override;
    void setGeometry(const QRect& rect) override;

private:
    int arrange(const QRect& rect, bool apply) const;

    QList<QLayoutItem*> m_items;
    int m_horizontalGap;
    int m_verticalGap;
};

} // namespace ltt
