/*
 * Checks helpers for paths, cursors, program starts, images and the application id against small
 * tables and inputs built in memory. There is no fixture, so a test that changes state of the
 * whole process, such as the override cursor or the desktop file name, has to put it back itself.
 * The start test runs /bin/true and therefore needs a Unix-like system.
 */
#include "foundation/platformutils/ImageRoutines.h"
#include "foundation/platformutils/JumpList.h"
#include "foundation/platformutils/ShellRoutines.h"
#include "foundation/platformutils/TempCursor.h"
#include "platform/Exception.h"

#include <QBuffer>
#include <QCursor>
#include <QGuiApplication>

#include <QScopeGuard>

#include <gtest/gtest.h>

namespace {

TEST(PlatformUtils, MakeAbsolutePath)
{
    struct Case
    {
        const char *path;
        const char *base;
        const char *expected;
    };
    // The base may end in a slash or not. An absolute path ignores the base but still has its "."
    // and ".." steps resolved, and a trailing slash survives.
    const Case cases[] = {
        {"../b.sql", "/x/y", "/x/b.sql"},
        {"b.sql", "/x/y/", "/x/y/b.sql"},
        {"./sub/../c.sql", "/x", "/x/c.sql"},
        {"/a/./b/../c", "/ignored", "/a/c"},
        {"/already/clean.sql", "/x", "/already/clean.sql"},
        {"sub/", "/x", "/x/sub/"},
        {"a b/ü.sql", "/data dir", "/data dir/a b/ü.sql"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(MakeAbsolutePath(QString::fromUtf8(c.path), QString::fromUtf8(c.base)),
                  QString::fromUtf8(c.expected))
            << c.path;
}

TEST(PlatformUtils, UrlsAndRelativePaths)
{
    for (const char *url : {"http://example.com/a", "https://x.org", "mailto:someone@example.com",
                            "file:///tmp/a.sql", "ftp://host/f"})
        EXPECT_TRUE(IsPathURL(url)) << url;
    // A scheme alone is not enough: "http:" with nothing after it fails, and so does a drive
    // letter.
    for (const char *notUrl : {"/tmp/a.sql", "a.sql", "C:\\x\\y", "www.example.com", "", "http:"})
        EXPECT_FALSE(IsPathURL(notUrl)) << notUrl;
    EXPECT_TRUE(IsPathRelative("a/b"));
    EXPECT_TRUE(IsPathRelative("../a"));
    EXPECT_TRUE(IsPathRelative(""));
    EXPECT_FALSE(IsPathRelative("/a/b"));
}

TEST(PlatformUtils, NestedTempCursorsRestoreInReverseOrder)
{
    // Returns -1 when no override is active, a value that no Qt cursor shape has.
    auto shape = [] {
        const QCursor *c = QGuiApplication::overrideCursor();
        return c ? int(c->shape()) : -1;
    };
    // A cursor left over from another test would falsify every later check, so the test stops
    // here.
    ASSERT_EQ(shape(), -1);
    auto busy = CreateTempCursor(Qt::WaitCursor);
    EXPECT_EQ(shape(), Qt::WaitCursor);
    {
        auto copy = busy; // a second reference keeps the same cursor
        auto inner = CreateTempCursor(Qt::IBeamCursor);
        EXPECT_EQ(shape(), Qt::IBeamCursor);
    }
    // Both copy and inner are gone now. Only inner's end restored a cursor, because busy still
    // refers to the outer one.
    EXPECT_EQ(shape(), Qt::WaitCursor);
    busy.reset();
    EXPECT_EQ(shape(), -1);
}

TEST(PlatformUtils, ShellOpenFileReportsFailures)
{
    // With false as the last argument a failure comes back as a code. With true, as below, it
    // raises.
    EXPECT_EQ(ShellOpenFile("/no/such/Program.bin", "", "", "Open", false), SHELL_FILE_NOT_FOUND);
    try {
        ShellOpenFile("Missing.HTM", "\"index.html?x.htm\"", "/No/Such/", "Open", true);
        ADD_FAILURE() << "a missing file must raise";
    } catch (const Exception &e) {
        EXPECT_EQ(e.Message(), "Error starting: /No/Such/Missing.HTM\r\nThe file was not found.");
    }
    // The program succeeds whatever arguments it gets, so this checks the start and not how the
    // quoted text is split.
    EXPECT_EQ(ShellOpenFile("/bin/true", "-x \"two words\"", "/", "Open", true), SHELL_OK);
}

// Opaque red in the upper left 8x8 quarter, transparent elsewhere, so one pixel from each area
// shows whether alpha survived.
QByteArray pngWithTransparency()
{
    QImage image(16, 16, QImage::Format_ARGB32);
    // A new QImage has undefined pixels, so it is filled before the square is drawn.
    image.fill(Qt::transparent);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x)
            image.setPixelColor(x, y, QColor(255, 0, 0, 255));
    QByteArray data;
    QBuffer buffer(&data);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return data;
}

TEST(PlatformUtils, ImagesBecomePremultipliedBitmaps)
{
    QByteArray png = pngWithTransparency();
    QBuffer stream(&png);
    stream.open(QIODevice::ReadOnly);
    std::unique_ptr<TGPImage> image = LoadGPImageFromStream(stream);
    ASSERT_TRUE(IsImageStatusOk(*image));
    EXPECT_EQ(GetImagePageCount(*image), 1);
    EXPECT_EQ(SelectImagePage(*image, 0), gpOk);
    // Pages count from 0, so 1 is past the end of a one-page image. The failure also stays in the
    // image's status, yet the conversion below still delivers the picture.
    EXPECT_EQ(SelectImagePage(*image, 1), gpInvalidParameter);
    EXPECT_FALSE(IsImageStatusOk(*image));

    const QImage bitmap = ImageToBitmap(*image);
    EXPECT_EQ(bitmap.format(), QImage::Format_ARGB32_Premultiplied);
    EXPECT_EQ(bitmap.size(), QSize(16, 16));
    EXPECT_EQ(qAlpha(bitmap.pixel(12, 12)), 0);
    EXPECT_EQ(bitmap.pixel(2, 2), qRgba(255, 0, 0, 255));

    QImage prepared(3, 3, QImage::Format_RGB32);
    prepared.fill(Qt::white);
    PrepareAlphaBitmap(prepared, 5, 4);
    EXPECT_EQ(prepared.size(), QSize(5, 4));
    // The last pixel of the new size, outside the old 3x3 area. Zero means that the bitmap was
    // cleared to full transparency.
    EXPECT_EQ(prepared.pixel(4, 3), 0u);

    QByteArray junk("not an image at all");
    QBuffer junkStream(&junk);
    junkStream.open(QIODevice::ReadOnly);
    // Unreadable data still yields an image object, with a bad status, and not a null pointer.
    EXPECT_FALSE(IsImageStatusOk(*LoadGPImageFromStream(junkStream)));
}

TEST(PlatformUtils, ApplicationIdNeverReplacesOneInForce)
{
    // Another test of this binary may have set one: start without any, and leave theirs.
    const QString before = QGuiApplication::desktopFileName();
    QGuiApplication::setDesktopFileName(QString());
    // Captures before by reference, which works because the guard is declared later and so
    // destroyed first.
    const auto restore = qScopeGuard([&before] { QGuiApplication::setDesktopFileName(before); });
    TJumpList list;
    list.SetApplicationId("Korvane.Tavrimoor");
    EXPECT_EQ(QGuiApplication::desktopFileName(), "Korvane.Tavrimoor");
    list.SetApplicationId("Other.Id");
    EXPECT_EQ(list.ApplicationId(), "Other.Id");
    EXPECT_EQ(QGuiApplication::desktopFileName(), "Korvane.Tavrimoor");
    // A new list takes the id in force for the application, not the "Other.Id" that the first list
    // keeps for itself.
    EXPECT_EQ(TJumpList().ApplicationId(), "Korvane.Tavrimoor");
}

} // namespace
