#pragma once

#include "foundation/encoding/Encoding.h"

#include <QString>

#include <utility>
#include <vector>

// The text the parser reads of a script file read by the ANSI guess that declares a multi-byte
// set whose characters may end in an ASCII byte (SJIS, cp932, GBK, Big5): each character of
// two bytes or more kept byte by byte, as the clients read such a file, so that "'表'"
// (95 5C) is one whole literal. The text keeps its length, each byte one unit; its kept bytes
// go out as the file holds them. Any other text is returned as it is. Head: the script's
// first lines, where it declares its set.
QString ScriptByDeclaredCharacters(const QString &Text, const QString &Head,
                                   const TEncoding &FileEncoding);
// The same for a run's text holding the text of files START spliced in (Spliced: [start, end),
// by start, nested ones included): those parts are left as they are.
QString ScriptByDeclaredCharacters(const QString &Text, const QString &Head,
                                   const TEncoding &FileEncoding,
                                   const std::vector<std::pair<int, int>> &Spliced);
// Whether ScriptByDeclaredCharacters changes the text of a script with this head.
bool ScriptKeepsCharactersWhole(const QString &Head, const TEncoding &FileEncoding);
