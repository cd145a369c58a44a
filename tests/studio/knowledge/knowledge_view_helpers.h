#pragma once

// What the knowledge views show, read back from their widgets: every text and tag, and the
// artifacts the tests hand them.

#include "kit/app_text.h"
#include "studio/knowledge/ui/knowledge_widgets.h"
#include "studio/tasks/global_task.h"
#include "support/screenshots.h"

#include <QDir>
#include <QWidget>

#include <gtest/gtest.h>

namespace ltt::studio::test {

// Texts of the AppTexts and tags below `root`, in creation order.
inline QStringList shownTexts(const QWidget* root)
{
    QStringList out;
    for (const QWidget* w : root->findChildren<const QWidget*>()) {
        if (const auto* text = qobject_cast<const AppText*>(w))
            out << text->text();
        else if (const auto* tag = dynamic_cast<const KnowledgeTag*>(w); tag && !tag->text().isEmpty())
            out << tag->text();
    }
    return out;
}

inline bool shows(const QWidget* root, const QString& text)
{
    return shownTexts(root).contains(text);
}

inline bool showsStartingWith(const QWidget* root, const QString& prefix)
{
    for (const QString& text : shownTexts(root)) {
        if (text.startsWith(prefix))
            return true;
    }
    return false;
}

inline KnowledgeArtifact knowledgeArtifact(const char* type, const Json& data, const char* name = "内容",
                                           qint64 points = 0, const char* createdAt = "2024-03-05T09:00:00Z")
{
    auto artifact = readKnowledgeArtifact(Json {{"id", std::string(type) + "-" + createdAt},
                                                {"type", type},
                                                {"name", name},
                                                {"data", data},
                                                {"final_deduction_power", points},
                                                {"created_at", createdAt},
                                                {"updated_at", createdAt}});
    EXPECT_TRUE(artifact.ok());
    return *artifact;
}

// Lays a view out at `width` and shows it offscreen.
inline void layOut(QWidget* view, int width)
{
    view->resize(width, view->heightForWidth(width) > 0 ? view->heightForWidth(width) : view->sizeHint().height());
    view->show();
    view->adjustSize();
    view->resize(width, view->sizeHint().height());
}

inline void saveScreenshot(QWidget* view, const QString& name)
{
    view->grab().save(ltt::test::galleryFile(QStringLiteral("knowledge/") + name + QStringLiteral(".png")));
}

} // namespace ltt::studio::test
