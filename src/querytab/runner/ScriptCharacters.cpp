#include "ScriptCharacters.h"

#include "EditorScriptParse.h"

#include "editoraids/editor/SqlEditor.h"
#include "foundation/encoding/CharacterSetChanges.h"
#include "foundation/encoding/DeclaredEncoding.h"
#include "platform/KeptBytesUtf8.h"
#include "platform/db/DbCharset.h"

#include <algorithm>


bool MayDeclareCharacterSet(const TEncoding &FileEncoding)
{
    return FileEncoding.kind() == TEncoding::Kind::Ansi;
}

TDbCharset DeclaredCharacterSet(const QString &Head, const TEncoding &FileEncoding)
{
    if (!MayDeclareCharacterSet(FileEncoding))
        return {};
    const QByteArray name =
        CharacterSetChangesOf(ScriptTextAsBytes(Head, FileEncoding)).Name.toLatin1();
    if (name.isEmpty())
        return {};
    // The same name on either server groups bytes alike (sjis, big5, gbk).
    TDbCharset set = TDbCharset::FromMysql(name);
    if (!set.HasAsciiTrailBytes())
        set = TDbCharset::FromPostgres(name);
    return set;
}

bool ScriptKeepsCharactersWhole(const QString &Head, const TEncoding &FileEncoding)
{
    return DeclaredCharacterSet(Head, FileEncoding).HasAsciiTrailBytes();
}

QString ScriptByDeclaredCharacters(const QString &Text, const QString &Head,
                                   const TEncoding &FileEncoding)
{
    const TDbCharset set = DeclaredCharacterSet(Head, FileEncoding);
    if (!set.HasAsciiTrailBytes())
        return Text;
    return set.KeptByCharacters(FileEncoding.GetBytes(Text));
}

QString ScriptByDeclaredCharacters(const QString &Text, const QString &Head,
                                   const TEncoding &FileEncoding, const TStartFiles &Files)
{
    // A character never spans a line break, where a file goes in: each part is whole.
    QString out;
    out.reserve(Text.size());
    for (const TStartFiles::TTextPart &part : Files.TextParts(int(Text.size()))) {
        const QString text = Text.mid(part.Start, part.End - part.Start);
        out += part.Head ? ScriptByDeclaredCharacters(text, *part.Head, part.Encoding)
                         : ScriptByDeclaredCharacters(text, Head, FileEncoding);
    }
    return out;
}

QString SessionReadsOtherwise(const QString &Text, const QByteArray &SessionSet, bool Mysql,
                              const TDbCharset &Cut)
{
    if (SessionSet.isEmpty() ||
        std::none_of(Text.begin(), Text.end(), [](QChar c) { return c.unicode() >= 0x80; }))
        return {};
    const TDbCharset session =
        Mysql ? TDbCharset::FromMysql(SessionSet) : TDbCharset::FromPostgres(SessionSet);
    // Text cut by such a set is read by it alone; other text byte by byte, as every set
    // without such characters reads its ASCII bytes.
    if (Cut.HasAsciiTrailBytes() ? Cut.Name().compare(session.Name(), Qt::CaseInsensitive) == 0
                                 : !session.HasAsciiTrailBytes())
        return {};
    return QString::fromLatin1(SessionSet);
}

namespace {

// Read as they are: an ANSI file's bytes from 0x80 up, a UTF-8 file's stray ones.
bool HoldsBytesReadAsTheyAre(QStringView Text, const TEncoding &FileEncoding)
{
    return FileEncoding.kind() == TEncoding::Kind::Ansi
               ? std::any_of(Text.begin(), Text.end(), [](QChar c) { return c.unicode() >= 0x80; })
               : KeptBytesUtf8::HoldsKeptBytes(Text);
}

// The same read from the editor's bytes (each character past ASCII is bytes from 0x80 up).
bool HoldsBytesReadAsTheyAre(QByteArrayView Bytes, const TEncoding &FileEncoding)
{
    return FileEncoding.kind() == TEncoding::Kind::Ansi
               ? std::any_of(Bytes.begin(), Bytes.end(), [](char c) { return uchar(c) >= 0x80; })
               : KeptBytesUtf8::BytesHoldKeptBytes(Bytes);
}

QString Unreadable(const QString &Path, const QString &Text, const TEncoding &FileEncoding)
{
    const TCharacterSetChanges changes =
        CharacterSetChangesOf(ScriptTextAsBytes(Text, FileEncoding));
    const QString name = changes.Conflict.isEmpty() ? changes.Name : changes.Conflict;
    if (name.isEmpty())
        return {};
    const bool ansi = FileEncoding.kind() == TEncoding::Kind::Ansi;
    TDbCharset set = TDbCharset::FromMysql(name.toLatin1());
    if (!set.Convertible() || !set.HasAsciiTrailBytes()) {
        const TDbCharset pg = TDbCharset::FromPostgres(name.toLatin1());
        if (pg.Convertible() && (pg.HasAsciiTrailBytes() || !set.Convertible()))
            set = pg;
    }
    // A set not known here: how its bytes group is not known, so neither is where a literal
    // ends. A set whose characters may end in an ASCII byte is read by them only in text held
    // byte by byte.
    if (changes.Conflict.isEmpty() && set.Convertible() && (ansi || !set.HasAsciiTrailBytes()))
        return {};
    if (!changes.Conflict.isEmpty())
        return QStringLiteral("Script \"%1\" not run: it changes the character set its text is "
                              "read in (to %2), and text read in more than one set cannot be read "
                              "here.")
            .arg(Path, name);
    return QStringLiteral("Script \"%1\" not run: the character set %2 it declares cannot be read "
                          "here.")
        .arg(Path, name);
}

} // namespace

QString UnreadableDeclaredCharacters(const QString &Path, const QString &Text,
                                     const TEncoding &FileEncoding)
{
    // Text read as characters goes out converted character by character: only bytes held as
    // they are are read by the declared set.
    return HoldsBytesReadAsTheyAre(Text, FileEncoding) ? Unreadable(Path, Text, FileEncoding)
                                                       : QString();
}

QString UnreadableDeclaredCharacters(const QString &Path, const SqlEditor &Editor,
                                     const TEncoding &FileEncoding)
{
    return HoldsBytesReadAsTheyAre(Editor.DocumentBytes(), FileEncoding)
               ? Unreadable(Path, EditorScriptText(Editor), FileEncoding)
               : QString();
}
