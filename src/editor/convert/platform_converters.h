#pragma once

// The five platform converters. Baijiahao and Toutiao share one article markup and differ in
// headings and pictures; Zhihu has its own; the two text converters are the same plain text
// under the names of their two uses.

#include "editor/convert/platform_content_converter.h"

namespace ltt::convert {

// The markup Baijiahao and Toutiao both accept: every mark rendered, the "pgc" link and quote.
class RichMarkHtmlConverter : public PlatformContentConverter {
public:
    [[nodiscard]] QString convertParagraph(const editor::Node& node) const override;
    [[nodiscard]] QString convertQuote(const editor::Node& node) const override;
    [[nodiscard]] QString convertTable(const editor::Node& node) const override;
    [[nodiscard]] QString convertDivider() const override;
    [[nodiscard]] QString convertCode(const editor::Node& node) const override;
    [[nodiscard]] QString convertBulletedList(const std::vector<const editor::Node*>& items) const override;
    [[nodiscard]] QString convertNumberedList(const std::vector<const editor::Node*>& items) const override;

    // `inner` wrapped, from the inside out, in the link (when safe), strong, em, u and s.
    [[nodiscard]] static QString applyRichMarks(const QString& inner, const BlockMarks& marks);
    // The escaped text of the node with its marks.
    [[nodiscard]] static QString richText(const editor::Node& node);
};

class BaijiahaoHtmlConverter : public RichMarkHtmlConverter {
public:
    // The one identifier every heading carries in its data-diagnose-id.
    static constexpr const char* kHeadingDiagnoseId = "ltt-article-heading";

    [[nodiscard]] QString convertHeading(const editor::Node& node) const override;
    // The address as it is (escaped); no request.
    [[nodiscard]] QCoro::Task<ConvertedBlock> convertImage(const editor::Node& node, SiteHeaders headers) const override;
};

class ToutiaoHtmlConverter : public RichMarkHtmlConverter {
public:
    explicit ToutiaoHtmlConverter(PlatformImageUploads uploads = {});

    [[nodiscard]] QString convertHeading(const editor::Node& node) const override;
    // Caches the picture locally, uploads it to "/spice/image" and references the site's copy.
    [[nodiscard]] QCoro::Task<ConvertedBlock> convertImage(const editor::Node& node, SiteHeaders headers) const override;

private:
    PlatformImageUploads m_uploads;
};

class ZhihuHtmlConverter : public PlatformContentConverter {
public:
    explicit ZhihuHtmlConverter(PlatformImageUploads uploads = {});

    [[nodiscard]] QString convertParagraph(const editor::Node& node) const override;
    // h1 directly under the page, h2 when nested at any depth.
    [[nodiscard]] QString convertHeading(const editor::Node& node) const override;
    // Uploads through the Zhihu image service and references its original and watermarked copies.
    [[nodiscard]] QCoro::Task<ConvertedBlock> convertImage(const editor::Node& node, SiteHeaders headers) const override;
    [[nodiscard]] QString convertQuote(const editor::Node& node) const override;
    [[nodiscard]] QString convertTable(const editor::Node& node) const override;
    [[nodiscard]] QString convertDivider() const override;
    [[nodiscard]] QString convertCode(const editor::Node& node) const override;
    [[nodiscard]] QString convertBulletedList(const std::vector<const editor::Node*>& items) const override;
    [[nodiscard]] QString convertNumberedList(const std::vector<const editor::Node*>& items) const override;

    // `inner` wrapped in the link (when safe), b and i; underline and strike-through are not shown.
    [[nodiscard]] static QString applySimpleMarks(const QString& inner, const BlockMarks& marks);
    [[nodiscard]] static QString simpleText(const editor::Node& node);

private:
    PlatformImageUploads m_uploads;
};

// Each block's plain text on a line of its own; no markup, no pictures.
class PlainTextConverter : public PlatformContentConverter {
public:
    [[nodiscard]] QString convertParagraph(const editor::Node& node) const override;
    [[nodiscard]] QString convertHeading(const editor::Node& node) const override;
    [[nodiscard]] QCoro::Task<ConvertedBlock> convertImage(const editor::Node& node, SiteHeaders headers) const override;
    [[nodiscard]] QString convertQuote(const editor::Node& node) const override;
    [[nodiscard]] QString convertTable(const editor::Node& node) const override;
    [[nodiscard]] QString convertDivider() const override;
    [[nodiscard]] QString convertCode(const editor::Node& node) const override;
    [[nodiscard]] QString convertBulletedList(const std::vector<const editor::Node*>& items) const override;
    [[nodiscard]] QString convertNumberedList(const std::vector<const editor::Node*>& items) const override;
};

// The video_desc of Douyin, Kuaishou and WeChat Channels posts.
class VideoDescriptionConverter : public PlainTextConverter {};
// The publish_content of a Xiaohongshu note.
class XiaohongshuTextConverter : public PlainTextConverter {};

} // namespace ltt::convert
