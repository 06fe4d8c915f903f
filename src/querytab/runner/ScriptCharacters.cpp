#include "ScriptCharacters.h"

#include "foundation/encoding/DeclaredEncoding.h"
#include "platform/db/DbCharset.h"

#include <algorithm>

namespace {
// The declared set whose characters may end in an ASCII byte; one without such bytes when none.
TDbCharset DeclaredSet(const QString &Head, const TEncoding &FileEncoding)
{
    if (FileEncoding.kind() != TEncoding::Kind::Ansi)
        return {};
    const QByteArray name =
        DeclaredCharacterSetName(Head.left(DeclaredEncodingHeadChars).toLatin1()).toLatin1();
    if (name.isEmpty())
        return {};
    // The same name on either server groups bytes alike (sjis, big5, gbk).
    TDbCharset set = TDbCharset::FromMysql(name);
    if (!set.HasAsciiTrailBytes())
        set = TDbCharset::FromPostgres(name);
    return set;
}
} // namespace

bool ScriptKeepsCharactersWhole(const QString &Head, const TEncoding &FileEncoding)
{
    return DeclaredSet(Head, FileEncoding).HasAsciiTrailBytes();
}

QString ScriptByDeclaredCharacters(const QString &Text, const QString &Head,
                                   const TEncoding &FileEncoding)
{
    const TDbCharset set = DeclaredSet(Head, FileEncoding);
    if (!set.HasAsciiTrailBytes())
        return Text;
    return set.KeptByCharacters(FileEncoding.GetBytes(Text));
}

QString ScriptByDeclaredCharacters(const QString &Text, const QString &Head,
                                   const TEncoding &FileEncoding,
                                   const std::vector<std::pair<int, int>> &Spliced)
{
    if (!ScriptKeepsCharactersWhole(Head, FileEncoding))
        return Text;
    // A character never spans a line break, where a file goes in: each own part is whole.
    QString out;
    out.reserve(Text.size());
    qsizetype own = 0; // where the run's own text goes on
    for (const auto &[start, end] : Spliced) {
        if (start > own)
            out += ScriptByDeclaredCharacters(Text.mid(own, start - own), Head, FileEncoding);
        if (end > own) {
            out += Text.mid(std::max<qsizetype>(start, own), end - std::max<qsizetype>(start, own));
            own = end;
        }
    }
    out += ScriptByDeclaredCharacters(Text.mid(own), Head, FileEncoding);
    return out;
}
