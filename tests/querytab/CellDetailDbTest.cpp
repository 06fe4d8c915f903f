// The cell detail and the text editor of a query tab on each test server: a keyed table with
// a picture, a PDF, a long text, a short text and (where the server has it) a var-bytes
// column, bound to the tab's grid; each cell opens its viewer, and the text editor's value
// and file reach the server through the record edit.
#include "querytab/tabform/TabForm.h"
#include "support/FakeTabInfo.h"
#include "support/SavedOptions.h"
#include "support/SharedEditorObjectsScope.h"

#include "editoraids/editor/SqlEditor.h"
#include "editoraids/routines/SharedEditorObjects.h"
#include "foundation/dialogs/ScriptedDialogProvider.h"
#include "foundation/options/OptionHandler.h"
#include "foundation/strings/TimeTexts.h"
#include "platform/DbTestBackends.h"
#include "platform/Exception.h"
#include "platform/db/DbParam.h"
#include "platform/db/DbParams.h"
#include "resultgrid/cellview/CellViewerWindows.h"
#include "resultgrid/cellview/PicViewForm.h"
#include "resultgrid/cellview/TextEditorForm.h"
#include "resultgrid/cellview/TextViewForm.h"

#include <QBuffer>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QPainter>
#include <QUrl>

#include <gtest/gtest.h>

using namespace DbTest;

namespace {

// Gives the same bytes at each call: EachCellOpensItsViewer calls it again to work out the length
// the status pane must show for the stored picture.
QByteArray Png()
{
    QImage image(64, 48, QImage::Format_RGB32);
    image.fill(Qt::yellow);
    // The painter is a temporary that ends with this statement, so painting on the image is
    // finished before save reads it.
    QPainter(&image).fillRect(8, 8, 30, 20, Qt::blue);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// A PDF that is plain ASCII, as small ones are.
const QByteArray kPdf = "%PDF-1.1\n1 0 obj << /Type /Catalog >> endobj\ntrailer << /Root 1 0 R "
                        ">>\n%%EOF\n";

// Every test starts with one row, id 1, in a fresh table and with a tab that is shown but has no
// data. A test calls Bind to load the row into the grid, then acts through the tab and reads the
// result from the viewers, the scripted dialogs or the server.
class CellDetailDb : public ServerTest
{
protected:
    void SetUp() override
    {
        ServerTest::SetUp();
        // A skip in the base SetUp only returns from that function, so it must be asked for here.
        // The tab then stays null.
        if (IsSkipped())
            return;
        if (!GetOptionHandler()->Exists(QStringLiteral("TabSize")))
            GetOptionHandler()->SetupOptions();
        tab = std::make_unique<TTabForm>(info, nullptr);
        tab->resize(900, 500);
        tab->show();
        tab->TabInitialize();
        // Notes the address in place of starting a browser and reports success, so a test can
        // count the launches.
        tab->OpenUrl = [this](const QUrl &url) {
            opened << url.toString();
            return true;
        };

        TypeNames t = Types(kind);
        // A plain MySQL blob ends at 65,535 bytes, and the file test stores 70,000 in pic.
        if (kind == Kind::Mysql)
            t.Blob = QStringLiteral("longblob");
        // Var-bytes: PostgreSQL has none (bytea is a large object).
        hasVarBytes = kind != Kind::Pg;
        const QString varBytes = kind == Kind::Firebird
                                     ? QStringLiteral("varchar(16) character set octets")
                                     : QStringLiteral("varbinary(16)");
        // vb is made on every server, as a blob where there are no var-bytes, so that the insert,
        // the select and the column numbers stay the same for all backends.
        table = CreateTable("cd", QStringLiteral("id integer NOT NULL PRIMARY KEY, pic %1, doc %1, "
                                                 "memo %2, url varchar(80), vb %3")
                                      .arg(t.Blob, t.Text, hasVarBytes ? varBytes : t.Blob));
        auto insert = Query(QStringLiteral("INSERT INTO %1 (id, pic, doc, memo, url, vb) VALUES "
                                           "(1, :pic, :doc, :memo, :url, :vb)")
                                .arg(table));
        insert->Params().ParamByName(QStringLiteral("pic")).SetValue(Png());
        insert->Params().ParamByName(QStringLiteral("doc")).SetValue(kPdf);
        insert->Params().ParamByName(QStringLiteral("memo")).SetValue(memo);
        // The blanks around the address are on purpose: the browser must get it trimmed, while the
        // text viewer must show it with them.
        insert->Params()
            .ParamByName(QStringLiteral("url"))
            .SetValue(QStringLiteral("  https://example.com/x  "));
        // FE never occurs in UTF-8, so these three bytes cannot pass as text.
        insert->Params().ParamByName(QStringLiteral("vb")).SetValue(QByteArray("\x01\x02\xFE", 3));
        insert->ExecSQL();
    }
    // Runs after a skipped SetUp too, hence the check for a null tab. The grid was given a bare
    // pointer to the query, so it is detached first, then the tab goes, and only then the query.
    void TearDown() override
    {
        if (tab) {
            tab->GridManager.SetEmptyMode();
            tab->GridManager.SetDataSet(nullptr, 0, false);
        }
        tab.reset();
        query.reset();
        savedOptions.Restore();
        ServerTest::TearDown();
    }
    // Runs the select and shows it in the grid. Display columns count from 1 in the order of the
    // select list: id 1, pic 2, doc 3, memo 4, url 5, vb 6. The grid is emptied first because
    // assigning to query destroys the data set of an earlier Bind.
    void Bind(bool forEdit)
    {
        tab->GridManager.SetEmptyMode();
        query = Query(
            QStringLiteral("SELECT id, pic, doc, memo, url, vb FROM %1 ORDER BY id").arg(table));
        query->Open();
        if (forEdit) {
            // As the query worker does after opening a result to be edited.
            query->SetEditRequested(true);
            // The answer is dropped here; a test that needs editing looks at the grid mode after
            // Bind.
            query->CanModify();
        }
        tab->GridManager.SetDataSet(query.get(), -1, false);
    }
    void SetOption(const QString &name, const QString &value) { savedOptions.Set(name, value); }
    // Reads the column with a query of its own, so the answer comes from the server and not from
    // what the grid or its data set holds.
    QByteArray ServerBytes(const QString &column)
    {
        auto q = Query(QStringLiteral("SELECT %1 FROM %2 WHERE id = 1").arg(column, table));
        q->Open();
        return q->Fields(0)->AsBytes();
    }
    TTextViewForm *TextViewer() { return TCellViewerWindows::TextViewer(nullptr, false); }
    // Empty when there is no text viewer or it is hidden, so a cell that opened nothing fails the
    // comparison instead of crashing.
    QString ShownView()
    {
        TTextViewForm *viewer = TextViewer();
        return viewer && viewer->isVisible() ? viewer->ViewComboBox->currentText() : QString();
    }

    // Members are destroyed from the last to the first, so the order matters: scope uses dialogs
    // and must follow it, and tab was built on info and must follow that.
    SharedEditorObjectsScope shared;
    TScriptedDialogProvider dialogs;
    TDialogProviderScope scope{dialogs};
    FakeTabInfo info;
    std::unique_ptr<TTabForm> tab;
    std::unique_ptr<TDbQuery> query;
    QString table;
    bool hasVarBytes = false;
    // A bare LF and a letter outside ASCII: the first shows which line break the editor detects,
    // the second that the text survives the server's encoding.
    const QString memo = QStringLiteral("first line\nZo\u00eb's second line");
    // Never cleared within a test, so the count covers all launches since SetUp.
    QStringList opened;
    TSavedOptions savedOptions{true}; // set even where the value looks unchanged
};

} // namespace

TEST_P(CellDetailDb, EachCellOpensItsViewer)
{
    Bind(false);
    ASSERT_EQ(tab->ResultsGrid().GridMode(), gmBrowse);
    const int row = 1;

    // The picture: the image viewer with the size, the format and both timings.
    tab->ShowCellDetailAt(2, row);
    TPicViewForm *pic = TCellViewerWindows::PicViewer(nullptr, false);
    ASSERT_NE(pic, nullptr);
    EXPECT_TRUE(pic->isVisible());
    EXPECT_EQ(pic->LengthStatusPane->text(), SizeToText(Png().size(), false));
    // The two timings differ from run to run, so only their place and digits are checked.
    EXPECT_TRUE(pic->TextRzStatusPane->text().contains(
        QRegularExpression(QStringLiteral("^Image Format: png Timings:  Stream Test: \\d+ "
                                          "Image Setup: \\d+$"))))
        << pic->TextRzStatusPane->text().toStdString();
    EXPECT_EQ(pic->PageImage().size(), QSize(64, 48));
    EXPECT_FALSE(TextViewer() && TextViewer()->isVisible());

    // The PDF is no picture: its bytes as UTF-8 text.
    tab->ShowCellDetailAt(3, row);
    EXPECT_EQ(ShownView(), QStringLiteral("UTF8 View"));
    EXPECT_EQ(TextViewer()->Data, kPdf);

    // The long text: the cell's text.
    tab->ShowCellDetailAt(4, row);
    EXPECT_EQ(ShownView(), QStringLiteral("Text View"));
    EXPECT_EQ(TextViewer()->BigText->Text(), QString(memo));

    // Var-bytes: the hex dump.
    tab->ShowCellDetailAt(6, row);
    if (hasVarBytes) {
        EXPECT_EQ(ShownView(), QStringLiteral("HEX View"));
        // Each byte gives two digits and a blank, the last one too: three bytes make nine
        // characters.
        EXPECT_EQ(TextViewer()->BigText->Text(), QStringLiteral("01 02 FE "));
    }

    // A web address opens the browser only when the options allow it.
    SetOption(QStringLiteral("ShowURLsInBrowser"), QStringLiteral("0"));
    tab->ShowCellDetailAt(5, row);
    EXPECT_TRUE(opened.isEmpty());
    EXPECT_EQ(ShownView(), QStringLiteral("Text View"));
    SetOption(QStringLiteral("ShowURLsInBrowser"), QStringLiteral("1"));
    tab->ShowCellDetailAt(5, row);
    // Comparing the whole list also proves that the call made with the option off added nothing.
    EXPECT_EQ(opened, QStringList{QStringLiteral("https://example.com/x")});
    SetOption(QStringLiteral("NoURLLaunching"), QStringLiteral("1"));
    tab->ShowCellDetailAt(5, row);
    // NoURLLaunching wins although ShowURLsInBrowser is still 1: the list keeps its one address
    // and the cell is shown as text.
    EXPECT_EQ(opened.size(), 1);
    EXPECT_EQ(TextViewer()->BigText->Text(), QStringLiteral("  https://example.com/x  "));
}

// The cell begins like a PNG: 16 bytes cover the 8-byte signature and the length and type of the
// first chunk. The 40 letters after them are no valid header, so the data looks like a picture but
// cannot be decoded. The error must reach the caller, with no text viewer opened instead.
TEST_P(CellDetailDb, APictureThatDoesNotDecodeIsReported)
{
    auto update = Query(QStringLiteral("UPDATE %1 SET pic = :pic WHERE id = 1").arg(table));
    update->Params()
        .ParamByName(QStringLiteral("pic"))
        .SetValue(Png().left(16) + QByteArray(40, 'z'));
    update->ExecSQL();
    Bind(false);
    if (TTextViewForm *viewer = TextViewer())
        viewer->hide();
    try {
        tab->ShowCellDetailAt(2, 1);
        ADD_FAILURE() << "no error";
    } catch (const Exception &e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Blob is not a displayable image."));
    }
    EXPECT_FALSE(TextViewer() && TextViewer()->isVisible());
}

TEST_P(CellDetailDb, TextEditorValueAndFileReachTheServer)
{
    Bind(true);
    // Whether a result can be edited depends on the driver, so a grid left in browse mode skips
    // the test rather than failing it.
    if (tab->ResultsGrid().GridMode() == gmBrowse)
        GTEST_SKIP() << "the table is not editable through this backend's driver";
    // The cell detail does nothing in an edit mode.
    if (TTextViewForm *viewer = TextViewer())
        viewer->hide();
    tab->ResultsGrid().MoveCurrentCell(4, 1, true, true);
    tab->ShowCellDetail();
    EXPECT_FALSE(TextViewer() && TextViewer()->isVisible());

    // The memo in the text editor as stored (its LF found and kept); three lines come back
    // joined by the CR LF chosen.
    QString seenText, seenBreak;
    // The answer must be set before ShowTextEditor, which runs it in place of the modal dialog. It
    // plays the user: notes what the editor shows, types new text, picks a line break and accepts.
    dialogs.AnswerModal([&](QDialog &d) {
        auto &editor = static_cast<TTextEditorForm &>(d);
        seenText = editor.SynEdit1->Text();
        seenBreak = editor.EOLComboBox->currentText();
        editor.SynEdit1->SetText(QStringLiteral("a\nb\nc"));
        editor.EOLComboBox->setCurrentText(QStringLiteral("CRLF"));
        return int(QDialog::Accepted);
    });
    tab->ShowTextEditor();
    EXPECT_EQ(seenBreak, QStringLiteral("LF"));
    EXPECT_EQ(seenText, QString(memo));
    ASSERT_TRUE(tab->isEditingData());
    // Until EndEdit the new text waits in the column's info; "a\nb\nc" has grown from 5 to 7
    // characters, as each LF became CR LF.
    TColInfo *memoInfo = tab->ResultsGrid().GetColInfo(4, citDisplay);
    EXPECT_TRUE(memoInfo->Modified);
    EXPECT_EQ(memoInfo->NewEditValue, QStringLiteral("a\r\nb\r\nc"));
    // The editor window is shared, so it must not keep the cell's text after closing.
    EXPECT_TRUE(TCellViewerWindows::TextEditor()->SynEdit1->Text().isEmpty());

    // A large object asks for a file instead.
    const QString path = dir.filePath(QStringLiteral("pic.bin"));
    QByteArray bytes(70000, Qt::Uninitialized);
    // As 31 is odd, any 256 bytes in a row hold every byte value once, zero, CR and LF among them:
    // 7, 38, 69 and so on, with 255 at index 8 and 30 at index 9. A conversion to text on the way
    // would show.
    for (int i = 0; i < bytes.size(); ++i)
        bytes[i] = char(i * 31 + 7);
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
    file.close();
    dialogs.AnswerFile(path);
    // Still row 1, so the memo and the picture are sent by the same EndEdit.
    tab->ResultsGrid().MoveCurrentCell(2, 1, true, true);
    tab->ShowTextEditor();
    // Exactly one: the memo was edited without asking for a file.
    ASSERT_EQ(dialogs.FileDialogs().size(), 1);
    EXPECT_EQ(tab->ResultsGrid().GetColInfo(2, citDisplay)->NewEditFilename, path);

    ASSERT_TRUE(tab->ResultsGrid().EndEdit(false, TEditContext::ecUser))
        << dialogs.MessageTexts().join("\n").toStdString();
    EXPECT_EQ(QString::fromUtf8(ServerBytes(QStringLiteral("memo"))),
              QStringLiteral("a\r\nb\r\nc"));
    EXPECT_EQ(ServerBytes(QStringLiteral("pic")), bytes);
}

INSTANTIATE_TEST_SUITE_P(Backends, CellDetailDb,
                         ::testing::Values("pg", "odbc_sqlite", "mysql", "firebird"),
                         [](const ::testing::TestParamInfo<std::string> &info) {
                             // The parameter ends the test's name, where GoogleTest takes only
                             // letters, digits and underscores; a new backend name must keep to
                             // that.
                             return info.param;
                         });
