#include "SqlTextPrinter.h"

#include "PrinterInfo.h"
#include "PrintingSystem.h"

#include <Qsci/qsciscintilla.h>

#include <QFont>
#include <QPainter>

#include <vector>

namespace {

// Every style the editor can hold, so the copy draws exactly as the original.
void CopyStyles(const QsciScintilla &From, QsciScintilla &To)
{
    using B = QsciScintillaBase;
    char font[256];
    for (unsigned long s = 0; s < 256; ++s) {
        To.SendScintilla(B::SCI_STYLESETFORE, s, From.SendScintilla(B::SCI_STYLEGETFORE, s));
        To.SendScintilla(B::SCI_STYLESETBACK, s, From.SendScintilla(B::SCI_STYLEGETBACK, s));
        To.SendScintilla(B::SCI_STYLESETBOLD, s, From.SendScintilla(B::SCI_STYLEGETBOLD, s));
        To.SendScintilla(B::SCI_STYLESETITALIC, s, From.SendScintilla(B::SCI_STYLEGETITALIC, s));
        To.SendScintilla(B::SCI_STYLESETUNDERLINE, s,
                         From.SendScintilla(B::SCI_STYLEGETUNDERLINE, s));
        To.SendScintilla(B::SCI_STYLESETSIZEFRACTIONAL, s,
                         From.SendScintilla(B::SCI_STYLEGETSIZEFRACTIONAL, s));
        font[0] = 0;
        From.SendScintilla(B::SCI_STYLEGETFONT, s, static_cast<void *>(font));
        if (font[0])
            To.SendScintilla(B::SCI_STYLESETFONT, uintptr_t(s), font);
    }
}

} // namespace

TSqlTextPrinter::TSqlTextPrinter() : FCopy(std::make_unique<QsciScintilla>())
{
    FCopy->setUtf8(true);
    FCopy->setTabWidth(8);
    FCopy->setMarginWidth(1, 0);
}

TSqlTextPrinter::~TSqlTextPrinter() = default;

void TSqlTextPrinter::Assign(QsciScintilla &Source)
{
    using B = QsciScintillaBase;
    CopyStyles(Source, *FCopy);
    // Style the whole text first: highlighting is done lazily for what is on screen.
    Source.SendScintilla(B::SCI_COLOURISE, 0UL, -1L);
    const long length = Source.SendScintilla(B::SCI_GETLENGTH);
    std::vector<char> cells(size_t(length) * 2 + 2, 0);
    Source.SendScintilla(B::SCI_GETSTYLEDTEXT, 0L, length, cells.data());
    FCopy->SendScintilla(B::SCI_CLEARALL);
    FCopy->SendScintilla(B::SCI_ADDSTYLEDTEXT, uintptr_t(length * 2),
                         static_cast<const char *>(cells.data()));
    FLayoutKey.clear();
    FSelStart = Source.SendScintilla(B::SCI_GETSELECTIONSTART);
    FSelEnd = Source.SendScintilla(B::SCI_GETSELECTIONEND);
}

void TSqlTextPrinter::AssignPlainText(const QString &Text, const QFont &Font)
{
    using B = QsciScintillaBase;
    FCopy->setFont(Font);
    FCopy->SendScintilla(B::SCI_STYLECLEARALL);
    FCopy->setText(Text);
    FLayoutKey.clear();
    FSelStart = FSelEnd = 0;
}

long TSqlTextPrinter::Length() const
{
    return FCopy->SendScintilla(QsciScintillaBase::SCI_GETLENGTH);
}

void TSqlTextPrinter::Prepare()
{
    using B = QsciScintillaBase;
    FCopy->SendScintilla(B::SCI_SETPRINTCOLOURMODE,
                         PrintPlainText ? B::SC_PRINT_BLACKONWHITE : B::SC_PRINT_COLOURONWHITE);
    // The formatter sizes a printed line number margin itself; any width switches it on.
    FCopy->setMarginType(0, QsciScintilla::NumberMargin);
    FCopy->setMarginWidth(0, PrintLineNumbers ? 1 : 0);
    FCopy->setMarginWidth(1, 0);
    FCopy->setMarginWidth(2, 0);
}

void TSqlTextPrinter::Setup(QPaintDevice &Device, TKorvanePrintingSystem &BPS)
{
    using B = QsciScintillaBase;
    Prepare();
    const TKorvanePrinterInfo &info = BPS.PrnInfo();
    FArea = QRect(QPoint(BPS.LeftMarginPixels(), BPS.TopMarginPixels()),
                  QPoint(info.PageWidthPixels - BPS.RightMarginPixels() - 1,
                         info.PageHeightPixels - BPS.BottomMarginPixels() - 1));
    const long length = FCopy->SendScintilla(B::SCI_GETLENGTH);
    FStart = 0;
    FEnd = length;
    if (BPS.PrtDlgPrintSelection && HasSelection()) {
        FStart = FSelStart;
        FEnd = FSelEnd;
        // The formatter prints whole lines up to the one holding the end: a selection that
        // ends at a line's start must not bring that line along.
        const long endLine = FCopy->SendScintilla(B::SCI_LINEFROMPOSITION, FEnd);
        if (FEnd > FStart && FCopy->SendScintilla(B::SCI_POSITIONFROMLINE, endLine) == FEnd)
            FEnd = FCopy->SendScintilla(B::SCI_GETLINEENDPOSITION, endLine - 1);
    }
    // Pagination runs before and after the print dialog; when neither the sheet, the range
    // nor the flags changed, the pages are the same and the text is not laid out again.
    const QString key = QStringLiteral("%1,%2,%3,%4|%5-%6|%7%8|%9")
                            .arg(FArea.left())
                            .arg(FArea.top())
                            .arg(FArea.right())
                            .arg(FArea.bottom())
                            .arg(FStart)
                            .arg(FEnd)
                            .arg(int(PrintLineNumbers))
                            .arg(int(PrintPlainText))
                            .arg(Device.logicalDpiY());
    if (key == FLayoutKey) {
        BPS.NumPages = int(FPageStarts.size());
        return;
    }
    // A layout stopped half way is no layout.
    FLayoutKey.clear();
    FPageStarts.clear();
    if (FArea.width() > 0 && FArea.height() > 0) {
        QPainter measure(&Device);
        long pos = FStart;
        while (pos < FEnd) {
            if (CheckStop)
                CheckStop();
            FPageStarts.append(pos);
            const long next =
                FCopy->SendScintilla(B::SCI_FORMATRANGE, 0UL, &measure, FArea, pos, FEnd);
            // A page that takes nothing (a sheet too small for one line) would never end.
            if (next <= pos)
                break;
            pos = next;
        }
    }
    FLayoutKey = key;
    BPS.NumPages = int(FPageStarts.size());
}

void TSqlTextPrinter::DrawPage(QPainter &Painter, int CurrentPage)
{
    using B = QsciScintillaBase;
    if (CurrentPage < 1 || CurrentPage > FPageStarts.size())
        return;
    if (CheckStop)
        CheckStop();
    FCopy->SendScintilla(B::SCI_FORMATRANGE, 1UL, &Painter, FArea, FPageStarts[CurrentPage - 1],
                         FEnd);
}
