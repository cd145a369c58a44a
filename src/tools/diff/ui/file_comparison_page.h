#pragma once

// The page of "/diff_comparison": the file list panel at the left and, at the right, the diff of
// the two chosen files side by side, both files rendered, or a state view. It reads nothing from
// disk: the caller hands over every text in the route's extras.

#include "kit/theme.h"
#include "shell/route_table.h"
#include "tools/diff/diff_file_info.h"

#include <QMetaType>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <stop_token>

namespace ltt::diff {

class FileComparisonController;
struct DiffResult;
class FileListPanel;
class ViewToggleButton;

class FileComparisonPage : public QWidget {
    Q_OBJECT
public:
    // The controller compares with `diff`, computeFileDiff unless given.
    explicit FileComparisonPage(const DiffComparisonArgs& args, QWidget* parent = nullptr);
    FileComparisonPage(const DiffComparisonArgs& args, std::function<DiffResult(const QString&, const QString&, std::stop_token)> diff,
                       QWidget* parent = nullptr);
    ~FileComparisonPage() override;

    [[nodiscard]] FileComparisonController* controller() const { return m_controller; }
    [[nodiscard]] FileListPanel* panel() const { return m_panel; }
    // The view that fills the comparison area now.
    [[nodiscard]] QWidget* currentView() const { return m_view; }
    // None while the header shows no toggle.
    [[nodiscard]] QWidget* viewToggle() const;
    [[nodiscard]] QString viewToggleText() const;
    [[nodiscard]] QWidget* backButton() const { return m_back; }
    [[nodiscard]] QString title() const { return m_args.title; }
    [[nodiscard]] bool isDark() const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void rebuild();
    void handleComparisonKey(const class QKeyEvent* event);

    DiffComparisonArgs m_args;
    QList<DiffFileInfo> m_files;
    std::optional<bool> m_fixedDark; // from the theme extra; none: the application's theme
    bool m_shownDark = false;
    FileComparisonController* m_controller;
    QWidget* m_back = nullptr;
    class QLabel* m_title = nullptr;
    ViewToggleButton* m_toggle = nullptr;
    FileListPanel* m_panel = nullptr;
    QWidget* m_viewHost = nullptr;
    QPointer<QWidget> m_view;
    QString m_viewKey;
};

} // namespace ltt::diff

// The "theme" extra of the page.
Q_DECLARE_METATYPE(ltt::ApplicationTheme)
