#pragma once

// The Zhihu publisher against the local back end and the creator sites' stand-in: a signed-in
// user whose key reads the account's cookies, a Zhihu account with a login cookie, pictures that
// the image cache "downloads" from a folder of the test, and the reports of a run.

#include "publisher_stand_in_test.h"
#include "publishers/zhihu_publisher.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <map>

namespace ltt::test {

using RecordedReport = PublishReportRecord;

class ZhihuPublishTest : public PublisherStandInTest {
protected:
    static constexpr const char* kLoginCookieValue = "z-c0-secret-2f9a";

    void SetUp() override
    {
        PublisherStandInTest::SetUp();
        ASSERT_TRUE(m_pictures.isValid());
    }

    static platforms::PlatformEntity account()
    {
        platforms::BrowserCookie language;
        language.name = QStringLiteral("_xsrf");
        language.value = QStringLiteral("xsrf-77");
        platforms::BrowserCookie login;
        login.name = QStringLiteral("z_c0");
        login.value = QString::fromLatin1(kLoginCookieValue);
        platforms::PlatformEntity entity;
        entity.id = QStringLiteral("acc-zhihu-1");
        entity.platform = QStringLiteral("zhihu");
        entity.cookie = platforms::encryptCookieList({language, login}).value();
        entity.extra = QStringLiteral("{}");
        return entity;
    }

    static publish::ViewZhihuEntity draft(const QString& cover = {}, const QString& topics = {}, const QString& event = {})
    {
        publish::ViewZhihuEntity post;
        post.id = QStringLiteral("5001");
        post.name = QStringLiteral("写给新手的知乎专栏指南");
        post.viewType = QStringLiteral("article");
        post.cover = cover;
        post.bindTopics = topics;
        post.creationDeclare = QStringLiteral("none");
        post.publishStatus = QStringLiteral("unpublished");
        post.event = event;
        publish::ViewZhihuCookieEntity link;
        link.id = QStringLiteral("1");
        link.zhihuViewID = post.id;
        link.platform = QStringLiteral("zhihu");
        link.platformEntity = account();
        post.viewZhihuCookies = std::vector {link};
        return post;
    }

    // A view whose document holds a paragraph and a picture for each address.
    static workspace::ViewEntity view(const QStringList& pictures = {})
    {
        Json children = Json::array({Json {{"type", "paragraph"}, {"data", {{"delta", Json::array({Json {{"insert", "第一段正文内容"}}})}}}}});
        for (const QString& address : pictures)
            children.push_back(Json {{"type", "image"}, {"data", {{"url", toStd(address)}}}});
        workspace::ViewEntity view;
        view.id = QStringLiteral("77");
        view.name = QStringLiteral("待发布");
        view.viewType = QStringLiteral("article");
        view.content = QString::fromStdString(Json {{"document", {{"type", "page"}, {"children", children}}}}.dump());
        return view;
    }

    // A picture the image cache finds at "https://pics.test/<name>"; other addresses fail.
    QString picture(const QString& name, const QByteArray& bytes)
    {
        QFile file(m_pictures.filePath(name));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        return QStringLiteral("https://pics.test/") + name;
    }

    // The image service's id (and object key) of a picture: "v2-" and its MD5.
    static std::string imageIdOf(const QByteArray& bytes)
    {
        return "v2-" + QCryptographicHash::hash(bytes, QCryptographicHash::Md5).toHex().toStdString();
    }

    ZhihuPublishOptions options()
    {
        return ZhihuPublishOptions {[dir = m_pictures.path()](QString address) -> QCoro::Task<Result<QString>> {
            const QString path = dir + QLatin1Char('/') + address.section(QLatin1Char('/'), -1);
            if (!address.startsWith(QLatin1String("https://pics.test/")) || !QFile::exists(path))
                co_return ApiError(ErrorCode::Internal, QStringLiteral("not found: ") + address);
            co_return path;
        }};
    }

    // The requests the Zhihu sites received, as "METHOD host path".
    std::vector<std::string> zhihuRequests() const
    {
        std::vector<std::string> out;
        for (const auto& r : m_sites.requests("zhihu"))
            out.push_back(r.method + " " + r.host + r.path);
        return out;
    }
    std::vector<FakeCreatorSites::Received> refused() const { return refusedBy("zhihu"); }
    bool markedPublished() const { return markedPublishedAs("zhihu"); }

    QTemporaryDir m_pictures;
};

inline const QByteArray kPngBytes = QByteArray::fromHex("89504e470d0a1a0a0000000d4948445200000001000000010806000000");

} // namespace ltt::test
