#pragma once

#include <QByteArray>
#include <QStringList>

// The list of sheets in a package's extended properties (docProps/app.xml): HeadingPairs
// names each group of document parts with its count ("Worksheets", 3; a localised program
// writes its own word) and TitlesOfParts lists the parts of all groups in that order. The
// group whose titles are exactly OldSheets gets NewSheets instead, with its count and the
// vector sizes to match. Answers the rewritten part, or an empty array when no group lists
// OldSheets or the part cannot be read (it is then best left as it is).
QByteArray RewriteAppSheetList(const QByteArray &AppXml, const QStringList &OldSheets,
                               const QStringList &NewSheets);
