#pragma once

// Up to three options found by typing, kept as chips. The search waits for a 100 ms pause in
// typing; after every change the owner receives the whole selection as one JSON object text
// (key to option) that it stores unchanged and hands back at the next creation.

#include <qcoro/qcorotask.h>

#include <QWidget>

#include <functional>
#include <optional>
#include <utility>
#include <vector>

class QCompleter;
class QHBoxLayout;
class QLineEdit;
class QStringListModel;
class QTimer;

namespace ltt {
class AppText;
class KitTextField;
}

namespace ltt::publish {

// Key to option text, in the answer's order.
using MultiSelectOptions = std::vector<std::pair<QString, QString>>;
// none: the search failed.
using MultiSelectSearch = std::function<QCoro::Task<std::optional<MultiSelectOptions>>(QString query)>;

struct MultiSelectFieldSettings {
    QString label;
    QString initialSelection; // JSON object text, or empty
    MultiSelectSearch search;
    std::function<void(const QString& key, const QString& option, const QString& selectionJson)> onSelected;
    std::function<void(const QString& key, const QString& option, const QString& selectionJson)> onRemoved;
    // 1: the option was not added (limit reached, or not in the last answer); 2: the search failed.
    std::function<void(int code)> onError;
};

// Also the GeneralTopicInput and the ZhihuTopicPicker: the Zhihu panel's topics are its one use.
class MultiSelectField : public QWidget {
    Q_OBJECT
public:
    explicit MultiSelectField(MultiSelectFieldSettings settings, QWidget* parent = nullptr);
    ~MultiSelectField() override;

    QLineEdit* edit() const { return m_edit; }
    QCompleter* completer() const { return m_completer; }
    const MultiSelectOptions& selection() const { return m_selection; }
    QString selectionJson() const;
    QStringList offeredOptions() const;
    bool searchPending() const;
    int chipCount() const { return int(m_chips.size()); }
    QWidget* chipDeleteButton(int index) const;

    void addSelectedOption(const QString& option);
    void removeSelectedOption(const QString& key);
    // Why the last validation refused the selection: the box in red and the text under it; an
    // empty text takes both away.
    void setErrorText(const QString& text);
    QString errorText() const;
    KitTextField* input() const { return m_field; }

Q_SIGNALS:
    // A search answer was offered (or its failure reported).
    void optionsOffered();

private:
    void restoreMultiSelection();
    void searchMultiSelectOptions(const QString& text);
    QCoro::Task<> runSearch(QString text, int request);
    void rebuildChips();

    MultiSelectFieldSettings m_settings;
    MultiSelectOptions m_lastOptions;
    MultiSelectOptions m_selection;
    KitTextField* m_field;
    QLineEdit* m_edit;
    AppText* m_error;
    QCompleter* m_completer;
    QStringListModel* m_model;
    QTimer* m_timer;
    QString m_pendingText;
    int m_request = 0;
    QHBoxLayout* m_chipRow;
    std::vector<QWidget*> m_chips;
    std::vector<QWidget*> m_chipDeletes;
};

} // namespace ltt::publish
