#pragma once

// A view list that records what the frame asks of it instead of calling the back end.

#include "shell/view_list_port.h"

#include <QStringList>

#include <vector>

namespace ltt::test {

class RecordingViews : public ViewListPort {
public:
    std::vector<ViewListItem> items;
    QStringList deleted;
    QStringList created;
    std::vector<ViewListItem> views() const override { return items; }
    void deleteView(const QString& id) override { deleted << id; }
    void createView(const QString& type) override { created << type; }
};

} // namespace ltt::test
