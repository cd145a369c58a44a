#pragma once

// One side of the compare view: a header naming the file above its line list.

#include "tools/diff/diff_alignment.h"

#include <QWidget>

namespace ltt {
class AppText;
class SvgIcon;
}

namespace ltt::diff {

class DiffLinesEdit;

class DiffPane : public QWidget {
    Q_OBJECT
public:
    explicit DiffPane(const QString& fileName, QWidget* parent = nullptr);

    void setLines(const DiffLines& lines, bool dark);

    [[nodiscard]] DiffLinesEdit* lines() const { return m_lines; }
    [[nodiscard]] AppText* nameLabel() const { return m_name; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void applyTheme();

    QWidget* m_header;
    SvgIcon* m_icon;
    AppText* m_name;
    AppText* m_caption;
    AppText* m_pill;
    DiffLinesEdit* m_lines;
};

} // namespace ltt::diff
