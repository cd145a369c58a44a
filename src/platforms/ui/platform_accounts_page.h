#pragma once

// The page of "/platform": the platform tiles that bind a new account on the left, the table of
// bound accounts on the right (search, status filter, one-key check, pager, re-login, delete).

#include "platforms/platform_bloc.h"

#include <QColor>
#include <QList>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <optional>

class QVBoxLayout;
class QStackedLayout;

namespace ltt {
class AppButton;
class AppText;
class AppPager;
class AppSelect;
class SearchBox;
} // namespace ltt

namespace ltt::platforms {

struct PlatformTile;

struct PlatformAccountsMetrics {
    static constexpr int kTilesPanelWidth = 200;
    static constexpr int kGraphicTilesHeight = 300;
    static constexpr int kVideoTilesHeight = 120;
    static constexpr int kTileColumns = 2;
    static constexpr int kPagerButtons = 5;
    static constexpr int kRowHeight = 64;
    static constexpr int kAvatarSize = 40;
    static constexpr int kAvatarLogoSize = 16;
    static constexpr int kStatusDotSize = 8;
    static constexpr int kPadding = 16;
    static constexpr int kSearchWidth = 220;
    static constexpr int kSelectWidth = 140;
    static constexpr int kRetryWidth = 120;
    // The status dots keep their meaning in both themes.
    static constexpr QColor kValidDot = QColor(0x4C, 0xAF, 0x50);
    static constexpr QColor kInvalidDot = QColor(0xF4, 0x43, 0x36);
};

// The platform keys of a media kind in tile order ("graphic", "video", "capable", "only_manager";
// any other kind has none).
QStringList platformKeysForKind(const QString& kind);
QList<PlatformTile> platformTilesForKind(const QWidget* context, const QString& kind);

class PlatformBindTile;

// The platforms to bind: a tap on a tile opens an unseeded login whose success calls `onBound`.
class PlatformTilesPanel : public QWidget {
    Q_OBJECT
public:
    explicit PlatformTilesPanel(std::function<void()> onBound, QWidget* parent = nullptr);
    QList<PlatformBindTile*> tiles() const;
};

class PlatformAccountRowView;

class PlatformAccountsTable : public QWidget {
    Q_OBJECT
public:
    explicit PlatformAccountsTable(PlatformBloc* bloc, QWidget* parent = nullptr);

    // Page 1 with the search text and the status filter.
    void searchAccounts();
    // The current page again with the filters (after a change of the accounts).
    platform_event::Pagination currentQuery() const;
    void reloadCurrentPage();

    int currentPage() const { return m_currentPage; }
    int totalPages() const { return m_totalPages; }
    const std::optional<QString>& statusFilter() const { return m_status; }
    SearchBox* searchField() const { return m_search; }
    AppSelect* statusSelect() const { return m_select; }
    AppButton* resetButton() const { return m_reset; }
    AppButton* checkButton() const { return m_check; }
    AppPager* pager() const { return m_pager; }
    QList<PlatformAccountRowView*> rows() const;
    bool showsEmptyState() const;
    bool showsSpinner() const;
    // No page could be loaded: the failure's text and "重试".
    bool showsLoadError() const;
    AppButton* retryButton() const { return m_retry; }
    QString loadErrorText() const;

private:
    void rebuild(const PlatformState& state);
    void choosePage(int page);
    void openLogin(const PlatformAccountRow& row);
    void deleteAccount(const PlatformAccountRow& row);

    QPointer<PlatformBloc> m_bloc;
    std::optional<QString> m_status = QString();
    int m_currentPage = 1;
    int m_totalPages = 1;
    bool m_checking = false;
    QStackedLayout* m_stack = nullptr;
    QWidget* m_spinnerBox = nullptr;
    QWidget* m_errorBox = nullptr;
    AppText* m_errorText = nullptr;
    AppButton* m_retry = nullptr;
    QWidget* m_emptyState = nullptr;
    QWidget* m_tableBox = nullptr;
    SearchBox* m_search = nullptr;
    AppSelect* m_select = nullptr;
    AppButton* m_reset = nullptr;
    AppButton* m_check = nullptr;
    QWidget* m_rowsBox = nullptr;
    QVBoxLayout* m_rowsLayout = nullptr;
    AppPager* m_pager = nullptr;
};

// One account: avatar with the platform's logo, name and id; the status; the actions.
class PlatformAccountRowView : public QWidget {
    Q_OBJECT
public:
    PlatformAccountRowView(PlatformAccountRow row, std::function<void()> onLogin, std::function<void()> onDelete,
                           QWidget* parent = nullptr);
    const PlatformAccountRow& row() const { return m_row; }
    AppButton* loginButton() const { return m_login; }
    AppButton* deleteButton() const { return m_delete; }

private:
    PlatformAccountRow m_row;
    AppButton* m_login;
    AppButton* m_delete;
};

class PlatformAccountsPage : public QWidget {
    Q_OBJECT
public:
    explicit PlatformAccountsPage(QWidget* parent = nullptr);
    // Tests hand in a holder of their own (the page takes it over).
    explicit PlatformAccountsPage(PlatformBloc* bloc, QWidget* parent = nullptr);

    PlatformBloc* bloc() const { return m_bloc; }
    PlatformTilesPanel* tilesPanel() const { return m_tiles; }
    PlatformAccountsTable* table() const { return m_table; }

protected:
    void paintEvent(QPaintEvent*) override;

private:
    PlatformBloc* m_bloc;
    PlatformTilesPanel* m_tiles;
    PlatformAccountsTable* m_table;
};

} // namespace ltt::platforms
