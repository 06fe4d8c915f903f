#include "StartFiles.h"

#include <algorithm>

int TStartFiles::Depth(int Statement) const
{
    return int(std::count_if(FFiles.begin(), FFiles.end(), [Statement](const TFile &F) {
        return F.First <= Statement && Statement <= F.Last;
    }));
}

void TStartFiles::Add(const QString &Path, const TEncoding &Encoding, int Statement, int Count,
                      int At, int Length)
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
    FFiles.push_back({Path, Encoding, Statement + 1, Statement + Count, At, At + Length});
}

std::vector<int> TStartFiles::TextEnds() const
{
    std::vector<int> ends;
    for (const TFile &f : FFiles)
        ends.push_back(f.TextEnd);
    std::sort(ends.begin(), ends.end());
    return ends;
}

std::vector<std::pair<int, int>> TStartFiles::TextRanges() const
{
    std::vector<std::pair<int, int>> ranges;
    for (const TFile &f : FFiles)
        ranges.emplace_back(f.TextStart, f.TextEnd);
    std::sort(ranges.begin(), ranges.end());
    return ranges;
}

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

QString TStartFiles::StatementName(int Statement) const
{
    const TFile *inner = Innermost(Statement);
    if (!inner)
        return QStringLiteral("Statement %1").arg(Statement);
    // As a run of that file alone counts: the statements of files it starts count too.
    const int number = Statement - inner->First + 1;
    return QStringLiteral("Statement %1 of \"%2\"").arg(number).arg(inner->Path);
}
