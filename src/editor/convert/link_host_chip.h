#pragma once

// The short host name of a web source beside its title, and the one way the application opens
// an address that came from a server or a document in the system browser.

#include <QString>
#include <QWidget>

namespace ltt::convert {

struct LinkHostChipMetrics {
    static constexpr int kMaxHostLength = 10;
    static constexpr int kPaddingX = 6;
    static constexpr int kPaddingY = 2;
    static constexpr double kRadius = 4;
    static constexpr double kBorderWidth = 0.5;
    static constexpr double kFontSize = 11;
    static constexpr double kFillOpacity = 0.08;
};

// The host of the address without "www.", cut to 10 characters + "..."; "" when the text is no
// address or names no host (a relative path).
[[nodiscard]] QString linkHostLabel(const QString& address);

// The host in grey on a faint grey rounded box with a thin grey border; its size is that of the
// text and follows the theme.
class LinkHostChip : public QWidget {
public:
    explicit LinkHostChip(const QString& label, QWidget* parent = nullptr);

    [[nodiscard]] const QString& label() const { return m_label; }
    [[nodiscard]] QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString m_label;
};

// The chip of `address`, or an empty widget of 0 × 0 that takes no room in a layout.
[[nodiscard]] QWidget* linkHostChip(const QString& address, QWidget* parent = nullptr);

// Opens an http or https address in the default browser (through settings::openUrl, which tests
// replace). Any other scheme or a text that is no address is logged and ignored; a failure of
// the desktop is ignored too: the caller shows nothing either way.
void openLinkInBrowser(const QString& address);

} // namespace ltt::convert
