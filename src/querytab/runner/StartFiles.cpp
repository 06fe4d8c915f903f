/*
 * Keeps track of which stretches of a run's statements and text came from started files, as ranges
 * of 1-based statement numbers and text offsets. Each Add splices a range in and moves the ranges
 * already held, so the lookups are right only for the text as it stands after the latest Add.
 */
#include "StartFiles.h"

#include <algorithm>

int TStartFiles::Depth(int Statement) const
{
    return int(std::count_if(FFiles.begin(), FFiles.end(), [Statement](const TFile &F) {
        return F.First <= Statement && Statement <= F.Last;
    }));
}

// The new file's statements follow the one numbered Statement. With a file holding 4 to 7, adding
// two statements after 5 stretches it to 4 to 9 and gives the new file 6 to 7. A Count of 0 leaves
// Last below First, a range that holds no statement.
void TStartFiles::Add(const QString &Path, const TEncoding &Encoding, const QString &Head,
                      int Statement, int Count, int At, int Length)
{
    for (TFile &f : FFiles) {
        if (f.First > Statement) {
            f.First += Count;
            f.Last += Count;
            f.TextStart += Length;
            f.TextEnd += Length;
        } else if (f.Last >= Statement) {
            f.Last += Count;
            f.TextEnd += Length;
        }
    }
    FFiles.push_back({Path, Encoding, Head, Statement + 1, Statement + Count, At, At + Length});
}

// Sorted because the entries stand in the order they were added, not in text order.
std::vector<int> TStartFiles::TextEnds() const
{
    std::vector<int> ends;
    for (const TFile &f : FFiles)
        ends.push_back(f.TextEnd);
    std::sort(ends.begin(), ends.end());
    return ends;
}

std::vector<TStartFiles::TTextPart> TStartFiles::TextParts(int Length) const
{
    // Files nest: where several hold a place, the one that starts last is innermost.
    std::vector<int> cuts{0, Length};
    for (const TFile &f : FFiles) {
        cuts.push_back(std::clamp(f.TextStart, 0, Length));
        cuts.push_back(std::clamp(f.TextEnd, 0, Length));
    }
    std::sort(cuts.begin(), cuts.end());
    // Without duplicates no part is empty, and a Length of 0 yields no parts.
    cuts.erase(std::unique(cuts.begin(), cuts.end()), cuts.end());
    std::vector<TTextPart> parts;
    for (size_t i = 0; i + 1 < cuts.size(); ++i) {
        TTextPart part{cuts[i], cuts[i + 1]};
        const TFile *inner = nullptr;
        for (const TFile &f : FFiles)
            if (f.TextStart <= part.Start && part.End <= f.TextEnd &&
                (!inner || f.TextStart >= inner->TextStart))
                inner = &f;
        if (inner) {
            // Points into the stored entry, so the part must not be used once that entry moves or
            // goes.
            part.Head = &inner->Head;
            part.Encoding = inner->Encoding;
        }
        parts.push_back(part);
    }
    return parts;
}

// Null means the statement belongs to no started file.
const TStartFiles::TFile *TStartFiles::Innermost(int Statement) const
{
    const TFile *inner = nullptr;
    for (const TFile &f : FFiles)
        if (f.First <= Statement && Statement <= f.Last && (!inner || f.First > inner->First))
            inner = &f;
    return inner;
}

std::optional<TEncoding> TStartFiles::EncodingOf(int Statement) const
{
    const TFile *inner = Innermost(Statement);
    return inner ? std::optional<TEncoding>(inner->Encoding) : std::nullopt;
}

QString TStartFiles::StatementName(int Statement, const QString &RunFile) const
{
    const TFile *inner = Innermost(Statement);
    // The file's own statements only: those of the files it starts are theirs.
    const auto within = [inner](const TFile &f) {
        return &f != inner && (!inner || (inner->First < f.First && f.Last <= inner->Last));
    };
    // With files at 4 to 9 and 6 to 7, statement 8 starts as 5 here and loses the inner two,
    // ending as 3.
    int number = Statement - (inner ? inner->First - 1 : 0);
    for (const TFile &f : FFiles) {
        if (!within(f) || f.Last >= Statement)
            continue;
        // A file inside another one is skipped, since the outer range already counts its
        // statements.
        const bool nested = std::any_of(FFiles.begin(), FFiles.end(), [&](const TFile &g) {
            return &g != &f && within(g) && g.First < f.First && f.Last <= g.Last;
        });
        if (!nested)
            number -= f.Last - f.First + 1;
    }
    const QString file = inner ? inner->Path : FFiles.empty() ? QString() : RunFile;
    if (file.isEmpty())
        return QStringLiteral("Statement %1").arg(number);
    return QStringLiteral("Statement %1 of \"%2\"").arg(number).arg(file);
}
