#pragma once

// The title of the view being published, in one frameless line of at most 30 characters with
// its count; leaving the field renames the view (local row, back end, list).

#include "workspace/view_entity.h"
#include "workspace/view_title_committer.h"

#include <QWidget>

#include <memory>

class QLineEdit;

namespace ltt {
class AppText;
class InputLengthLimit;
}

namespace ltt::workspace {
class DocumentService;
class ViewListBloc;
}

namespace ltt::publish {

class WorkTitleField : public QWidget {
    Q_OBJECT
public:
    struct Options {
        QString hintKey = QStringLiteral("creation.titleHintText");
        double fontSize = 24;
        int maxLength = 30;
        // The content area refuses a blank title; the publish page lets the user clear it.
        workspace::ViewTitleCommitter::BlankTitle blank = workspace::ViewTitleCommitter::BlankTitle::refused;
    };

    WorkTitleField(workspace::ViewEntity view, std::shared_ptr<workspace::ViewListBloc> views,
                   std::shared_ptr<workspace::DocumentService> documents, Options options, QWidget* parent = nullptr);
    // A text typed and never left (the window closed, the page went) is committed as leaving would.
    ~WorkTitleField() override;

    void setView(const workspace::ViewEntity& view);
    QLineEdit* input() const { return m_input; }
    int count() const { return m_count; }
    QString countText() const;
    workspace::ViewTitleCommitter* committer() const { return m_committer; }

Q_SIGNALS:
    // Enter in the field: the writer goes on to the text below the title.
    void submitted();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    Options m_options;
    workspace::ViewEntity m_view;
    QLineEdit* m_input = nullptr;
    InputLengthLimit* m_limit = nullptr; // on m_input
    AppText* m_counter = nullptr;
    workspace::ViewTitleCommitter* m_committer = nullptr;
    int m_count = 0;
};

} // namespace ltt::publish
