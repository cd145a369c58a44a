#pragma once

// The picture of an AI card or category. A card's `icon` comes from the back end, so it is only
// ever looked up among the pictures compiled into the application (an asset path such as
// "assets/icons/40x/ai_generate_text.svg"); any other text, a path on this computer included,
// counts as no file. Otherwise the picture behind `remoteIcon` (web addresses only) through the
// market's image cache.

#include <QImage>
#include <QString>
#include <QWidget>

#include <optional>

namespace ltt::workspace {
class ImageCacheManager;
}

namespace ltt::market {

// The compiled-in resource of `icon`, or none.
[[nodiscard]] std::optional<QString> agentIconResource(const QString& icon);

class AgentIconView : public QWidget {
    Q_OBJECT
public:
    enum class Phase { local, loading, loaded, failed };

    AgentIconView(QString resource, QString remoteUrl, QSize size, double cornerRadius, QWidget* parent = nullptr);

    Phase phase() const { return m_phase; }
    const QImage& image() const { return m_image; }
    double cornerRadius() const { return m_radius; }

protected:
    void paintEvent(QPaintEvent*) override;

private:
    void load();

    QString m_remoteUrl;
    double m_radius;
    QImage m_image;
    Phase m_phase;
    QWidget* m_spinner = nullptr;
};

// The icon of a card or a category, `size` large and clipped to `cornerRadius`; an empty,
// unsized box when there is neither a compiled-in picture nor an address.
[[nodiscard]] QWidget* buildAgentIcon(const QString& icon, const QString& remoteIcon, QSize size,
                                      double cornerRadius = 24, QWidget* parent = nullptr);

} // namespace ltt::market
