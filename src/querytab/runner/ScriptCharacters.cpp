#include "ScriptCharacters.h"

#include "foundation/encoding/DeclaredEncoding.h"
#include "platform/db/DbCharset.h"

QString ScriptByDeclaredCharacters(const QString &Text, const QString &WholeScript,
                                   const TEncoding &FileEncoding)
{
    if (FileEncoding.kind() != TEncoding::Kind::Ansi)
        return Text;
    const QByteArray name =
        DeclaredCharacterSetName(WholeScript.left(DeclaredEncodingHeadChars).toLatin1()).toLatin1();
    if (name.isEmpty())
        return Text;
    // The same name on either server groups bytes alike (sjis, big5, gbk).
    TDbCharset set = TDbCharset::FromMysql(name);
    if (!set.HasAsciiTrailBytes())
        set = TDbCharset::FromPostgres(name);
    if (!set.HasAsciiTrailBytes())
        return Text;
    return set.KeptByCharacters(FileEncoding.GetBytes(Text));
}
