#pragma once

#include <QString>

#include <vector>

// The files START spliced into a run's text: which statements of the run and which part of
// its text each one holds. A file's statements follow its START statement; a file started
// from within another lies inside it.
class TStartFiles
{
public:
    void Clear() { FFiles.clear(); }
    // How many files the statement lies in.
    int Depth(int Statement) const;
    // The file Path spliced in after statement Statement: Count statements, Length characters
    // of text inserted at offset At. The files the START lies in grow by it.
    void Add(const QString &Path, int Statement, int Count, int At, int Length);
    // Where each file's text ends in the run's text, ascending: a COPY's data ends there.
    std::vector<int> TextEnds() const;
    // "Statement n" for messages: counted in the innermost file the statement lies in (as a
    // run of that file alone counts it, the files it starts included), with the file named;
    // the run's own number otherwise.
    QString StatementName(int Statement) const;

private:
    struct TFile
    {
        QString Path;
        int First = 0; // statement numbers of the run
        int Last = 0;
        int TextEnd = 0; // just past its text
    };
    std::vector<TFile> FFiles;
};
