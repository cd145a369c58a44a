#pragma once

// The page of "/WorkspaceErrorScreen": the workspace of the signed-in user could not be opened.
// It shows the error and offers to load again, to reset the workspace (after a confirmation)
// or to sign out; each ends in a relaunch.

#include "models/api_result.h"
#include "models/user_profile.h"

#include <QWidget>

#include <qcorotask.h>

#include <functional>

namespace ltt {
class AppButton;
class AppText;
} // namespace ltt

namespace ltt::account {

class WorkspaceErrorScreen : public QWidget {
    Q_OBJECT
public:
    // Clears the user's local workspace data. Without one a reset only relaunches (a warning in
    // the log), and the screen's hint and prompt promise nothing more.
    using ResetAction = std::function<QCoro::Task<Status>(UserFolder)>;
    static void setResetAction(ResetAction action);

    WorkspaceErrorScreen(ApiError error, UserFolder userFolder, QWidget* parent = nullptr);

    const ApiError& error() const { return m_error; }
    const UserFolder& userFolder() const { return m_userFolder; }
    QString messageText() const;
    AppButton* resetButton() const { return m_reset; }
    AppButton* reloadButton() const { return m_reload; }
    QWidget* signOutButton() const { return m_signOut; }

    // What the reset button does: the confirmation ("workspace.resetWorkspacePrompt", or
    // "workspace.resetWorkspacePromptReloadOnly" without a reset action), then the reset and the
    // relaunch.
    void askToReset();

protected:
    void paintEvent(QPaintEvent*) override;

private:
    QCoro::Task<void> reset();

    ApiError m_error;
    UserFolder m_userFolder;
    AppText* m_message;
    AppButton* m_reload;
    AppButton* m_reset;
    QWidget* m_signOut;
    bool m_resetting = false;
};

} // namespace ltt::account
