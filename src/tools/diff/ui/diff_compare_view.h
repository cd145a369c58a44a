#pragma once

// The side-by-side view of an aligned diff: the left and the right file in two equal panes, each
// a numbered list of its lines with the changed characters coloured, scrolling together. The
// comparison page makes one for each result it shows; the result is computed before, off the UI
// thread, and handed over whole.

#include "tools/diff/diff_alignment.h"

#include <QWidget>

namespace ltt::diff {

class DiffPane;
class DiffScrollLink;

class DiffCompareView : public QWidget {
    Q_OBJECT
public:
    DiffCompareView(const DiffResult& result, const QString& leftFileName, const QString& rightFileName,
                    QWidget* parent = nullptr);
    // Unlinks the panes before they go.
    ~DiffCompareView() override;

    [[nodiscard]] DiffPane* leftPane() const { return m_left; }
    [[nodiscard]] DiffPane* rightPane() const { return m_right; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void rebuildWhenPaletteFlips();

    DiffResult m_result;
    DiffPane* m_left;
    DiffPane* m_right;
    DiffScrollLink* m_link = nullptr;
    bool m_dark;
};

} // namespace ltt::diff
