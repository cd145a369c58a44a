#pragma once

// The small pieces of the publish page: the publish button and its bar, the result view of a
// run, the button that leads to the accounts page and the placeholder of an empty content area.

#include <QPointer>
#include <QWidget>

#include <memory>
#include <optional>

namespace ltt {
class AppButton;
}

namespace ltt::workspace {
class ViewListBloc;
struct ViewEntity;
}

namespace ltt::publish {

class PublishIIBloc;

// "creation.goPublish": creates the publish job and starts the run; loading while its request
// is under way. Each failed validation shows one error toast for 4 s and is then acknowledged.
class PublishButton : public QWidget {
    Q_OBJECT
public:
    explicit PublishButton(std::shared_ptr<PublishIIBloc> bloc, QWidget* parent = nullptr);
    AppButton* button() const { return m_button; }

Q_SIGNALS:
    void validationFailureShown();

private:
    void press();
    void onState();

    std::shared_ptr<PublishIIBloc> m_bloc;
    AppButton* m_button = nullptr;
};

// A bar with a thin top border and the publish button centred.
class PublishBar : public QWidget {
    Q_OBJECT
public:
    explicit PublishBar(std::shared_ptr<PublishIIBloc> bloc, QWidget* parent = nullptr);
    PublishButton* publishButton() const { return m_button; }

protected:
    void paintEvent(QPaintEvent*) override;

private:
    PublishButton* m_button;
};

// The run's progress: the title, the progress panel and the bar to the history. The first time
// it is shown for a view it takes that view out of the workspace list.
class PublishResultView : public QWidget {
    Q_OBJECT
public:
    PublishResultView(std::shared_ptr<PublishIIBloc> bloc, std::shared_ptr<workspace::ViewListBloc> views,
                      QWidget* parent = nullptr);
    // The id of the view last taken out of the list, for the whole process.
    static std::optional<QString>& lastClearedViewId();

protected:
    void paintEvent(QPaintEvent*) override;

private:
    void clearOnce();

    std::shared_ptr<PublishIIBloc> m_bloc;
    std::shared_ptr<workspace::ViewListBloc> m_views;
};

// "emptyStates.goBindAccount", opening "/platform".
class GoBindAccountButton : public QWidget {
    Q_OBJECT
public:
    explicit GoBindAccountButton(QWidget* parent = nullptr);
};

// "creation.noChooseView", one line near the top.
class NoViewPlaceholder : public QWidget {
    Q_OBJECT
public:
    explicit NoViewPlaceholder(QWidget* parent = nullptr);
};

} // namespace ltt::publish
