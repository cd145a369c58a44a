#pragma once

// The task editor's model tests: a settings store of their own, virtual humans with a small
// domain tree, a template store whose states the test emits, and a clock the test sets.

#include "core/key_value_storage.h"
#include "creation/templates/ai_article_template_bloc.h"
#include "tasks/editor/core/task_editor_model.h"

#include <QTemporaryDir>

#include <memory>

namespace ltt::tasks::test {

// A template store the test drives by emitting states itself.
class ScriptedTemplates : public templates::AIArticleTemplateBloc {
public:
    using AIArticleTemplateBloc::emitState;
    void loaded(std::vector<QString> systemIds, std::vector<QString> userIds = {})
    {
        templates::AIArticleTemplateState next;
        for (const QString& id : systemIds)
            next.systemTemplates.push_back(make(id));
        for (const QString& id : userIds)
            next.userTemplates.push_back(make(id));
        emitState(next);
    }
    void loading()
    {
        templates::AIArticleTemplateState next = state();
        next.isLoadingSystem = true;
        emitState(next);
    }
    static templates::ArticleTemplatePtr make(const QString& id)
    {
        auto tpl = std::make_shared<templates::ArticleTemplate>();
        tpl->id = id;
        tpl->name = QStringLiteral("模板 ") + id;
        return tpl;
    }
};

inline virtual_humans::CreationTrack track(const QString& id)
{
    virtual_humans::CreationTrack t;
    t.id = id;
    t.name = id;
    return t;
}

inline virtual_humans::CreationSubDomain subDomain(const QString& id, std::vector<virtual_humans::CreationTrack> tracks)
{
    virtual_humans::CreationSubDomain s;
    s.id = id;
    s.name = id;
    s.tracks = std::move(tracks);
    return s;
}

inline virtual_humans::CreationDomain domain(const QString& id, std::vector<virtual_humans::CreationSubDomain> subs)
{
    virtual_humans::CreationDomain d;
    d.id = id;
    d.name = id;
    d.subDomains = std::move(subs);
    return d;
}

// vh-1 writes in d1 (s1: t1, t2; s2: t3) and d2 (s3: t4); vh-2 has no domains.
inline virtual_humans::VirtualHumanList sampleHumans()
{
    auto first = std::make_shared<virtual_humans::VirtualHuman>();
    first->id = QStringLiteral("vh-1");
    first->name = QStringLiteral("林晓");
    first->title = QStringLiteral("科技博主");
    first->domains = {domain(QStringLiteral("d1"), {subDomain(QStringLiteral("s1"), {track(QStringLiteral("t1")), track(QStringLiteral("t2"))}),
                                                    subDomain(QStringLiteral("s2"), {track(QStringLiteral("t3"))})}),
                      domain(QStringLiteral("d2"), {subDomain(QStringLiteral("s3"), {track(QStringLiteral("t4"))})})};
    auto second = std::make_shared<virtual_humans::VirtualHuman>();
    second->id = QStringLiteral("vh-2");
    second->name = QStringLiteral("周舟");
    return {first, second};
}

class EditorStore {
public:
    EditorStore() : m_storage(std::make_shared<KeyValueStorage>(m_dir.path() + QStringLiteral("/settings.ini"))) {}
    void set(const QString& key, const QString& value) { (void)m_storage->set(key, value); }
    std::shared_ptr<KeyValueStorage> storage() const { return m_storage; }

private:
    QTemporaryDir m_dir;
    std::shared_ptr<KeyValueStorage> m_storage;
};

} // namespace ltt::tasks::test
