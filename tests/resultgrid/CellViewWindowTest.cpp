// The cell viewer windows offscreen: pages and zoom of the image viewer, the text viewer's
// views, caret and find bar, and the text editor's keys. Screenshots go to
// /tmp/shots-t1view when that folder exists.
#include "editoraids/editor/SqlEditor.h"
#include "platform/Exception.h"
#include "resultgrid/cellview/PicViewForm.h"
#include "resultgrid/cellview/TextEditorForm.h"
#include "resultgrid/cellview/TextViewForm.h"
#include "resultgrid/cellview/TextViewRender.h"

#include <QAction>
#include <QApplication>
#include <QBuffer>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QDir>
#include <QFrame>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPixmap>
#include <QScrollArea>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

namespace {

// Grabs the widget into the folder as name.png. Without the folder nothing is grabbed, and no
// check depends on the picture, so a run gives the same results either way.
void Shot(QWidget &w, const char *name)
{
    const QString folder = QStringLiteral("/tmp/shots-t1view");
    if (QDir(folder).exists())
        w.grab().save(folder + QLatin1Char('/') + QLatin1String(name) + QStringLiteral(".png"));
}

// Paints an ellipse on white and encodes it in memory, so the tests need no picture files. The
// ellipse is inset by 10 on each side: Png(400, 300) gets one of 380 by 280, while Png(20, 20)
// leaves it a 0 by 0 rectangle, which is enough where only a decodable picture is wanted.
QByteArray Png(int width, int height)
{
    QImage image(width, height, QImage::Format_ARGB32);
    image.fill(Qt::white);
    QPainter p(&image);
    p.setBrush(Qt::darkCyan);
    p.drawEllipse(QRect(10, 10, width - 20, height - 20));
    // Painting ends here so that the painter is no longer active on the image when it is encoded.
    p.end();
    QByteArray bytes;
    QBuffer buffer(&bytes);
    // QImage::save writes to a device that is already open for writing; the buffer appends
    // straight into bytes.
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// Low byte first, whatever the machine: 0x1234 is appended as 34 12. The TIFF and icon builders
// both rely on this order.
void Put16(QByteArray &b, quint16 v)
{
    b.append(char(v & 0xFF)).append(char(v >> 8));
}

// Low half first, so 0x00010002 becomes 02 00 01 00.
void Put32(QByteArray &b, quint32 v)
{
    Put16(b, quint16(v & 0xFFFF));
    Put16(b, quint16(v >> 16));
}

// An uncompressed 8-bit grey TIFF with one page per width given, each 10 pixels high.
QByteArray MultiPageTiff(const QList<int> &widths)
{
    const int height = 10;
    // The length is given because the literal holds a zero byte, where a constructor without it
    // would stop. II announces little-endian numbers, matching Put16 and Put32.
    QByteArray out("II*\0", 4);
    // The first directory starts at byte 8, right after the four signature bytes and this offset.
    Put32(out, 8);
    for (int page = 0; page < widths.size(); ++page) {
        const int w = widths[page];
        const quint16 entries = 9;
        // A count of 2 bytes, nine entries of 12 and the 4-byte link to the next directory: 2 +
        // 108 + 4 = 114. A change in the number of entries below has to be matched in entries, or
        // all later offsets shift.
        const quint32 ifdSize = 2 + entries * 12 + 4;
        // Taken before the directory is written, so out.size() is still the directory's start.
        // With widths 30, 40 and 50 the first page's pixels begin at 8 + 114 = 122.
        const quint32 pixels = quint32(out.size()) + ifdSize;
        // The next directory follows this page's pixels directly: 122 + 30 * 10 = 422 for the
        // first page of the example. The last page links to 0, which ends the chain.
        const quint32 next = page + 1 < widths.size() ? pixels + quint32(w * height) : 0;
        Put16(out, entries);
        // Writes one 12-byte entry holding a single value. Type 3 is a 16-bit number and fills
        // only the first half of the value field, so two zero bytes pad it; type 4 uses all four
        // bytes.
        const auto entry = [&](quint16 tag, quint16 type, quint32 value) {
            Put16(out, tag);
            Put16(out, type);
            Put32(out, 1);
            if (type == 3) {
                Put16(out, quint16(value));
                Put16(out, 0);
            } else {
                Put32(out, value);
            }
        };
        // TIFF wants the entries of a directory in ascending tag order, so a new one has to go in
        // at its place.
        entry(256, 4, quint32(w));      // width
        entry(257, 4, quint32(height)); // height
        entry(258, 3, 8);               // bits per sample
        entry(259, 3, 1);               // no compression
        entry(262, 3, 1);               // black is zero
        entry(273, 4, pixels);          // strip offset
        entry(277, 3, 1);               // samples per pixel
        entry(278, 4, quint32(height)); // rows per strip
        entry(279, 4, quint32(w * height));
        Put32(out, next);
        // Writes exactly w * height bytes, the length the directory promised. The page number
        // shifts the grey values by 80, so pages differ in content as well as in width.
        for (int i = 0; i < w * height; ++i)
            out.append(char((i * 37 + page * 80) & 0xFF));
    }
    return out;
}

// An icon file with one PNG entry per size given.
QByteArray IconWithEntries(const QList<int> &sizes)
{
    // The pictures are encoded first because the directory in front of them needs their byte
    // sizes.
    QList<QByteArray> images;
    for (int size : sizes)
        images << Png(size, size);
    QByteArray out;
    Put16(out, 0);
    Put16(out, 1);
    Put16(out, quint16(sizes.size()));
    // The picture data starts after the 6-byte header and 16 bytes per entry; two entries give 6 +
    // 32 = 38. The offset then grows by each picture's size, in the same order in which the
    // pictures are appended at the end.
    quint32 offset = quint32(6 + 16 * sizes.size());
    for (int i = 0; i < sizes.size(); ++i) {
        // Width and height take one byte each, so a size of 256 would be written as 0, which is
        // how the icon format spells 256.
        out.append(char(sizes[i])).append(char(sizes[i])).append('\0').append('\0');
        Put16(out, 1);
        Put16(out, 32);
        Put32(out, quint32(images[i].size()));
        Put32(out, offset);
        offset += quint32(images[i].size());
    }
    for (const QByteArray &image : images)
        out += image;
    return out;
}

// Copies the code units in the machine's byte order, two bytes each and without the terminating
// zero, so "new" gives 6 bytes. This is the form the tests hand to the text viewer as Data.
QByteArray Utf16(const QString &text)
{
    return QByteArray(reinterpret_cast<const char *>(text.utf16()), text.size() * 2);
}

} // namespace

TEST(CellViewWindow, ThreePageTiffShowsItsPages)
{
    TPicViewForm viewer;
    viewer.resize(500, 300);
    viewer.show();
    viewer.Setup(MultiPageTiff({30, 40, 50}));
    EXPECT_EQ(viewer.TextRzStatusPane->text(), QStringLiteral("Image Format: tif(3 Pages)"));
    ASSERT_EQ(viewer.PageComboBox->count(), 3);
    EXPECT_EQ(viewer.PageComboBox->itemText(2), QStringLiteral("3"));
    EXPECT_FALSE(viewer.PageComboBox->isHidden());
    EXPECT_EQ(viewer.PageImage().size(), QSize(30, 10));
    // Selecting an index from code does not emit activated, which Qt sends only for a user's
    // choice. The test therefore emits it itself to make the viewer change pages.
    viewer.PageComboBox->setCurrentIndex(2);
    emit viewer.PageComboBox->activated(2);
    EXPECT_EQ(viewer.PageImage().size(), QSize(50, 10));
    // The source is 8-bit grey, so this format shows that the viewer converts the page it hands
    // out.
    EXPECT_EQ(viewer.PageImage().format(), QImage::Format_ARGB32_Premultiplied);
    Shot(viewer, "image-viewer-tiff");

    // A one-page picture hides the page list again.
    viewer.Setup(Png(40, 30));
    EXPECT_EQ(viewer.TextRzStatusPane->text(), QStringLiteral("Image Format: png"));
    EXPECT_TRUE(viewer.PageComboBox->isHidden());
}

TEST(CellViewWindow, OnlyTiffPagesArePages)
{
    // Qt counts the entries of an icon as images; they are sizes of one picture, not pages.
    const QByteArray icon = IconWithEntries({32, 48});
    TPicViewForm viewer;
    viewer.Setup(icon);
    EXPECT_EQ(viewer.Picture().Kind(), QStringLiteral("ico"));
    EXPECT_EQ(viewer.Picture().PageCount(), 1);
    EXPECT_EQ(viewer.TextRzStatusPane->text(), QStringLiteral("Image Format: ico"));
    EXPECT_TRUE(viewer.PageComboBox->isHidden());
}

TEST(CellViewWindow, PngAtFiftyPercentAndFitToWindow)
{
    TPicViewForm viewer;
    viewer.resize(600, 400);
    viewer.show();
    viewer.Setup(Png(400, 300));
    // The picture is 400 by 300, so 50% gives 200 by 150 and 175% gives 700 by 525. Both the
    // pixmap and the label holding it are checked here, as the label has to follow the scaled
    // size.
    viewer.ZoomLevelComboBox->setCurrentText(QStringLiteral("50%"));
    EXPECT_EQ(viewer.Image->pixmap().size(), QSize(200, 150));
    EXPECT_EQ(viewer.Image->size(), QSize(200, 150));
    viewer.ZoomLevelComboBox->setCurrentText(QStringLiteral("175%"));
    EXPECT_EQ(viewer.Image->pixmap().size(), QSize(700, 525));

    // Fit to window keeps the proportions inside the box.
    viewer.ZoomLevelComboBox->setCurrentIndex(0);
    const QSize box = viewer.ImageScrollBox->viewport()->size();
    const QSize fit = viewer.Image->pixmap().size();
    // A fitted picture touches the box in at least one direction; which one depends on the shape
    // of the viewport, so either is accepted.
    EXPECT_TRUE(fit.width() == box.width() || fit.height() == box.height());
    EXPECT_LE(fit.width(), box.width());
    // Rounding to whole pixels moves the ratio slightly away from 4:3, hence the tolerance.
    EXPECT_NEAR(double(fit.width()) / fit.height(), 4.0 / 3.0, 0.02);
    Shot(viewer, "image-viewer-png");

    // The clipboard gets the picture at its own 400 by 300, not the pixmap scaled to the window.
    viewer.CopyToClipboard();
    EXPECT_EQ(QApplication::clipboard()->image().size(), QSize(400, 300));
}

TEST(CellViewWindow, UndecodablePictureRaisesAndClears)
{
    TPicViewForm viewer;
    // A good picture is loaded first, so that the null checks at the end prove it was cleared and
    // not merely never set.
    viewer.Setup(Png(20, 20));
    // Keeps the 8-byte PNG signature and follows it with 64 bytes that form no valid chunk: the
    // data announces itself as PNG but cannot be decoded.
    QByteArray broken = Png(20, 20).left(8) + QByteArray(64, 'x');
    EXPECT_THROW(viewer.Setup(broken), Exception);
    EXPECT_TRUE(viewer.PageImage().isNull());
    EXPECT_TRUE(viewer.Image->pixmap().isNull());
}

TEST(CellViewWindow, TextViewerViewsAndCaret)
{
    TTextViewForm viewer;
    viewer.resize(600, 300);
    viewer.show();
    viewer.Data = Utf16(QStringLiteral("A\tB\nsecond line"));
    viewer.ViewComboBox->setCurrentIndex(tvkText);
    // Data, the view and CursorPos are set before Setup, which puts them on screen.
    viewer.CursorPos = 0;
    viewer.Setup();
    // The value's own line break, as the value holds it.
    EXPECT_EQ(viewer.BigText->Text(), QStringLiteral("A\tB\nsecond line"));
    EXPECT_EQ(viewer.CaretStatusPane->text(), QStringLiteral("CaretPos: 0"));
    // Three characters, the line break and the eleven of "second line" make 15; the tab and the
    // break count as one each.
    EXPECT_EQ(viewer.LengthStatusPane->text(), QStringLiteral("Chars: 15"));

    // The caret after "sec" in the plain view...
    viewer.BigText->SetCaretXY({4, 2});
    viewer.ViewComboBox->setCurrentIndex(tvkTextCodes);
    // Stands in for the user's choice in the list, since setCurrentIndex alone does not emit
    // activated.
    emit viewer.ViewComboBox->activated(tvkTextCodes);
    EXPECT_EQ(viewer.BigText->Text(), QStringLiteral("A{>>}B{LF}\r\nsecond line"));
    // The position counts from 0 in the value itself, not in the text with codes: "A", tab, "B"
    // and the break are 4, plus 3 for "sec".
    EXPECT_EQ(viewer.CursorPos, 7);
    // ...stays after "sec" with the codes.
    EXPECT_EQ(viewer.BigText->CaretXY().Line, 2);
    EXPECT_EQ(viewer.BigText->CaretXY().Char, 4);
    // The pane shows a caret position in the plain view but stays empty while the codes are shown.
    EXPECT_TRUE(viewer.CaretStatusPane->text().isEmpty());

    // Back in the plain view the caret is where it was.
    viewer.ViewComboBox->setCurrentIndex(tvkText);
    emit viewer.ViewComboBox->activated(tvkText);
    EXPECT_EQ(viewer.BigText->CaretXY().Line, 2);
    EXPECT_EQ(viewer.BigText->CaretXY().Char, 4);
    Shot(viewer, "text-viewer-text");

    // A new value starts at the caller's position, not at the old caret.
    viewer.Data = Utf16(QStringLiteral("new"));
    viewer.CursorPos = 0;
    viewer.Setup();
    EXPECT_EQ(viewer.BigText->CaretXY().Char, 1);
}

TEST(CellViewWindow, HexViewAndUtf8Fallback)
{
    TTextViewForm viewer;
    viewer.show();
    QByteArray data;
    // Bytes 0x80 to 0x90. UTF-8 cannot start with 0x80, so decoding must fail, and 17 bytes fill
    // one dump row of 16 and start a second.
    for (int i = 0; i < 17; ++i)
        data.append(char(0x80 + i));
    viewer.Data = data;
    viewer.ViewComboBox->setCurrentIndex(tvkUtf8);
    viewer.CursorPos = 0;
    viewer.Setup();
    // Not UTF-8: the hex dump, and the list says so.
    EXPECT_EQ(viewer.ViewComboBox->currentIndex(), int(tvkHex));
    EXPECT_EQ(viewer.ViewComboBox->currentText(), QStringLiteral("HEX View"));
    EXPECT_EQ(viewer.LastViewIndex, int(tvkHex));
    EXPECT_EQ(viewer.LengthStatusPane->text(), QStringLiteral("Bytes: 17"));
    EXPECT_EQ(viewer.BigText->Text(),
              QStringLiteral("80 81 82 83 84 85 86 87 88 89 8A 8B 8C 8D 8E 8F \r\n90 "));
    EXPECT_EQ(viewer.BigText->wrapMode(), QsciScintilla::WrapNone);
    Shot(viewer, "text-viewer-hex");

    // Valid UTF-8 stays in its view; Ansi is Windows-1252.
    viewer.Data = QStringLiteral("Zo\u00eb \u20ac").toUtf8();
    // The fallback moved the list to the hex view, so the UTF-8 view has to be chosen again for
    // the new value.
    viewer.ViewComboBox->setCurrentIndex(tvkUtf8);
    viewer.Setup();
    EXPECT_EQ(viewer.ViewComboBox->currentIndex(), int(tvkUtf8));
    EXPECT_EQ(viewer.BigText->Text(), QStringLiteral("Zo\u00eb \u20ac"));
    viewer.ViewComboBox->setCurrentIndex(tvkAnsi);
    viewer.Setup();
    // The same bytes read one character each: C3 AB, which was one letter, becomes two characters,
    // and the three bytes of the euro sign become three.
    EXPECT_EQ(viewer.BigText->Text(), QStringLiteral("Zo\u00c3\u00ab \u00e2\u201a\u00ac"));
    EXPECT_TRUE(viewer.BigText->ReadOnly());
}

TEST(CellViewWindow, FindBarSearchesWithTheRightChoices)
{
    TTextViewForm viewer;
    struct TCall
    {
        QString Text;
        TFindUserChoices Choices;
    };
    QList<TCall> calls;
    // Replaces the real search, so the test sees what the find bar asks for without depending on
    // any match. It always reports a hit.
    viewer.FindRoutine = [&](SqlEditor &, IFindResultsLine *results, const QString &text,
                             TFindUserChoices choices) {
        // The viewer has no results list to fill and has to pass null for it.
        EXPECT_EQ(results, nullptr);
        calls.append({text, choices});
        return true;
    };
    viewer.show();
    viewer.Data = Utf16(QStringLiteral("one two one"));
    viewer.Setup();
    EXPECT_TRUE(viewer.FindPanel->isHidden());
    viewer.BigText->setFocus();
    QTest::keyClick(viewer.BigText, Qt::Key_F, Qt::ControlModifier);
    ASSERT_FALSE(viewer.FindPanel->isHidden());
    Shot(viewer, "text-viewer-find");

    viewer.FindEdit->setText(QStringLiteral("One"));
    // Both directions wrap around; these are the complete sets expected, so an extra choice would
    // fail the comparison too.
    const TFindUserChoices down{frucDown, frucWrap}, up{frucUp, frucWrap};
    QTest::keyClick(viewer.FindEdit, Qt::Key_Return);
    QTest::keyClick(viewer.FindEdit, Qt::Key_Return, Qt::ShiftModifier);
    QTest::keyClick(viewer.FindEdit, Qt::Key_Down);
    QTest::keyClick(viewer.FindEdit, Qt::Key_Up);
    viewer.FindBackButton->click();
    viewer.FindForwardButton->click();
    // Stops the test on a wrong count, because the loop below indexes six calls.
    ASSERT_EQ(calls.size(), 6);
    // In the order sent above: Enter, Shift+Enter, Down, Up, then the back and the forward button.
    const TFindUserChoices expected[] = {down, up, down, up, up, down};
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(calls[i].Choices, expected[i]) << i;
        EXPECT_EQ(calls[i].Text, QStringLiteral("One"));
        // Plain text, letter case ignored.
        EXPECT_FALSE(calls[i].Choices.Contains(frucMatchCase));
        EXPECT_FALSE(calls[i].Choices.Contains(frucRegEx));
    }
    EXPECT_TRUE(viewer.FindEdit->text() == QStringLiteral("One")) << "Enter typed nothing";

    // Esc in the edit closes the bar; the window stays.
    QTest::keyClick(viewer.FindEdit, Qt::Key_Escape);
    EXPECT_TRUE(viewer.FindPanel->isHidden());
    EXPECT_TRUE(viewer.isVisible());
    // Esc in the text closes the window.
    QTest::keyClick(viewer.BigText, Qt::Key_Escape);
    EXPECT_FALSE(viewer.isVisible());
}

TEST(CellViewWindow, TextEditorKeys)
{
    // A window with an application-wide Ctrl+Tab (the main window's tab switch).
    QWidget main;
    int tabSwitches = 0;
    auto *next = new QAction(&main);
    next->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Tab));
    next->setShortcutContext(Qt::ApplicationShortcut);
    main.addAction(next);
    QObject::connect(next, &QAction::triggered, [&] { ++tabSwitches; });
    main.show();

    TTextEditorForm editor(&main);
    const auto open = [&](const QString &text) {
        // Accepted is 1 and Rejected is 0, and a fresh dialog already reports 0. Starting from -1
        // shows that the key pressed in this round set the result.
        editor.setResult(-1);
        editor.SynEdit1->SetText(text);
        // Puts the caret behind the last character, column 3 for "ab", so that typed keys append.
        editor.SynEdit1->SetCaretXY({int(text.size()) + 1, 1});
        editor.show();
        editor.SynEdit1->setFocus();
    };

    open(QStringLiteral("ab"));
    // The editor has to claim the key ahead of the application-wide shortcut: the tab lands in the
    // text and the counter stays at 0.
    QTest::keyClick(editor.SynEdit1, Qt::Key_Tab, Qt::ControlModifier);
    EXPECT_EQ(editor.SynEdit1->Text(), QStringLiteral("ab\t"));
    EXPECT_EQ(tabSwitches, 0);
    QTest::keyClick(editor.SynEdit1, Qt::Key_Return);
    EXPECT_EQ(editor.SynEdit1->LineCount(), 2) << "plain Enter breaks the line";
    EXPECT_TRUE(editor.isVisible());
    Shot(editor, "text-editor");
    QTest::keyClick(editor.SynEdit1, Qt::Key_Return, Qt::ControlModifier);
    EXPECT_EQ(editor.result(), int(QDialog::Accepted));
    // Still the two lines from the plain Enter: Ctrl+Enter accepts the dialog without breaking the
    // line as well.
    EXPECT_EQ(editor.SynEdit1->LineCount(), 2);

    open(QStringLiteral("x"));
    QTest::keyClick(editor.SynEdit1, Qt::Key_Return, Qt::ShiftModifier);
    EXPECT_EQ(editor.result(), int(QDialog::Accepted));
    EXPECT_EQ(editor.SynEdit1->Text(), QStringLiteral("x"));

    open(QStringLiteral("x"));
    QTest::keyClick(editor.SynEdit1, Qt::Key_Escape);
    EXPECT_EQ(editor.result(), int(QDialog::Rejected));

    // The word-wrap box switches at once.
    editor.WrapEditorCheckBox->click();
    EXPECT_EQ(editor.SynEdit1->wrapMode(), QsciScintilla::WrapNone);
    editor.WrapEditorCheckBox->click();
    EXPECT_EQ(editor.SynEdit1->wrapMode(), QsciScintilla::WrapWord);
}
