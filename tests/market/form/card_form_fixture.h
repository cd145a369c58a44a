/*
 * Builds card forms from short config descriptions and shows them in a real window, so tests can
 * click, type and measure. SetUp makes the window, makeForm adds a form to it, and the form's
 * callbacks store submits and stop requests in the fixture for the test to read. The window must
 * exist before makeForm is called and owns the forms, so their pointers end with it.
 */
#pragma once

// A card form in a window, with what it submitted, how often it asked to stop and the console
// lines written meanwhile; fields are made with plain names ("名称" + key, "说明" + key) and
// options "选项i" standing for "vi".

#include "market/form/form.h"
#include "market/form/card_form_metrics.h"
#include "market/market_fixture.h"
#include "kit/hover_tooltip.h"
#include "kit/theme.h"
#include "support/spin.h"

#include <gtest/gtest.h>

#include <QVBoxLayout>
#include <QWidget>

#include <memory>
#include <vector>

namespace ltt::market::test {

inline AIConfig config(const char* key, const char* type, bool required = false, qint64 min = 0, qint64 max = 100,
                       int options = 0)
{
    AIConfig c;
    c.configKey = QString::fromUtf8(key);
    c.id = QStringLiteral("cfg-") + c.configKey;
    c.configName = QStringLiteral("名称") + c.configKey;
    c.description = QStringLiteral("说明") + c.configKey;
    c.configType = QString::fromUtf8(type);
    c.required = required;
    c.min = min;
    c.max = max;
    // Small on purpose for no test in particular; a test that needs a text area for rich text sets
    // its own value.
    c.maxLens = 3;
    for (int i = 0; i < options; ++i) {
        AIConfigOption o;
        o.id = c.id + QString::number(i);
        o.configId = c.id;
        o.optionKey = QStringLiteral("选项") + QString::number(i);
        o.optionValue = QStringLiteral("v") + QString::number(i);
        c.aiOptions.push_back(o);
    }
    return c;
}

class CardFormTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_window = std::make_unique<QWidget>();
        m_window->resize(1000, 700);
        m_window->show();
    }
    // Deleting the window deletes the forms in it while the members their callbacks write to still
    // exist.
    void TearDown() override { m_window.reset(); }

    CardConfigForm* makeForm(std::vector<AIConfig> configs, bool generating = false)
    {
        AICard card;
        card.id = QStringLiteral("card-1");
        card.title = QStringLiteral("测试卡片");
        card.aiConfigs = std::move(configs);
        auto* form = new CardConfigForm(card, generating, [this](const Json& inputs) { m_submits.push_back(inputs); },
                                        [this] { ++m_stops; }, m_window.get());
        // The first form brings the layout; a second one in the same test is added below it.
        if (!m_window->layout())
            new QVBoxLayout(m_window.get());
        m_window->layout()->addWidget(form);
        form->show();
        // Lets the pending layout and show events run before the test reads sizes or clicks.
        QCoreApplication::processEvents();
        return form;
    }

    std::unique_ptr<QWidget> m_window;
    std::vector<Json> m_submits;
    int m_stops = 0;
    ConsoleLines m_console;
};

} // namespace ltt::market::test
