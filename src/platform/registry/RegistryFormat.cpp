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

QString escapeText(const QString &text)
{
    QString out;
    out.reserve(text.size() + 8);
    for (QChar c : text) {
        switch (c.unicode()) {
        case '\\':
            out += QStringLiteral("\\\\");
            break;
        case '"':
            out += QStringLiteral("\\\"");
            break;
        case '\n':
            out += QStringLiteral("\\n");
            break;
        case '\r':
            out += QStringLiteral("\\r");
            break;
        case 0:
            out += QStringLiteral("\\0");
            break;
        default:
            out += c;
        }
    }
    return out;
}

// Reads a quoted text starting at line[pos] == '"'; pos ends after the closing quote.
bool readQuoted(const QString &line, qsizetype &pos, QString &out)
{
    ++pos;
    out.clear();
    while (pos < line.size()) {
        const QChar c = line.at(pos);
        if (c == u'"') {
            ++pos;
            return true;
        }
        if (c == u'\\' && pos + 1 < line.size()) {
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
                out += c;
                out += e;
            }
            pos += 2;
            continue;
        }
        out += c;
        ++pos;
    }
    return false; // no closing quote: the line was cut
}

void writeKey(QString &out, const TRegKeyNode &node, const QString &path, bool isRoot)
{
    if (!isRoot || !node.values.empty()) {
        out += u'[' + path + QStringLiteral("]\n");
        for (const TRegValueData &v : node.values) {
            out += v.name.isEmpty() ? QStringLiteral("@") : u'"' + escapeText(v.name) + u'"';
            out += u'=';
            switch (v.type) {
            case rdInteger:
                out += QStringLiteral("dword:%1").arg(v.dword, 8, 16, QChar(u'0'));
                break;
            case rdBinary:
                out += v.raw;
                break;
            default:
                out += u'"' + escapeText(v.text) + u'"';
            }
            out += u'\n';
        }
        out += u'\n';
    }
    for (const TRegKeyNode &child : node.children)
        writeKey(out, child, path + u'\\' + child.name, false);
}

} // namespace

namespace {

QString foldedName(const QString &name)
{
    return name.toCaseFolded();
}

// The item named `name` (ignoring case) through index; the index is rebuilt when it does not
// match the items (they were changed without it).
template<typename T>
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

template<typename T>
T &indexedAppend(std::vector<T> &items, QHash<QString, size_t> &index, T item)
{
    index.insert(foldedName(item.name), items.size());
    items.push_back(std::move(item));
    return items.back();
}

template<typename T>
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

TRegParseResult ParseRegistryText(const QByteArray &data, const QString &rootName)
{
    TRegParseResult result;
    result.root.name = rootName;
    if (data.isEmpty())
        return result;

    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = decoder.decode(data);
    if (decoder.hasError())
        result.errors << QStringLiteral("the file is not valid UTF-8");
    if (text.startsWith(QChar(0xFEFF)))
        text.remove(0, 1);

    const QStringList lines = text.split(u'\n');
    TRegKeyNode *current = nullptr;
    bool headerSeen = false;
    bool openingSeen = false;
    bool closingSeen = false;
    auto error = [&](qsizetype index, const QString &what) {
        result.errors << QStringLiteral("line %1: %2").arg(index + 1).arg(what);
    };

    for (qsizetype i = 0; i < lines.size(); ++i) {
        QString line = lines.at(i);
        if (line.endsWith(u'\r'))
            line.chop(1);
        const QString trimmed = line.trimmed();
        // Leading blanks are layout only (indented values read like the others).
        qsizetype indent = 0;
        while (indent < line.size() && (line.at(indent) == u' ' || line.at(indent) == u'\t'))
            ++indent;
        line.remove(0, indent);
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
            if (!trimmed.endsWith(u']') || trimmed.startsWith(QStringLiteral("[-"))) {
                error(i, QStringLiteral("unreadable key line"));
                continue;
            }
            QStringList parts = trimmed.mid(1, trimmed.size() - 2).split(u'\\', Qt::SkipEmptyParts);
            if (parts.isEmpty() || !sameName(parts.first(), rootName)) {
                error(i, QStringLiteral("key outside %1").arg(rootName));
                continue;
            }
            parts.removeFirst();
            current = &result.root.ensure(parts);
            continue;
        }

        QString name;
        qsizetype pos = 0;
        if (line.startsWith(u'@')) {
            pos = 1;
        } else if (line.startsWith(u'"')) {
            if (!readQuoted(line, pos, name)) {
                error(i, QStringLiteral("unreadable value name"));
                continue;
            }
        } else {
            error(i, QStringLiteral("unreadable line"));
            continue;
        }
        if (pos >= line.size() || line.at(pos) != u'=') {
            error(i, QStringLiteral("no \"=\" after the value name"));
            continue;
        }
        ++pos;
        if (!current) {
            error(i, QStringLiteral("value outside a key"));
            continue;
        }

        TRegValueData value;
        value.name = name;
        const QString rest = line.mid(pos);
        if (rest.startsWith(u'"')) {
            qsizetype p = 0;
            if (!readQuoted(rest, p, value.text) || !rest.mid(p).trimmed().isEmpty()) {
                error(i, QStringLiteral("unreadable text of \"%1\"").arg(name));
                continue;
            }
            value.type = rdString;
        } else if (rest.startsWith(QStringLiteral("dword:"), Qt::CaseInsensitive)) {
            const QString digits = rest.mid(6).trimmed();
            bool ok = false;
            const uint number = digits.toUInt(&ok, 16);
            if (!ok || digits.size() > 8) {
                error(i, QStringLiteral("unreadable number of \"%1\"").arg(name));
                continue;
            }
            value.type = rdInteger;
            value.dword = number;
        } else if (rest.trimmed() == QStringLiteral("-") || rest.trimmed().isEmpty()) {
            error(i, QStringLiteral("no data for \"%1\"").arg(name));
            continue;
        } else {
            // Another data type: keep it as written, continuation lines included.
            QString raw = rest;
            while (raw.endsWith(u'\\') && i + 1 < lines.size()) {
                QString next = lines.at(++i);
                if (next.endsWith(u'\r'))
                    next.chop(1);
                raw += u'\n' + next;
            }
            value.type = rdBinary;
            value.raw = raw;
        }
        current->ensureValue(name) = value;
    }
    if (!headerSeen && !text.trimmed().isEmpty())
        result.errors << QStringLiteral("no registry header");
    if (openingSeen && !closingSeen)
        result.errors << QStringLiteral("the file is cut short: its closing line is missing");
    return result;
}

QByteArray FormatRegistryText(const TRegKeyNode &root, const QString &rootName)
{
    QString out = kHeader + QStringLiteral("\n\n") + kOpeningLine + QStringLiteral("\n\n");
    writeKey(out, root, rootName, true);
    out += kClosingLine + u'\n';
    return out.toUtf8();
}
