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

// The run's progress: the title, the progress panel and the bar to the history. It only shows
// the run: the run itself takes its view out of the workspace list (and back, when it went out
// nowhere), whether or not this view is still there.
class PublishResultView : public QWidget {
    Q_OBJECT
public:
    explicit PublishResultView(std::shared_ptr<PublishIIBloc> bloc, QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent*) override;

private:
    std::shared_ptr<PublishIIBloc> m_bloc;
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
