#pragma once

// How much of the user's cloud space is used: "我的云空间: used / total", a bar, and the
// percentage and free space as the tooltip; a spinner until the user's record has arrived.

#include "models/user_profile.h"

#include <QWidget>

#include <memory>

namespace ltt {
class AppText;
class Spinner;
} // namespace ltt

namespace ltt::workspace {

class UsageBar : public QWidget {
    Q_OBJECT
public:
    explicit UsageBar(QWidget* parent = nullptr);
    // 0 to 1; more than 1 draws a full bar.
    void setFraction(double fraction);
    double fraction() const { return m_fraction; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent*) override;

private:
    double m_fraction = 0;
};

class CloudUsageView : public QWidget {
    Q_OBJECT
public:
    explicit CloudUsageView(QWidget* parent = nullptr);

    void setUser(std::shared_ptr<const UserProfile> user);
    QString labelText() const;
    QString tooltipText() const;
    bool showsSpinner() const;
    UsageBar* bar() const { return m_bar; }

private:
    std::shared_ptr<const UserProfile> m_user;
    Spinner* m_spinner;
    QWidget* m_row;
    AppText* m_label;
    UsageBar* m_bar;
};

} // namespace ltt::workspace
