#pragma once

#include <QString>

// The kinds of COLUMN setting.
enum TColSettingType
{
    csHeading,
    csFormat,
    csJustify,
    csAlias,
    csNullText,
    csOnOff,
    csBlobExt
};

// Horizontal alignment of a column's caption and cells; the ordinals are those of the grid's
// alignment type, which this stands in for until the grid is linked in.
enum class TColAlignment
{
    taLeftJustify,
    taRightJustify,
    taCenter
};

// The COLUMN settings of one column name, read by the grid manager when it lays out a result.
class TColSettingsObj
{
public:
    // What FHeading holds while no heading is set.
    static QString HeadingNotSet() { return QStringLiteral("zzKvz"); }

    bool FOn = true;
    QString FName; // the column name as first given
    QString FHeading = HeadingNotSet();
    QString FFormat;  // display mask
    QString FJustify; // one upper-case letter
    QString FAlias;
    QString FNullText;
    QString FBlobExtension;

    // The heading, or Default while none is set (an empty heading is a heading).
    QString GetHeading(const QString &Default) const;
    // R, C and L justify; anything else keeps Default.
    TColAlignment GetAlignment(TColAlignment Default) const;
};
