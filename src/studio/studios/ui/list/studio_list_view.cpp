#include "studio/studios/ui/list/studio_list_view.h"

namespace ltt::studio {

StudioListView::StudioListView(AIStudioCubit& cubit, std::function<void()> onCreateStudio, QWidget* parent)
    : QWidget(parent)
    , m_cubit(cubit)
    , m_onCreateStudio(std::move(onCreateStudio))
{
}

} // namespace ltt::studio

#include "moc_studio_list_view.cpp"
