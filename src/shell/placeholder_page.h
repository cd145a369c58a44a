#pragma once

// The page of a route whose feature has not handed in its page yet, and the page of a route that
// could not be built (a required extra was missing). It names the route, so a tester knows where
// the navigation went.

#include <QWidget>

class QLabel;

namespace ltt {

class AppText;
class SvgIcon;

class PlaceholderPage : public QWidget {
    Q_OBJECT
public:
    explicit PlaceholderPage(QString path, QWidget* parent = nullptr);
    // The page of a route that could not be built, with the reason.
    static PlaceholderPage* forError(const QString& path, const QString& reason, QWidget* parent = nullptr);

    QString path() const { return m_path; }
    bool isError() const { return m_error; }
    QString titleText() const;
    QString detailText() const;

protected:
    void paintEvent(QPaintEvent*) override;

private:
    void applyTheme();

    QString m_path;
    bool m_error = false;
    SvgIcon* m_icon;
    AppText* m_title;
    AppText* m_detail;
    AppText* m_pathLabel;
};

} // namespace ltt
