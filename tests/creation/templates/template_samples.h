#pragma once

#include "creation/templates/article_template.h"

namespace ltt::templates {

// An own template "42" with sections s0..s2 ("章节0"…), each with one key point p0..p2 whose
// keywords are 标题 and 结构.
inline std::shared_ptr<ArticleTemplate> sampleThreeSectionTemplate()
{
    auto t = std::make_shared<ArticleTemplate>();
    t->id = QStringLiteral("42");
    t->name = QStringLiteral("我的模版");
    t->description = QStringLiteral("用途");
    t->icon = QStringLiteral("📚");
    t->isCustom = true;
    for (int i = 0; i < 3; ++i) {
        TemplateSection s;
        s.id = QStringLiteral("s%1").arg(i);
        s.title = QStringLiteral("章节%1").arg(i);
        s.sortOrder = i;
        TemplateKeyPoint p;
        p.id = QStringLiteral("p%1").arg(i);
        p.title = QStringLiteral("要点%1").arg(i);
        p.keywords = {QStringLiteral("标题"), QStringLiteral("结构")};
        s.points = {p};
        t->sections.push_back(s);
    }
    return t;
}

} // namespace ltt::templates
