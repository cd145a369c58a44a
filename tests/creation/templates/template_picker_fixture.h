#pragma once

// The template picker in a host as the creation screens give it one: a store of the host page's
// on the local back end, and a choice that every onTemplateSelected toggles and hands back.

#include "account/account_fixture.h"
#include "core/user_bloc.h"
#include "creation/input/creation_section_expansion.h"
#include "creation/templates/ui/template_cards.h"
#include "creation/templates/ui/template_picker_dialog.h"
#include "local-backend/template_routes.h"

#include <QTest>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <thread>

namespace ltt::templates::picker_test {

using backend::Json;
using ltt::test::spinUntil;

// What the creation screens do with the picker: the same template again clears the choice,
// another one becomes it.
class PickerHost {
public:
    PickerHost(TemplatePickerParams params, std::shared_ptr<AIArticleTemplateBloc> store, std::shared_ptr<UserBloc> points)
        : m_params(std::move(params))
    {
        m_params.onTemplateSelected = [this](const ArticleTemplatePtr& tpl) { select(tpl); };
        picker = new TemplatePickerDialog(m_params, std::move(store), std::move(points));
    }

    void select(const ArticleTemplatePtr& tpl)
    {
        calls.push_back(tpl);
        m_params.selectedTemplate = m_params.selectedTemplate && m_params.selectedTemplate->id == tpl->id ? nullptr : tpl;
        picker->setParams(m_params);
    }
    TemplatePickerParams params() const { return m_params; }

    TemplatePickerDialog* picker;
    std::vector<ArticleTemplatePtr> calls;

private:
    TemplatePickerParams m_params;
};

inline virtual_humans::CreationSubDomain subDomain(const QString& id)
{
    virtual_humans::CreationSubDomain s;
    s.id = id;
    return s;
}

inline virtual_humans::CreationTrack track(const QString& id)
{
    virtual_humans::CreationTrack t;
    t.id = id;
    return t;
}

// A template "选中的模版" with two sections, as a host may hold it before the lists arrive.
inline ArticleTemplatePtr sampleTemplateWithId(const QString& id)
{
    auto t = std::make_shared<ArticleTemplate>();
    t->id = id;
    t->name = QStringLiteral("选中的模版");
    t->icon = QStringLiteral("📝");
    t->isCustom = true;
    t->sections.resize(2);
    return t;
}

class TemplatePickerTest : public ltt::test::AccountTest {
protected:
    void SetUp() override
    {
        AccountTest::SetUp();
        signInDemoUser();
        creation::CreationSectionExpansion::instance().templatePickerExpanded = true;
        store = std::make_shared<AIArticleTemplateBloc>();
        points = std::make_shared<UserBloc>();
    }
    void TearDown() override
    {
        release = true;
        creation::CreationSectionExpansion::instance().templatePickerExpanded = true;
        AccountTest::TearDown();
        hosts.clear();
    }

    // `count` own templates in domain "1", ids from 1001; the one at `counted` was generated from 3 times.
    void seedOwn(int count, int counted = -1)
    {
        Json list = Json::array();
        for (int i = 0; i < count; ++i) {
            Json t = backend::TemplateRoutes::ownTemplate(1001 + i, "我的模版" + std::to_string(i + 1), "1", 2);
            if (i == counted)
                t["creation_count"] = 3;
            list.push_back(std::move(t));
        }
        backend::TemplateRoutes::setUserTemplates(m_backend, std::move(list));
    }

    static TemplatePickerParams paramsFor(std::optional<QString> sub = std::nullopt, std::optional<QString> trackId = std::nullopt)
    {
        TemplatePickerParams params;
        params.domainId = QStringLiteral("1");
        if (sub)
            params.subDomain = subDomain(*sub);
        if (trackId)
            params.track = track(*trackId);
        return params;
    }

    // A picker in the shown window whose start has ended; its 100 ms delays wait in `delayed`.
    PickerHost& open(TemplatePickerParams params = paramsFor(QStringLiteral("11")))
    {
        hosts.push_back(std::make_unique<PickerHost>(std::move(params), store, points));
        PickerHost& h = *hosts.back();
        h.picker->setDelayRunner([this](int ms, QObject*, std::function<void()> action) {
            delays.push_back(ms);
            delayed.push_back(std::move(action));
        });
        host(h.picker);
        settle();
        return h;
    }
    void settle()
    {
        EXPECT_TRUE(spinUntil([&] { return !store->state().isLoadingUser && !store->state().isLoadingSystem; }));
        QApplication::processEvents();
    }
    void runDelayed()
    {
        auto actions = std::move(delayed);
        delayed.clear();
        for (auto& action : actions)
            action();
    }
    static void click(QWidget* widget)
    {
        QTest::mouseClick(widget, Qt::LeftButton, {}, widget->rect().center());
        QApplication::processEvents();
    }
    std::vector<std::string> paths() const
    {
        std::vector<std::string> out;
        for (const backend::RecordedRequest& r : m_backend.requests())
            if (r.path.find("article-templates") != std::string::npos)
                out.push_back(r.path);
        return out;
    }
    // Makes the own list wait, until `release` is set, before it answers what the state holds.
    void holdUserList()
    {
        m_backend.route("GET", "/api/v1/user-article-templates", [this](const backend::Call&) {
            const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
            while (!release && std::chrono::steady_clock::now() < until)
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
            const Json own = backend::TemplateRoutes::userTemplates(m_backend);
            return backend::Reply::ok(Json {{"total", own.size()}, {"templates", own}});
        });
    }

    std::shared_ptr<AIArticleTemplateBloc> store;
    std::shared_ptr<UserBloc> points;
    std::vector<std::unique_ptr<PickerHost>> hosts;
    std::vector<int> delays;
    std::vector<std::function<void()>> delayed;
    std::atomic<bool> release {false};
};

} // namespace ltt::templates::picker_test
