#include "RegistryFormat.h"

#include <QStringDecoder>

#include <algorithm>

namespace {

const QString kHeader = QStringLiteral("Windows Registry Editor Version 5.00");
// Comment lines, which other readers of the format skip. A file that has the first must have
// the second, or it was cut short: a cut at a line end would otherwise still parse.
const QString kOpeningLine =
    QStringLiteral("; Written by Tavrimoor: a complete file ends with \"; End of file\".");
const QString kClosingLine = QStringLiteral("; End of file");

bool sameName(const QString &a, const QString &b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

// Appends the text with backslash, quote, line breaks and U+0000 escaped; the runs between
// them are copied whole.
void appendEscaped(QString &out, QStringView text)
{
    const char16_t *chars = text.utf16();
    qsizetype run = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = chars[i];
        if (c > u'\\' || (c != u'\\' && c != u'"' && c != u'\n' && c != u'\r' && c != 0))
            continue;
        out += text.sliced(run, i - run);
        switch (c) {
        case u'\\':
            out += u"\\\\";
            break;
        case u'"':
            out += u"\\\"";
            break;
        case u'\n':
            out += u"\\n";
            break;
        case u'\r':
            out += u"\\r";
            break;
        default:
            out += u"\\0";
        }
        run = i + 1;
    }
    out += text.sliced(run);
}

// Reads a quoted text starting at line[pos] == '"'; pos ends after the closing quote. The runs
// between escapes are taken whole (a settings file may hold hundreds of thousands of values).
bool readQuoted(QStringView line, qsizetype &pos, QString &out)
{
    ++pos;
    out.clear();
    qsizetype run = pos;
    const char16_t *chars = line.utf16();
    while (pos < line.size()) {
        const char16_t c = chars[pos];
        if (c == u'"') {
            out += line.mid(run, pos - run);
            ++pos;
            return true;
        }
        if (c == u'\\' && pos + 1 < line.size()) {
            out += line.mid(run, pos - run);
            const QChar e = line.at(pos + 1);
            switch (e.unicode()) {
            case '\\':
                out += u'\\';
                break;
            case '"':
                out += u'"';
                break;
            case 'n':
                out += u'\n';
                break;
            case 'r':
                out += u'\r';
                break;
            case '0':
                out += QChar(0);
                break;
            default:
                out += QChar(c);
                out += e;
            }
            pos += 2;
            run = pos;
            continue;
        }
        ++pos;
    }
    return false; // no closing quote: the line was cut
}

void appendValueLine(QString &out, const TRegValueData &v)
{
    if (v.name.isEmpty()) {
        out += u'@';
    } else {
        out += u'"';
        appendEscaped(out, v.name);
        out += u'"';
    }
    out += u'=';
    switch (v.type) {
    case rdInteger:
        out += QStringLiteral("dword:%1").arg(v.dword, 8, 16, QChar(u'0'));
        break;
    case rdBinary:
        out += v.raw;
        break;
    default:
        out += u'"';
        appendEscaped(out, v.text);
        out += u'"';
    }
}

// The longest physical line of a value as written (a kept value of another type may run on
// over continuation lines, each read on its own).
qsizetype longestLine(const QString &text, qsizetype from)
{
    qsizetype longest = 0;
    qsizetype start = from;
    while (start <= text.size()) {
        qsizetype end = text.indexOf(u'\n', start);
        if (end < 0)
            end = text.size();
        longest = std::max(longest, end - start);
        start = end + 1;
    }
    return longest;
}

QString lineProblem(const TRegValueData &v, qsizetype chars)
{
    return QStringLiteral("the value \"%1\" would take a line of %2 characters in the settings "
                          "file, more than the %3 it can read back")
        .arg(v.name.left(80))
        .arg(chars)
        .arg(kMaxRegistryLineChars);
}

// path is the key's full path; it grows and shrinks as the walk goes, so the text written
// stays linear in the number of blocks. Stops at the first line the reader would refuse.
bool writeKey(QString &out, const TRegKeyNode &node, QString &path, bool isRoot, QString *problem)
{
    if (!isRoot || !node.values.empty()) {
        out += u'[' + path + QStringLiteral("]\n");
        for (const TRegValueData &v : node.values) {
            const qsizetype start = out.size();
            appendValueLine(out, v);
            if (problem) {
                const qsizetype chars = v.type == rdBinary ? longestLine(out, start)
                                                           : out.size() - start;
                if (chars > kMaxRegistryLineChars) {
                    *problem = lineProblem(v, chars);
                    return false;
                }
            }
            out += u'\n';
        }
        out += u'\n';
    }
    for (const TRegKeyNode &child : node.children) {
        const qsizetype length = path.size();
        path += u'\\' + child.name;
        if (!writeKey(out, child, path, false, problem))
            return false;
        path.truncate(length);
    }
    return true;
}

// About the characters writeKey makes of the node (escapes not counted).
qsizetype textSize(const TRegKeyNode &node, qsizetype pathSize)
{
    qsizetype size = pathSize + 4;
    for (const TRegValueData &v : node.values)
        size += v.name.size() + v.text.size() + v.raw.size() + 24;
    for (const TRegKeyNode &child : node.children)
        size += textSize(child, pathSize + 1 + child.name.size());
    return size;
}

} // namespace

namespace {

constexpr int kListedErrors = 20;

QString foldedName(const QString &name)
{
    return name.toCaseFolded();
}

// The item named `name` (ignoring case) through index; the index is rebuilt when it does not
// match the items (they were changed without it).
template <typename T>
T *indexedFind(std::vector<T> &items, QHash<QString, size_t> &index, const QString &name)
{
    const auto rebuild = [&] {
        index.clear();
        index.reserve(qsizetype(items.size()));
        for (size_t i = 0; i < items.size(); ++i)
            index.insert(foldedName(items[i].name), i);
    };
    if (index.size() != qsizetype(items.size()))
        rebuild();
    const QString key = foldedName(name);
    for (int attempt = 0; attempt < 2; ++attempt) {
        const auto it = index.constFind(key);
        if (it == index.constEnd())
            return nullptr;
        if (*it < items.size() && sameName(items[*it].name, name))
            return &items[*it];
        rebuild(); // stale: once
    }
    // Names that fold alike but do not compare equal: the plain walk decides.
    for (T &item : items)
        if (sameName(item.name, name))
            return &item;
    return nullptr;
}

template <typename T> T &indexedAppend(std::vector<T> &items, QHash<QString, size_t> &index, T item)
{
    index.insert(foldedName(item.name), items.size());
    items.push_back(std::move(item));
    return items.back();
}

// Adds the item, or replaces the one of the same name, folding its name once when it is new.
template <typename T> void indexedPut(std::vector<T> &items, QHash<QString, size_t> &index, T item)
{
    if (index.size() == qsizetype(items.size())) {
        QString key = foldedName(item.name);
        if (!index.contains(key)) {
            index.insert(std::move(key), items.size());
            items.push_back(std::move(item));
            return;
        }
    }
    if (T *found = indexedFind(items, index, item.name))
        *found = std::move(item);
    else
        indexedAppend(items, index, std::move(item));
}

template <typename T>
bool indexedRemove(std::vector<T> &items, QHash<QString, size_t> &index, const QString &name)
{
    T *found = indexedFind(items, index, name);
    if (!found)
        return false;
    items.erase(items.begin() + (found - items.data()));
    index.clear(); // positions after it moved; rebuilt on the next lookup
    return true;
}

} // namespace

TRegKeyNode *TRegKeyNode::child(const QString &childName)
{
    return indexedFind(children, childIndex, childName);
}

const TRegKeyNode *TRegKeyNode::child(const QString &childName) const
{
    return const_cast<TRegKeyNode *>(this)->child(childName);
}

TRegKeyNode &TRegKeyNode::ensureChild(const QString &childName)
{
    if (TRegKeyNode *c = child(childName))
        return *c;
    return indexedAppend(children, childIndex, TRegKeyNode{childName, {}, {}, {}, {}});
}

bool TRegKeyNode::removeChild(const QString &childName)
{
    return indexedRemove(children, childIndex, childName);
}

TRegValueData *TRegKeyNode::value(const QString &valueName)
{
    return indexedFind(values, valueIndex, valueName);
}

const TRegValueData *TRegKeyNode::value(const QString &valueName) const
{
    return const_cast<TRegKeyNode *>(this)->value(valueName);
}

TRegValueData &TRegKeyNode::ensureValue(const QString &valueName)
{
    if (TRegValueData *v = value(valueName))
        return *v;
    return indexedAppend(values, valueIndex, TRegValueData{valueName, rdString, {}, 0, {}});
}

bool TRegKeyNode::removeValue(const QString &valueName)
{
    return indexedRemove(values, valueIndex, valueName);
}

const TRegKeyNode *TRegKeyNode::find(const QStringList &path) const
{
    const TRegKeyNode *node = this;
    for (const QString &part : path) {
        node = node->child(part);
        if (!node)
            return nullptr;
    }
    return node;
}

TRegKeyNode *TRegKeyNode::find(const QStringList &path)
{
    return const_cast<TRegKeyNode *>(std::as_const(*this).find(path));
}

TRegKeyNode &TRegKeyNode::ensure(const QStringList &path)
{
    TRegKeyNode *node = this;
    for (const QString &part : path)
        node = &node->ensureChild(part);
    return *node;
}

QString RegistryKeyNameProblem(const QString &name)
{
    if (name.isEmpty())
        return QStringLiteral("an empty key name");
    if (name.size() > kMaxRegistryKeyNameChars)
        return QStringLiteral("a key name over %1 characters").arg(kMaxRegistryKeyNameChars);
    for (const QChar c : name) {
        if (c == u'\\')
            return QStringLiteral("a backslash in a key name");
        if (c.unicode() < 0x20 || c.unicode() == 0x7F)
            return QStringLiteral("a control character in a key name");
    }
    return QString();
}

TRegParseResult ParseRegistryText(const QByteArray &data, const QString &rootName)
{
    TRegParseResult result;
    result.root.name = rootName;
    if (data.isEmpty())
        return result;
    QByteArrayView readable(data);
    const bool tooLarge = data.size() > kMaxRegistryFileBytes;
    if (tooLarge) {
        // The keys that lie whole within the limit are kept: cut before the last key line
        // that starts within it (one that starts right at the limit ends the last whole key).
        // Whether a rewrite of them fits is the writer's question.
        const qsizetype cut =
            readable.first(kMaxRegistryFileBytes + 1).lastIndexOf(QByteArrayView("\n["));
        readable = readable.first(cut < 0 ? 0 : cut + 1);
    }

    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = decoder.decode(readable);
    if (decoder.hasError())
        result.errors << QStringLiteral("the file is not valid UTF-8");
    if (text.startsWith(QChar(0xFEFF)))
        text.remove(0, 1);

    // Views into the one decoded text: no copy per line or per part of a line.
    const QList<QStringView> lines = QStringView(text).split(u'\n');
    TRegKeyNode *current = nullptr;
    bool headerSeen = false;
    bool openingSeen = false;
    bool closingSeen = false;
    qsizetype unlisted = 0;
    auto error = [&](qsizetype index, const QString &what) {
        if (result.errors.size() < kListedErrors)
            result.errors << QStringLiteral("line %1: %2").arg(index + 1).arg(what);
        else
            ++unlisted;
    };

    for (qsizetype i = 0; i < lines.size(); ++i) {
        QStringView line = lines.at(i);
        if (line.endsWith(u'\r'))
            line.chop(1);
        if (line.size() > kMaxRegistryLineChars) {
            error(i, QStringLiteral("a line over %1 characters").arg(kMaxRegistryLineChars));
            if (line.trimmed().startsWith(u'['))
                current = nullptr; // its values have no key to go to
            continue;
        }
        const QStringView trimmed = line.trimmed();
        // Leading blanks are layout only (indented values read like the others).
        qsizetype indent = 0;
        while (indent < line.size() && (line.at(indent) == u' ' || line.at(indent) == u'\t'))
            ++indent;
        line = line.sliced(indent);
        if (trimmed.startsWith(u';')) {
            openingSeen |= trimmed == kOpeningLine;
            closingSeen |= trimmed == kClosingLine;
            continue;
        }
        if (trimmed.isEmpty())
            continue;
        if (!headerSeen) {
            headerSeen = true;
            if (trimmed == kHeader)
                continue;
            error(i, QStringLiteral("the first line is not \"%1\"").arg(kHeader));
        }
        if (trimmed.startsWith(u'[')) {
            current = nullptr;
            if (!trimmed.endsWith(u']') || trimmed.startsWith(u"[-")) {
                error(i, QStringLiteral("unreadable key line"));
                continue;
            }
            const QList<QStringView> parts = trimmed.mid(1, trimmed.size() - 2).split(u'\\');
            if (parts.first().compare(rootName, Qt::CaseInsensitive) != 0) {
                error(i, QStringLiteral("key outside %1").arg(rootName));
                continue;
            }
            if (parts.size() - 1 > kMaxRegistryKeyDepth) {
                error(
                    i,
                    QStringLiteral("a key nested deeper than %1 levels").arg(kMaxRegistryKeyDepth));
                continue;
            }
            QStringList path;
            path.reserve(parts.size() - 1);
            QString problem;
            for (qsizetype p = 1; p < parts.size(); ++p) {
                path << parts.at(p).toString();
                if (problem = RegistryKeyNameProblem(path.last()); !problem.isEmpty())
                    break;
            }
            if (!problem.isEmpty()) {
                error(i, problem);
                continue;
            }
            current = &result.root.ensure(path);
            // A key of many values is sized once for the lines up to the next key line (only
            // at its first block: a key written in many blocks grows as usual).
            qsizetype following = 0;
            while (current->values.empty() && i + 1 + following < lines.size() &&
                   !lines.at(i + 1 + following).trimmed().startsWith(u'['))
                ++following;
            if (following > 64) {
                current->values.reserve(size_t(following));
                current->valueIndex.reserve(following);
            }
            continue;
        }

        TRegValueData value;
        qsizetype pos = 0;
        if (line.startsWith(u'@')) {
            pos = 1;
        } else if (line.startsWith(u'"')) {
            if (!readQuoted(line, pos, value.name)) {
                error(i, QStringLiteral("unreadable value name"));
                continue;
            }
        } else {
            error(i, QStringLiteral("unreadable line"));
            continue;
        }
        const QString &name = value.name;
        if (pos >= line.size() || line.at(pos) != u'=') {
            error(i, QStringLiteral("no \"=\" after the value name"));
            continue;
        }
        ++pos;
        if (!current) {
            error(i, QStringLiteral("value outside a key"));
            continue;
        }

        const QStringView rest = line.sliced(pos);
        if (rest.startsWith(u'"')) {
            qsizetype p = 0;
            if (!readQuoted(rest, p, value.text) || !rest.sliced(p).trimmed().isEmpty()) {
                error(i, QStringLiteral("unreadable text of \"%1\"").arg(name));
                continue;
            }
            value.type = rdString;
        } else if (rest.startsWith(u"dword:", Qt::CaseInsensitive)) {
            const QStringView digits = rest.sliced(6).trimmed();
            bool ok = false;
            const uint number = digits.toUInt(&ok, 16);
            if (!ok || digits.size() > 8) {
                error(i, QStringLiteral("unreadable number of \"%1\"").arg(name));
                continue;
            }
            value.type = rdInteger;
            value.dword = number;
        } else if (rest.trimmed() == u"-" || rest.trimmed().isEmpty()) {
            error(i, QStringLiteral("no data for \"%1\"").arg(name));
            continue;
        } else {
            // Another data type: keep it as written, continuation lines included.
            QString raw = rest.toString();
            while (raw.endsWith(u'\\') && i + 1 < lines.size()) {
                QStringView next = lines.at(++i);
                if (next.endsWith(u'\r'))
                    next.chop(1);
                raw += u'\n';
                raw += next;
            }
            value.type = rdBinary;
            value.raw = raw;
        }
        indexedPut(current->values, current->valueIndex, std::move(value));
    }
    if (tooLarge)
        result.errors << QStringLiteral("the file is larger than %1 MB: the keys past that "
                                        "size were left out")
                             .arg(kMaxRegistryFileBytes / (1024 * 1024));
    if (!headerSeen && !text.trimmed().isEmpty())
        result.errors << QStringLiteral("no registry header");
    if (openingSeen && !closingSeen && !tooLarge)
        result.errors << QStringLiteral("the file is cut short: its closing line is missing");
    if (unlisted > 0)
        result.errors << QStringLiteral("%1 more unreadable lines").arg(unlisted);
    return result;
}

QByteArray FormatRegistryText(const TRegKeyNode &root, const QString &rootName, QString *problem)
{
    // Sized once: a text grown in steps is copied over and over for a large file.
    QString out;
    out.reserve(kHeader.size() + kOpeningLine.size() + kClosingLine.size() + 8 +
                textSize(root, rootName.size()));
    out += kHeader + QStringLiteral("\n\n") + kOpeningLine + QStringLiteral("\n\n");
    QString path = rootName;
    if (!writeKey(out, root, path, true, problem))
        return {};
    out += kClosingLine + u'\n';
    QByteArray bytes = out.toUtf8();
    if (problem && bytes.size() > kMaxRegistryFileBytes) {
        *problem = QStringLiteral("the settings file would grow to %1 bytes, past the %2 MB it "
                                  "can read back")
                       .arg(bytes.size())
                       .arg(kMaxRegistryFileBytes / (1024 * 1024));
        return {};
    }
    return bytes;
}

QString RegistryValueProblem(const TRegValueData &value)
{
    QString line;
    appendValueLine(line, value);
    const qsizetype chars = value.type == rdBinary ? longestLine(line, 0) : line.size();
    return chars > kMaxRegistryLineChars ? lineProblem(value, chars) : QString();
}
