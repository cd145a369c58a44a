#pragma once

// The source of the picture or video on show in a preview dialog: a dark pill with the host of
// its page in white, a little lighter while the pointer is over it; a tap opens the page.

#include "kit/pressable_widget.h"

#include <QString>

class QVariantAnimation;

namespace ltt::creation {

struct SourceSiteChipMetrics {
    static constexpr double kRadius = 24;
    static constexpr int kGap = 8;
    static constexpr int kFontSize = 14;
    static constexpr int kHeight = 36;
    static constexpr int kAnimationMs = 200;
};

class SourceSiteChip : public PressableWidget {
    Q_OBJECT
public:
    explicit SourceSiteChip(QString url, QWidget* parent = nullptr);

    void setUrl(const QString& url);
    const QString& url() const { return m_url; }
    QString label() const;
    QColor fill() const;
    QSize sizeHint() const override;

protected:
    void onTap() override;
    void hoverChanged() override;
    void paintEvent(QPaintEvent*) override;

private:
    QString m_url;
    QVariantAnimation* m_hover;
    double m_hoverAmount = 0;
};

} // namespace ltt::creation
