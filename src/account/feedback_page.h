#pragma once

// The page of "/feedback": a header with the button that opens the new-feedback form, and the
// table of the user's feedback (or an empty state). The list loads when the page starts, and
// again after a feedback was sent or deleted.

#include "account/feedback_service.h"

#include <QWidget>

#include <memory>
#include <vector>

class QScrollArea;
class QStackedWidget;
class QVBoxLayout;

namespace ltt {
class AppButton;
}

namespace ltt::account {

class FeedbackCubit;

// One column of the table.
struct FeedbackColumn {
    QString title;                 // translated
    int flex = 1;
    Qt::Alignment alignment;
    double paddingLeft = 0;
};

class FeedbackPage : public QWidget {
    Q_OBJECT
public:
    static constexpr const char* kEmptyStateImage = "assets/images/empty_states/empty-states-4.svg";
    static inline const QString kEmptyStateText = QStringLiteral("👂你的意见对我们很重要！");

    explicit FeedbackPage(std::shared_ptr<FeedbackCubit> cubit, FeedbackService service = {}, QWidget* parent = nullptr);

    const std::vector<FeedbackColumn>& columns() const { return m_columns; }
    const std::vector<FeedbackRow>& rows() const { return m_rows; }
    std::shared_ptr<FeedbackCubit> cubit() const { return m_cubit; }
    bool showsEmptyState() const;
    // How many list loads have ended, either way.
    int loadsFinished() const { return m_loadsFinished; }
    QWidget* rowWidget(int index) const;
    AppButton* newButton() const { return m_newButton; }

    // GET the list and replace the rows; a failure keeps them (a debug line).
    QCoro::Task<void> loadList();
    // Opens the new-feedback form in a dialog.
    QWidget* openForm();
    // The row's delete button: asks, then deletes and loads the list again.
    void askToDelete(const FeedbackRow& row);

Q_SIGNALS:
    void listLoaded();

protected:
    void paintEvent(QPaintEvent*) override;

private:
    QCoro::Task<void> deleteRow(QString id);
    void showRows();

    std::shared_ptr<FeedbackCubit> m_cubit;
    FeedbackService m_service;
    std::vector<FeedbackColumn> m_columns;
    std::vector<FeedbackRow> m_rows;
    int m_loadsFinished = 0;
    AppButton* m_newButton;
    QStackedWidget* m_body;
    QScrollArea* m_scroll;
    QWidget* m_list;
    QVBoxLayout* m_listLayout;
    std::vector<QWidget*> m_rowWidgets;
};

} // namespace ltt::account
