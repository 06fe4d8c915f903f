#include "RegistryFormat.h"

#include <QStringDecoder>
#include <QStringEncoder>

#include <algorithm>
#include <cstdio>
#include <cstring>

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

// Appends what the escape "\e" stands for; an escape the writer never makes stands for itself.
void appendUnescaped(QString &out, char16_t e)
{
    switch (e) {
    case u'\\':
        out += u'\\';
        break;
    case u'"':
        out += u'"';
        break;
    case u'n':
        out += u'\n';
        break;
    case u'r':
        out += u'\r';
        break;
    case u'0':
        out += QChar(0);
        break;
    default:
        out += u'\\';
        out += QChar(e);
    }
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
            appendUnescaped(out, line.at(pos + 1).unicode());
            pos += 2;
            run = pos;
            continue;
        }
        ++pos;
    }
    return false; // no closing quote: the line was cut
}

// The text of an escaped ASCII run, escapes read as readQuoted reads them.
QString unescapedAscii(QByteArrayView escaped)
{
    if (!escaped.contains('\\'))
        return QString::fromLatin1(escaped);
    QString out;
    out.reserve(escaped.size());
    for (qsizetype i = 0; i < escaped.size(); ++i) {
        const char c = escaped[i];
        if (c != '\\' || i + 1 == escaped.size()) {
            out += QLatin1Char(c);
            continue;
        }
        appendUnescaped(out, char16_t(uchar(escaped[++i])));
    }
    return out;
}

// The end of the quoted run that starts after bytes[from - 1] == '"' (the closing quote's
// position), or -1 when the line ends first. canonical is cleared when the run holds what the
// writer would write otherwise: another escape, a raw CR or NUL.
qsizetype quotedEnd(QByteArrayView bytes, qsizetype from, bool &canonical)
{
    for (qsizetype i = from; i < bytes.size(); ++i) {
        const char c = bytes[i];
        if (c == '"')
            return i;
        if (c == '\\') {
            if (i + 1 == bytes.size())
                return -1;
            const char e = bytes[++i];
            canonical &= e == '\\' || e == '"' || e == 'n' || e == 'r' || e == '0';
        } else if (c == '\r' || c == 0) {
            canonical = false;
        }
    }
    return -1;
}

// Reads the commonest line, "name"="text" in plain ASCII, straight from the file's bytes:
// the text stays undecoded until asked for. False for any other line (the general reader
// then takes it, with the same result).
bool readPlainValueLine(const QByteArray &file, QByteArrayView bytes, TRegValueData &value)
{
    if (bytes.size() > kMaxRegistryLineChars)
        return false;
    char any = 0;
    for (const char c : bytes)
        any |= c;
    if (any & 0x80)
        return false;
    qsizetype p = 0;
    while (p < bytes.size() && (bytes[p] == ' ' || bytes[p] == '\t'))
        ++p;
    if (p == bytes.size() || bytes[p] != '"')
        return false;
    bool nameCanonical = true;
    const qsizetype nameEnd = quotedEnd(bytes, p + 1, nameCanonical);
    if (nameEnd < 0 || nameEnd + 2 >= bytes.size() || bytes[nameEnd + 1] != '=' ||
        bytes[nameEnd + 2] != '"')
        return false;
    bool canonical = true;
    const qsizetype textStart = nameEnd + 3;
    const qsizetype textEnd = quotedEnd(bytes, textStart, canonical);
    if (textEnd < 0)
        return false;
    for (qsizetype i = textEnd + 1; i < bytes.size(); ++i)
        if (bytes[i] != ' ' && (bytes[i] < '\t' || bytes[i] > '\r'))
            return false;
    value.name = unescapedAscii(bytes.sliced(p + 1, nameEnd - p - 1));
    value.type = rdString;
    const QByteArrayView text = bytes.sliced(textStart, textEnd - textStart);
    if (canonical)
        value.setFileText(file, text.data() - file.constData(), text.size());
    else
        value.setText(unescapedAscii(text));
    return true;
}

// The file's UTF-8 text built in one buffer: runs of text are encoded straight into it, so a
// large file is never held as UTF-16 first (every page a rewrite touches costs time).
class TUtf8Out
{
public:
    explicit TUtf8Out(qsizetype expected) { m_out.resize(expected); }

    void ascii(char c) { *room(1) = c, ++m_size; }
    void ascii(const char *text, qsizetype length)
    {
        std::memcpy(room(length), text, size_t(length));
        m_size += length;
    }
    void text(QStringView text)
    {
        if (text.isEmpty())
            return;
        char *at = room(m_encoder.requiredSpace(text.size()));
        m_size = m_encoder.appendToBuffer(at, text) - m_out.constData();
    }
    // Backslash, quote, line breaks and U+0000 escaped; the runs between them are encoded whole.
    void escaped(QStringView text)
    {
        const char16_t *chars = text.utf16();
        qsizetype run = 0;
        for (qsizetype i = 0; i < text.size(); ++i) {
            const char16_t c = chars[i];
            if (c > u'\\' || (c != u'\\' && c != u'"' && c != u'\n' && c != u'\r' && c != 0))
                continue;
            this->text(text.sliced(run, i - run));
            switch (c) {
            case u'\\':
                ascii("\\\\", 2);
                break;
            case u'"':
                ascii("\\\"", 2);
                break;
            case u'\n':
                ascii("\\n", 2);
                break;
            case u'\r':
                ascii("\\r", 2);
                break;
            default:
                ascii("\\0", 2);
            }
            run = i + 1;
        }
        this->text(text.sliced(run));
    }
    qsizetype size() const { return m_size; }
    QByteArray take()
    {
        m_out.truncate(m_size);
        return std::move(m_out);
    }

private:
    // Where `length` more bytes go; the buffer doubles when it must grow.
    char *room(qsizetype length)
    {
        if (m_out.size() - m_size < length)
            m_out.resize(std::max(m_out.size() * 2, m_size + length));
        return m_out.data() + m_size;
    }

    QByteArray m_out;
    qsizetype m_size = 0;
    QStringEncoder m_encoder{QStringEncoder::Utf8, QStringEncoder::Flag::Stateless};
};

// Characters the text takes once escaped.
qsizetype escapedChars(QStringView text)
{
    qsizetype chars = text.size();
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        if (u == u'\\' || u == u'"' || u == u'\n' || u == u'\r' || u == 0)
            ++chars;
    }
    return chars;
}

// The longest physical line the value takes in the file, in characters (the reader's unit): a
// kept value of another type may run on over continuation lines.
qsizetype valueLineChars(const TRegValueData &v)
{
    const qsizetype prefix = (v.name.isEmpty() ? 1 : 2 + escapedChars(v.name)) + 1;
    switch (v.type) {
    case rdInteger:
        return prefix + 14; // dword:xxxxxxxx
    case rdBinary: {
        qsizetype longest = 0;
        qsizetype start = 0;
        qsizetype lead = prefix;
        for (;;) {
            const qsizetype end = v.raw.indexOf(u'\n', start);
            const qsizetype stop = end < 0 ? v.raw.size() : end;
            longest = std::max(longest, lead + stop - start);
            if (end < 0)
                return longest;
            lead = 0;
            start = end + 1;
        }
    }
    default:
        return prefix + 2 + (v.hasFileText() ? v.fileText().size() : escapedChars(v.text()));
    }
}

void writeValueLine(TUtf8Out &out, const TRegValueData &v)
{
    if (v.name.isEmpty()) {
        out.ascii('@');
    } else {
        out.ascii('"');
        out.escaped(v.name);
        out.ascii('"');
    }
    out.ascii('=');
    switch (v.type) {
    case rdInteger: {
        char digits[16];
        std::snprintf(digits, sizeof digits, "dword:%08x", unsigned(v.dword));
        out.ascii(digits, 14);
        break;
    }
    case rdBinary:
        out.text(v.raw);
        break;
    default:
        out.ascii('"');
        if (v.hasFileText()) {
            const QByteArrayView text = v.fileText();
            out.ascii(text.data(), text.size());
        } else {
            out.escaped(v.text());
        }
        out.ascii('"');
    }
}

// The text's size without decoding a value read from the file.
qsizetype textChars(const TRegValueData &v)
{
    return v.hasFileText() ? v.fileText().size() : v.text().size();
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
bool writeKey(TUtf8Out &out, const TRegKeyNode &node, QString &path, bool isRoot, QString *problem)
{
    if (!isRoot || !node.values.empty()) {
        out.ascii('[');
        out.text(path);
        out.ascii("]\n", 2);
        for (const TRegValueData &v : node.values) {
            if (problem) {
                // Only a line that could be too long is counted exactly.
                const qsizetype rough = v.name.size() + textChars(v) + v.raw.size();
                if (rough * 2 + 24 > kMaxRegistryLineChars) {
                    const qsizetype chars = valueLineChars(v);
                    if (chars > kMaxRegistryLineChars) {
                        *problem = lineProblem(v, chars);
                        return false;
                    }
                }
            }
            writeValueLine(out, v);
            out.ascii('\n');
        }
        out.ascii('\n');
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

// About the bytes writeKey makes of the node (escapes and multi-byte characters not counted).
qsizetype textSize(const TRegKeyNode &node, qsizetype pathSize)
{
    qsizetype size = pathSize + 4;
    for (const TRegValueData &v : node.values)
        size += v.name.size() + textChars(v) + v.raw.size() + 24;
    for (const TRegKeyNode &child : node.children)
        size += textSize(child, pathSize + 1 + child.name.size());
    return size;
}

} // namespace

namespace {

constexpr int kListedErrors = 20;

using TNameIndex = QHash<TRegNameKey, size_t>;

// The item named `name` (ignoring case) through index; the index is rebuilt when it does not
// match the items (they were changed without it).
template <typename T> T *indexedFind(std::vector<T> &items, TNameIndex &index, const QString &name)
{
    const auto rebuild = [&] {
        index.clear();
        index.reserve(qsizetype(items.size()));
        for (size_t i = 0; i < items.size(); ++i)
            index.insert(TRegNameKey{items[i].name}, i);
    };
    if (index.size() != qsizetype(items.size()))
        rebuild();
    const TRegNameKey key{name};
    for (int attempt = 0; attempt < 2; ++attempt) {
        const auto it = index.constFind(key);
        if (it == index.constEnd())
            return nullptr;
        if (*it < items.size() && sameName(items[*it].name, name))
            return &items[*it];
        rebuild(); // stale: once
    }
    return nullptr;
}

template <typename T> T &indexedAppend(std::vector<T> &items, TNameIndex &index, T item)
{
    index.insert(TRegNameKey{item.name}, items.size());
    items.push_back(std::move(item));
    return items.back();
}

// Adds the item, or replaces the one of the same name.
template <typename T> void indexedPut(std::vector<T> &items, TNameIndex &index, T item)
{
    if (index.size() == qsizetype(items.size())) {
        const qsizetype before = index.size();
        size_t &slot = index[TRegNameKey{item.name}]; // one lookup, adding when new
        if (index.size() > before) {
            slot = items.size();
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
bool indexedRemove(std::vector<T> &items, TNameIndex &index, const QString &name)
{
    T *found = indexedFind(items, index, name);
    if (!found)
        return false;
    items.erase(items.begin() + (found - items.data()));
    index.clear(); // positions after it moved; rebuilt on the next lookup
    return true;
}

// The file's lines one at a time, each decoded into one reused buffer: no decoded copy of the
// whole file and no list of its lines (for a file of short lines such a list alone costs many
// times the file's size).
class TLineReader
{
public:
    explicit TLineReader(QByteArrayView bytes) : m_bytes(bytes) {}

    bool atEnd() const { return m_pos > m_bytes.size(); }
    // 0-based number of the line last returned.
    qsizetype index() const { return m_index; }
    bool sawInvalidUtf8() const { return m_invalid; }

    // The next line, without its line break and a CR before it; valid until the next call.
    QStringView next() { return decode(nextBytes()); }
    // The same undecoded.
    QByteArrayView nextBytes() { return take(); }
    // A line nextBytes gave, decoded into the reader's buffer (valid until the next call).
    QStringView decode(QByteArrayView bytes)
    {
        if (m_buffer.size() < bytes.size() + 1)
            m_buffer.resize(bytes.size() + 1);
        QChar *begin = m_buffer.data();
        QChar *end = m_decoder.appendToBuffer(begin, bytes);
        m_invalid |= m_decoder.hasError();
        m_decoder.resetState();
        QStringView line(begin, end - begin);
        if (m_index == 0 && line.startsWith(QChar(0xFEFF)))
            line = line.sliced(1);
        return line;
    }

    // How many value lines follow before the next key line, without moving on: a sizing hint
    // (blank and comment lines are not counted, or a file of blank lines would reserve room for
    // millions of values).
    qsizetype valueLinesBeforeNextKey() const
    {
        qsizetype count = 0;
        qsizetype pos = m_pos;
        while (pos < m_bytes.size()) {
            qsizetype at = pos;
            while (at < m_bytes.size() && (m_bytes[at] == ' ' || m_bytes[at] == '\t'))
                ++at;
            if (at < m_bytes.size() && m_bytes[at] == '[')
                break;
            if (at < m_bytes.size() && (m_bytes[at] == '"' || m_bytes[at] == '@'))
                ++count;
            const qsizetype end = m_bytes.indexOf('\n', pos);
            if (end < 0)
                break;
            pos = end + 1;
        }
        return count;
    }

private:
    QByteArrayView take()
    {
        ++m_index;
        const qsizetype end = m_bytes.indexOf('\n', m_pos);
        const qsizetype stop = end < 0 ? m_bytes.size() : end;
        QByteArrayView line = m_bytes.sliced(m_pos, stop - m_pos);
        m_pos = stop + 1; // past the end after the last line
        if (line.endsWith('\r'))
            line.chop(1);
        return line;
    }

    QByteArrayView m_bytes;
    qsizetype m_pos = 0;
    qsizetype m_index = -1;
    bool m_invalid = false;
    QString m_buffer;
    // The initial byte-order mark is dropped by hand, on the first line only.
    QStringDecoder m_decoder{QStringDecoder::Utf8, QStringDecoder::Flag::Stateless |
                                                       QStringDecoder::Flag::ConvertInitialBom};
};

} // namespace

const QString &TRegValueData::text() const
{
    if (m_undecoded) {
        m_text = unescapedAscii(fileText());
        m_undecoded = false;
    }
    return m_text;
}

void TRegValueData::setText(QString text)
{
    m_text = std::move(text);
    m_undecoded = false;
    m_file = QByteArray();
    m_from = m_length = 0;
}

QByteArrayView TRegValueData::fileText() const
{
    return QByteArrayView(m_file).sliced(m_from, m_length);
}

void TRegValueData::setFileText(const QByteArray &file, qsizetype from, qsizetype length)
{
    m_text = QString();
    m_file = file;
    m_from = quint32(from);
    m_length = quint32(length);
    m_undecoded = true;
}

bool operator==(const TRegNameKey &a, const TRegNameKey &b) noexcept
{
    return sameName(a.name, b.name);
}

size_t qHash(const TRegNameKey &key, size_t seed) noexcept
{
    // Over the case-folded code points, as the case-insensitive compare folds them, without
    // making a folded copy of the name.
    quint64 h = 1469598103934665603ULL;
    const char16_t *chars = reinterpret_cast<const char16_t *>(key.name.constData());
    const qsizetype size = key.name.size();
    for (qsizetype i = 0; i < size; ++i) {
        char32_t c = chars[i];
        if (c < 0x80) {
            if (c >= u'A' && c <= u'Z')
                c += 0x20;
        } else if (QChar::isHighSurrogate(c) && i + 1 < size && QChar::isLowSurrogate(chars[i + 1])) {
            c = QChar::toCaseFolded(QChar::surrogateToUcs4(char16_t(c), chars[++i]));
        } else {
            c = QChar::toCaseFolded(c);
        }
        h = (h ^ c) * 1099511628211ULL;
    }
    return ::qHash(h, seed);
}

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
        // Every line that lies whole within the limit, its line feed included, is kept: the
        // values of a key cut short too. Whether a rewrite of them fits is the writer's question.
        const qsizetype lastBreak = readable.first(kMaxRegistryFileBytes).lastIndexOf('\n');
        readable = readable.first(lastBreak + 1);
    }

    TLineReader lines(readable);
    TRegKeyNode *current = nullptr;
    bool headerSeen = false;
    bool openingSeen = false;
    bool closingSeen = false;
    bool textSeen = false;
    qsizetype unlisted = 0;
    auto error = [&](qsizetype index, const QString &what) {
        if (result.errors.size() < kListedErrors)
            result.errors << QStringLiteral("line %1: %2").arg(index + 1).arg(what);
        else
            ++unlisted;
    };
    while (!lines.atEnd()) {
        const QByteArrayView bytes = lines.nextBytes();
        const qsizetype i = lines.index();
        if (current && headerSeen) {
            TRegValueData value;
            if (readPlainValueLine(data, bytes, value)) {
                textSeen = true;
                indexedPut(current->values, current->valueIndex, std::move(value));
                continue;
            }
        }
        QStringView line = lines.decode(bytes);
        textSeen |= !line.trimmed().isEmpty();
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
            const qsizetype following = current->values.empty() ? lines.valueLinesBeforeNextKey() : 0;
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
            QString text;
            if (!readQuoted(rest, p, text) || !rest.sliced(p).trimmed().isEmpty()) {
                error(i, QStringLiteral("unreadable text of \"%1\"").arg(name));
                continue;
            }
            value.type = rdString;
            value.setText(std::move(text));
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
            while (raw.endsWith(u'\\') && !lines.atEnd()) {
                raw += u'\n';
                raw += lines.next();
            }
            if (tooLarge && raw.endsWith(u'\\'))
                continue; // its continuation lies past the limit

            value.type = rdBinary;
            value.raw = raw;
        }
        indexedPut(current->values, current->valueIndex, std::move(value));
    }
    if (tooLarge)
        result.errors << QStringLiteral("the file is larger than %1 MB: the keys past that "
                                        "size were left out")
                             .arg(kMaxRegistryFileBytes / (1024 * 1024));
    if (lines.sawInvalidUtf8()) {
        // Said first, as the one problem of the whole file.
        if (result.errors.size() >= kListedErrors) {
            result.errors.removeLast();
            ++unlisted;
        }
        result.errors.prepend(QStringLiteral("the file is not valid UTF-8"));
    }
    if (!headerSeen && textSeen)
        result.errors << QStringLiteral("no registry header");
    if (openingSeen && !closingSeen && !tooLarge)
        result.errors << QStringLiteral("the file is cut short: its closing line is missing");
    if (unlisted > 0)
        result.errors << QStringLiteral("%1 more unreadable lines").arg(unlisted);
    return result;
}

QByteArray FormatRegistryText(const TRegKeyNode &root, const QString &rootName, QString *problem)
{
    // Sized once for the common case: a text grown in steps is copied over and over.
    TUtf8Out out(kHeader.size() + kOpeningLine.size() + kClosingLine.size() + 8 +
                 textSize(root, rootName.size()) + 4096);
    out.text(kHeader);
    out.ascii("\n\n", 2);
    out.text(kOpeningLine);
    out.ascii("\n\n", 2);
    QString path = rootName;
    if (!writeKey(out, root, path, true, problem))
        return {};
    out.text(kClosingLine);
    out.ascii('\n');
    if (problem && out.size() > kMaxRegistryFileBytes) {
        *problem = QStringLiteral("the settings file would grow to %1 bytes, past the %2 MB it "
                                  "can read back")
                       .arg(out.size())
                       .arg(kMaxRegistryFileBytes / (1024 * 1024));
        return {};
    }
    return out.take();
}

QString RegistryValueProblem(const TRegValueData &value)
{
    const qsizetype chars = valueLineChars(value);
    return chars > kMaxRegistryLineChars ? lineProblem(value, chars) : QString();
}
