#pragma once

// The option views' ground: the memory tests' shown window over the local back end (personas,
// memory documents and their segments), the shared expansion flags reset, and the records the
// views are given.

#include "creation/input/creation_section_expansion.h"
#include "virtual_humans/memory_fixture.h"
#include "virtual_humans/virtual_human.h"

#include "support/slider_drag.h"

#include <QTest>

namespace ltt::creation::test {

using ltt::test::SliderDrag;

using virtual_humans::CreationDomain;
using virtual_humans::CreationSubDomain;
using virtual_humans::CreationTrack;
using virtual_humans::VirtualHuman;
using virtual_humans::VirtualHumanPtr;

inline CreationTrack track(const QString& id, const QString& name, const QString& example = {})
{
    CreationTrack out;
    out.id = id;
    out.name = name;
    out.example = example;
    return out;
}

inline CreationSubDomain subDomain(const QString& id, const QString& name, std::vector<CreationTrack> tracks = {})
{
    CreationSubDomain out;
    out.id = id;
    out.name = name;
    out.tracks = std::move(tracks);
    return out;
}

inline CreationDomain domain(const QString& id, const QString& name, std::vector<CreationSubDomain> subDomains = {})
{
    CreationDomain out;
    out.id = id;
    out.name = name;
    out.subDomains = std::move(subDomains);
    return out;
}

// A persona of the demo user's, with a memory link unless asked otherwise, writing in science
// (popular science: space, health) and finance.
inline VirtualHumanPtr sampleVirtualHuman(const QString& id, bool withMemory = true, const QString& owner = QStringLiteral("u-1"))
{
    auto human = std::make_shared<VirtualHuman>();
    human->id = id;
    human->ownerId = owner;
    human->name = QStringLiteral("小岚");
    human->title = QStringLiteral("科技博主");
    human->hintText = QStringLiteral("说说你想写的科技话题");
    if (withMemory) {
        virtual_humans::VirtualHumanMemory memory;
        memory.id = QStringLiteral("m-") + id;
        memory.virtualHumanId = id;
        human->memory = memory;
    }
    human->domains = {domain(QStringLiteral("d1"), QStringLiteral("科学"),
                             {subDomain(QStringLiteral("s1"), QStringLiteral("科普"),
                                        {track(QStringLiteral("t1"), QStringLiteral("太空"), QStringLiteral("火星上能种土豆吗？")),
                                         track(QStringLiteral("t2"), QStringLiteral("健康"))}),
                              subDomain(QStringLiteral("s2"), QStringLiteral("前沿"))}),
                      domain(QStringLiteral("d2"), QStringLiteral("财经"))};
    return human;
}

class CreationInputTest : public ltt::test::MemoryTest {
protected:
    void SetUp() override
    {
        MemoryTest::SetUp();
        CreationSectionExpansion::instance() = {};
    }
    void TearDown() override
    {
        CreationSectionExpansion::instance() = {};
        MemoryTest::TearDown();
    }

    static void tap(QWidget* widget)
    {
        ASSERT_TRUE(widget);
        QTest::mouseClick(widget, Qt::LeftButton, {}, widget->rect().center());
    }
};

} // namespace ltt::creation::test
