/*
 * Replaces the value text of chosen cells inside a finished .xlsx package by way of libzip.
 * XlsxExactNumberText tells which numbers need another spelling, and PatchXlsxNumbers takes such
 * spellings grouped by sheet part. Each part with fixes is read in pieces that end on a row
 * boundary, edited as plain bytes by Patched, written to a temporary file and registered as the
 * part's replacement. The package itself is rewritten when it is closed, so the temporary files
 * have to outlast the loop.
 */
#include "output/spreadsheet/XlsxNumberPatch.h"

#include "output/export/BaseExport.h"

#include <QFile>
#include <QScopeGuard>
#include <QTemporaryFile>

#include <zip.h>

#include <algorithm>
#include <charconv>
#include <memory>

namespace {

// Chunk with every listed cell's value replaced.
QByteArray Patched(const QByteArray &Chunk, const QHash<QByteArray, QByteArray> &Cells)
{
    // Matched byte for byte, so a cell is found only when r is its first attribute.
    static const QByteArray cellStart("<c r=\"");
    QByteArray out;
    // copied marks how much of Chunk is already dealt with in out, pos where the search goes on.
    qsizetype copied = 0, pos = 0;
    for (;;) {
        const qsizetype c = Chunk.indexOf(cellStart, pos);
        if (c < 0)
            break;
        const qsizetype refStart = c + cellStart.size();
        const qsizetype refEnd = Chunk.indexOf('"', refStart);
        if (refEnd < 0)
            break;
        pos = refEnd;
        const auto it = Cells.constFind(Chunk.sliced(refStart, refEnd - refStart));
        if (it == Cells.constEnd())
            continue;
        const qsizetype cellEnd = Chunk.indexOf("</c>", refEnd);
        const qsizetype v = Chunk.indexOf("<v>", refEnd);
        const qsizetype vEnd = v < 0 ? -1 : Chunk.indexOf("</v>", v);
        // A value that ends beyond the next closing cell tag belongs to a later cell, so this one
        // stays as it is.
        if (cellEnd < 0 || v < 0 || vEnd < 0 || vEnd > cellEnd)
            continue;
        if (out.isEmpty())
            out.reserve(Chunk.size() + 64);
        // The 3 takes in the opening v tag; the old text is then skipped, as copying resumes at
        // the closing tag.
        out.append(QByteArrayView(Chunk).sliced(copied, v + 3 - copied));
        out += it.value();
        copied = vEnd;
        pos = vEnd;
    }
    // Nothing was replaced: the chunk goes back as it came, without a copy of its bytes.
    if (copied == 0)
        return Chunk;
    out.append(QByteArrayView(Chunk).sliced(copied));
    return out;
}

[[noreturn]] void Fail(const QString &Package, const QString &Why)
{
    throw EExportError(QStringLiteral("Cannot write \"%1\": %2").arg(Package, Why));
}

} // namespace

QByteArray XlsxExactNumberText(double Value)
{
    char sixteen[64];
    const auto r16 = std::to_chars(sixteen, sixteen + sizeof sixteen, Value,
                                   std::chars_format::general, 16);
    double back = 0;
    std::from_chars(sixteen, r16.ptr, back);
    // 0.1 survives 16 digits and gives an empty result. 0.30000000000000004 shrinks to 0.3 and
    // needs the longer text. -DBL_MAX rounds beyond the range of a double, so it does not read
    // back either.
    if (back == Value)
        return {};
    char shortest[64];
    const auto r = std::to_chars(shortest, shortest + sizeof shortest, Value);
    return QByteArray(shortest, r.ptr - shortest);
}

void PatchXlsxNumbers(const QString &Package, const std::vector<TXlsxNumberFixes> &Fixes,
                      const QString &WorkFolder)
{
    if (std::all_of(Fixes.cbegin(), Fixes.cend(),
                    [](const TXlsxNumberFixes &f) { return f.Cells.isEmpty(); }))
        return;
    int error = 0;
    zip_t *za = zip_open(QFile::encodeName(Package).constData(), 0, &error);
    if (!za) {
        zip_error_t e;
        zip_error_init_with_code(&e, error);
        const QString why = QString::fromUtf8(zip_error_strerror(&e));
        zip_error_fini(&e);
        Fail(Package, why);
    }
    // Covers the throws below: zip_discard frees the archive and drops the pending changes,
    // leaving the package on disk as it was.
    auto discard = qScopeGuard([&] { zip_discard(za); });
    // The rewritten parts must live until the package is closed.
    std::vector<std::unique_ptr<QTemporaryFile>> parts;
    for (const TXlsxNumberFixes &fix : Fixes) {
        if (fix.Cells.isEmpty())
            continue;
        const zip_int64_t index = zip_name_locate(za, fix.Part.toUtf8().constData(), 0);
        zip_file_t *in = index < 0 ? nullptr : zip_fopen_index(za, zip_uint64_t(index), 0);
        if (!in)
            Fail(Package, QString::fromUtf8(zip_strerror(za)));
        auto part = std::make_unique<QTemporaryFile>(WorkFolder + QStringLiteral("/.part.XXXXXX"));
        if (!part->open()) {
            // The open entry has no guard of its own, so it is closed by hand before Fail throws.
            zip_fclose(in);
            Fail(Package, part->errorString());
        }
        QByteArray pending;
        QByteArray buffer(1 << 16, Qt::Uninitialized);
        bool written = true;
        zip_int64_t n = 0;
        while (written && (n = zip_fread(in, buffer.data(), zip_uint64_t(buffer.size()))) > 0) {
            pending.append(buffer.constData(), n);
            // Whole rows only: a cell never straddles two chunks.
            const qsizetype cut = pending.lastIndexOf("</row>");
            // No row has ended yet: keep collecting, so that a row longer than the 64 KiB buffer
            // still reaches Patched whole.
            if (cut < 0)
                continue;
            // The 6 is the length of the closing row tag, which stays with its row.
            const QByteArray done = Patched(pending.first(cut + 6), fix.Cells);
            written = part->write(done) == done.size();
            pending.remove(0, cut + 6);
        }
        zip_fclose(in);
        if (n < 0)
            Fail(Package, QString::fromUtf8(zip_strerror(za)));
        // What follows the last row, or the whole part when it has no rows.
        const QByteArray rest = Patched(pending, fix.Cells);
        // Flushed because libzip opens the file by its name and would miss bytes still in Qt's
        // buffer. A failed write ended the loop above and is reported here.
        if (!written || part->write(rest) != rest.size() || !part->flush())
            Fail(Package, part->errorString());
        zip_source_t *source =
            zip_source_file(za, QFile::encodeName(part->fileName()).constData(), 0, -1);
        if (!source)
            Fail(Package, QString::fromUtf8(zip_strerror(za)));
        if (zip_file_replace(za, zip_uint64_t(index), source, 0) < 0) {
            // libzip takes over the source only when the replacement succeeds.
            zip_source_free(source);
            Fail(Package, QString::fromUtf8(zip_strerror(za)));
        }
        parts.push_back(std::move(part));
    }
    // The temporary files are read and the package is written here. A failed close leaves the
    // archive open, so the guard is dismissed only after success.
    if (zip_close(za) < 0)
        Fail(Package, QString::fromUtf8(zip_strerror(za)));
    discard.dismiss();
}
