#pragma once

// "创作成果总览": what a task's studio produced, in a sentence, four metric cards and the type
// distribution, with "查看最新稿件" when a draft exists and "版本对比" with two or more.

#include "studio/knowledge/ui/knowledge_style.h"

#include <QWidget>

#include <functional>
#include <vector>

class QBoxLayout;

namespace ltt::studio {

class KnowledgeOverviewPanel : public QWidget {
public:
    KnowledgeOverviewPanel(const std::vector<KnowledgeArtifact>& artifacts, const KnowledgePalette& palette,
                           std::function<void()> onViewLatest, std::function<void()> onCompare, QWidget* parent = nullptr);

    // Header beside the metrics from 1280 px on, stacked below.
    bool isSideBySide() const;

protected:
    void resizeEvent(QResizeEvent*) override;
    void paintEvent(QPaintEvent*) override;

private:
    KnowledgePalette m_palette;
    QBoxLayout* m_layout;
};

// The colour of a distribution row by its label (the accent blue for labels outside the table).
QColor distributionColour(const QString& label, const KnowledgePalette& palette);

} // namespace ltt::studio
