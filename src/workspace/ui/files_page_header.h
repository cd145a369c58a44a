#pragma once

// The header row of the files page: the category tabs, the add-file control, and the cloud
// usage view at the end, over a 1 px divider.

#include "kit/pressable_widget.h"

#include <QWidget>

#include <functional>

namespace ltt {
class SvgIcon;
class AppText;
} // namespace ltt

namespace ltt::workspace {

class CloudUsageView;
class FilesTabBar;

// An ink-well row: the add-file glyph and "添加文件" in the primary colour.
class AddFileButton : public PressableWidget {
    Q_OBJECT
public:
    explicit AddFileButton(std::function<void()> onTap, QWidget* parent = nullptr);
    void tap();

protected:
    void paintEvent(QPaintEvent*) override;
    void pressChanged() override { update(); }
    void onTap() override { tap(); }

private:
    void applyTheme();

    std::function<void()> m_onTap;
    SvgIcon* m_icon;
    AppText* m_label;
};

class FilesPageHeader : public QWidget {
    Q_OBJECT
public:
    FilesPageHeader(std::function<void()> onAddFile, QWidget* parent = nullptr);

    FilesTabBar* tabBar() const { return m_tabs; }
    AddFileButton* addFileButton() const { return m_add; }
    CloudUsageView* usageView() const { return m_usage; }

protected:
    void paintEvent(QPaintEvent*) override;

private:
    FilesTabBar* m_tabs;
    AddFileButton* m_add;
    CloudUsageView* m_usage;
};

} // namespace ltt::workspace
