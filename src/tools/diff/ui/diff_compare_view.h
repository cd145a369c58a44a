#pragma once

// The side-by-side view of an aligned diff: the left and the right file in two equal panes, each
// a numbered list of its lines with the changed characters coloured, scrolling together. The
// comparison page makes one for each result it shows; the result is computed before, off the UI
// thread, and handed over whole; the panes fill their lines off the UI thread too.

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

    // Whether a pane's lines are still being filled in off the UI thread; the panes show their
    // previous lines (none at first) until then.
    [[nodiscard]] bool isBuilding() const;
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
