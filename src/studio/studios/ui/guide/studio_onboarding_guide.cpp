#include "studio/studios/ui/guide/studio_onboarding_guide.h"

#include "shell/kit/modal_panel.h"

namespace ltt::studio {

StudioOnboardingGuide::StudioOnboardingGuide(QWidget* parent)
    : QWidget(parent)
{
}

QCoro::Task<> showStudioOnboardingGuide(QWidget* host)
{
    ModalPanelSettings settings;
    settings.barrierDismissible = false;
    co_await showModalPanel(new StudioOnboardingGuide, host, settings);
}

} // namespace ltt::studio

#include "moc_studio_onboarding_guide.cpp"
