#pragma once

// A labelled drop-down box whose floating list shows what the owner's search answers for the
// typed text; a click on a row picks that option. Every edit searches at once, without
// debounce; whichever answer arrives last decides the rows.

#include "publish/model/dropdown_item_model.h"

#include <qcoro/qcorotask.h>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <optional>

class QLineEdit;

namespace ltt {
class DropdownField;
}

namespace ltt::publish {

class FloatingOptionList;

using DropdownSearch = std::function<QCoro::Task<DropdownLookup>(QString query)>;
using DropdownPicked = std::function<void(const Json& data, const DropdownItems& selection)>;

struct SearchableOptionListSettings {
    DropdownItems initialSelection; // only the first is shown
    std::optional<QString> label;   // none: no caption row
    QString hint;
    int labelWidth = 100;
    int width = 300;
    int listHeight = 200;
    std::function<void()> onClear;
    DropdownPicked onSelected;
    DropdownSearch search;
};

class SearchableOptionList : public QWidget {
    Q_OBJECT
public:
    explicit SearchableOptionList(SearchableOptionListSettings settings, QWidget* parent = nullptr);
    ~SearchableOptionList() override;

    DropdownField* box() const { return m_box; }
    QLineEdit* edit() const;
    QWidget* captionWidget() const { return m_caption; }
    QString hint() const { return m_settings.hint; }
    FloatingOptionList* floatingList() const { return m_list; }
    const DropdownItems& results() const { return m_results; }
    const DropdownItems& selection() const { return m_selection; }
    bool isLoading() const { return m_loading; }

    void pickOption(const DropdownItemModel& option);
    void clearSelection();

Q_SIGNALS:
    // After each search has ended and its answer is shown (tests and owners that wait).
    void searchFinished();

private:
    QCoro::Task<> runDropdownSearch(QString query);
    void openList();
    void refreshList();
    void removeList();
    void syncClearButton();

    SearchableOptionListSettings m_settings;
    QWidget* m_caption = nullptr;
    DropdownField* m_box;
    QPointer<FloatingOptionList> m_list;
    DropdownItems m_results;
    DropdownItems m_selection;
    bool m_loading = false;
};

} // namespace ltt::publish
