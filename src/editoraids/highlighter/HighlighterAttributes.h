#pragma once

#include <QColor>
#include <QObject>
#include <QString>

// One display attribute of a highlighter: colours and font style of a kind of token. An
// invalid colour means "none": the editor's own colour is used.
class THighlighterAttributes : public QObject
{
    Q_OBJECT
public:
    enum FontStyle
    {
        fsBold = 1,
        fsItalic = 2,
        fsUnderline = 4,
        fsStrikeOut = 8
    };

    THighlighterAttributes(const QString &name, const QString &friendlyName,
                           QObject *parent = nullptr);

    const QString &Name() const { return m_name; }
    const QString &FriendlyName() const { return m_friendlyName; }

    QColor Foreground() const { return m_foreground; }
    QColor Background() const { return m_background; }
    int Style() const { return m_style; }

    void SetForeground(const QColor &color);
    void SetBackground(const QColor &color);
    void SetStyle(int style);

signals:
    void changed();

private:
    QString m_name;
    QString m_friendlyName;
    QColor m_foreground;
    QColor m_background;
    int m_style = 0;
};
