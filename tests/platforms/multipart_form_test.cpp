/*
 * Builds one form of two fields and two files and compares the whole body byte by byte, using the
 * boundary the form drew for itself.
 */
#include "platforms/multipart_form.h"

#include <gtest/gtest.h>

namespace ltt::test {

using platforms::MultipartForm;

TEST(MultipartFormTest, writesEachPartAsTheSitesPagesDoAndClosesTheBody)
{
    MultipartForm form("----LttTest");
    ASSERT_TRUE(form.boundary().startsWith("----LttTest"));
    // The given text is only a prefix; the greater length shows that something was appended.
    ASSERT_GT(form.boundary().size(), QByteArray("----LttTest").size());
    const QByteArray b = form.boundary();
    EXPECT_EQ(form.contentType(), QStringLiteral("multipart/form-data; boundary=") + QString::fromLatin1(b));

    form.addField("app_id", "7");
    form.addField("is_events", "");
    // A plain quote would end the quoted file name early, so it is written as %22.
    form.addFile("media", QStringLiteral("a\"b.jpeg"), "image/jpeg", "JPG");
    form.addFile("image", QStringLiteral("封面.png"), "application/octet-stream", "PNGBYTES", MultipartForm::PartLength::stated);
    // Content-Length appears only for the part added with PartLength::stated, 8 for PNGBYTES. An
    // empty field still gets its blank line and an empty value line.
    EXPECT_EQ(form.body(), "--" + b + "\r\nContent-Disposition: form-data; name=\"app_id\"\r\n\r\n7\r\n"
                           "--" + b + "\r\nContent-Disposition: form-data; name=\"is_events\"\r\n\r\n\r\n"
                           "--" + b + "\r\nContent-Disposition: form-data; name=\"media\"; filename=\"a%22b.jpeg\"\r\n"
                           "Content-Type: image/jpeg\r\n\r\nJPG\r\n"
                           "--" + b + "\r\nContent-Disposition: form-data; name=\"image\"; filename=\"" + QStringLiteral("封面.png").toUtf8() + "\"\r\n"
                           "Content-Type: application/octet-stream\r\nContent-Length: 8\r\n\r\nPNGBYTES\r\n"
                           "--" + b + "--\r\n");
    EXPECT_NE(MultipartForm("----LttTest").boundary(), b) << "every form draws its own boundary";
}

} // namespace ltt::test
