#pragma once

#include "foundation/encoding/Encoding.h"

#include <QString>

#include <optional>
#include <utility>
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
    // The file Path, read in Encoding, spliced in after statement Statement: Count statements,
    // Length characters of text inserted at offset At. The files the START lies in grow by it.
    // Head: the file's first lines, where it declares its character set.
    void Add(const QString &Path, const TEncoding &Encoding, const QString &Head, int Statement,
             int Count, int At, int Length);
    // Where each file's text ends in the run's text, ascending: a COPY's data ends there.
    std::vector<int> TextEnds() const;
    // A stretch of the run's text that one file holds (its innermost one), or the run's own.
    struct TTextPart
    {
        int Start = 0, End = 0;
        const QString *Head = nullptr; // of the file; nullptr: the run's own text
        TEncoding Encoding;
    };
    // The run's text of this length cut into its files' and its own parts, in order.
    std::vector<TTextPart> TextParts(int Length) const;
    // "Statement n" for messages: counted among the statements of the innermost file the
    // statement lies in, with the file named, or among the run's own text's, named RunFile
    // (when it has a file) where files were started; the statements of the files either starts
    // are not counted.
    QString StatementName(int Statement, const QString &RunFile) const;
    // The encoding of the innermost file the statement lies in, none for the run's own text:
    // each statement goes to the server as its own file holds it.
    std::optional<TEncoding> EncodingOf(int Statement) const;

private:
    struct TFile
    {
        QString Path;
        TEncoding Encoding;
        QString Head;
        int First = 0; // statement numbers of the run
        int Last = 0;
        int TextStart = 0;
        int TextEnd = 0; // just past its text
    };
    const TFile *Innermost(int Statement) const;

    std::vector<TFile> FFiles;
};
