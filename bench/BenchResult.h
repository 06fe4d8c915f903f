#pragma once

// The machine-readable line each figure of a benchmark prints beside its human-readable text,
// read by bench/run-all.sh: RESULT, name, ours, the anchor from the same run ("-" where the
// figure has none), unit, target. Targets: "x<=1.5" compares ours / anchor, "<5" or ">=10"
// compares ours itself, several are separated by blanks, "none" where no target was set, any
// other text is shown as it stands.
#include <cmath>
#include <cstdio>

inline void BenchResult(const char *name, double ours, double anchor, const char *unit,
                        const char *target)
{
    if (std::isnan(anchor))
        std::printf("RESULT\t%s\t%.6g\t-\t%s\t%s\n", name, ours, unit, target);
    else
        std::printf("RESULT\t%s\t%.6g\t%.6g\t%s\t%s\n", name, ours, anchor, unit, target);
    std::fflush(stdout);
}

// A figure without an anchor of its own.
inline void BenchResult(const char *name, double ours, const char *unit, const char *target)
{
    BenchResult(name, ours, NAN, unit, target);
}
