#pragma once

#include <QList>
#include <QRect>
#include <QString>

#include <functional>
#include <memory>

class QFont;
class QPaintDevice;
class QPainter;
class QsciScintilla;
class TKorvanePrintingSystem;

// Prints editor text through the editor's own page formatter, from a hidden copy that holds
// the same text and styling (tab width 8), so printing never touches the editor on screen.
// Pages are formatted by our own loop: page n starts where page n - 1 ended.
class TSqlTextPrinter
{
public:
    TSqlTextPrinter();
    ~TSqlTextPrinter();

    // Copies the text, its highlighting, its styles and its selection from an editor.
    void Assign(QsciScintilla &Source);
    // Plain text in one font, without highlighting or selection (the text and log pages).
    void AssignPlainText(const QString &Text, const QFont &Font);

    bool HasSelection() const { return FSelStart < FSelEnd; }
    // The text's length in bytes.
    long Length() const;
    bool PrintLineNumbers = false;
    bool PrintPlainText = false;
    // Called before each page is laid out or drawn; it throws to stop the work.
    std::function<void()> CheckStop;

    // Paginates for the printer's metrics and stores the page count in the printing system.
    void Setup(QPaintDevice &Device, TKorvanePrintingSystem &BPS);
    void DrawPage(QPainter &Painter, int CurrentPage);
    int PageCount() const { return int(FPageStarts.size()); }

private:
    void Prepare();
    std::unique_ptr<QsciScintilla> FCopy;
    QList<long> FPageStarts;
    long FSelStart = 0, FSelEnd = 0;
    long FStart = 0, FEnd = 0;
    QRect FArea;
    QString FLayoutKey; // what the page starts were computed for
};
