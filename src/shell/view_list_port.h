#pragma once

// What the frame needs of the workspace's view list: which views are selected, deleting one and
// creating a new one. The frame does not link the workspace; the application hands in the view
// list holder through makeViewListPort.

#include <QString>

#include <memory>
#include <vector>

namespace ltt {

struct ViewListItem {
    QString id;
    bool isSelected = false;
    friend bool operator==(const ViewListItem&, const ViewListItem&) = default;
};

class ViewListPort {
public:
    virtual ~ViewListPort() = default;
    // The views in list order.
    virtual std::vector<ViewListItem> views() const = 0;
    virtual void deleteView(const QString& id) = 0;
    virtual void createView(const QString& viewType) = 0;
};

// The port of a view list holder: `Bloc` has state().views (each with `id` and `selected()`) and
// takes `DeleteEvent {view}` and `CreateEvent {viewType}`.
template <typename Bloc, typename DeleteEvent, typename CreateEvent>
std::shared_ptr<ViewListPort> makeViewListPort(std::shared_ptr<Bloc> bloc)
{
    class Port : public ViewListPort {
    public:
        explicit Port(std::shared_ptr<Bloc> bloc) : m_bloc(std::move(bloc)) {}
        std::vector<ViewListItem> views() const override
        {
            std::vector<ViewListItem> items;
            for (const auto& view : m_bloc->state().views)
                items.push_back({view.id, view.selected()});
            return items;
        }
        void deleteView(const QString& id) override
        {
            for (const auto& view : m_bloc->state().views) {
                if (view.id == id) {
                    m_bloc->add(DeleteEvent {view});
                    return;
                }
            }
        }
        void createView(const QString& viewType) override
        {
            CreateEvent event {};
            event.viewType = viewType;
            m_bloc->add(event);
        }

    private:
        std::shared_ptr<Bloc> m_bloc;
    };
    return std::make_shared<Port>(std::move(bloc));
}

} // namespace ltt
