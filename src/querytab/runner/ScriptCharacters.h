#pragma once

#include "StartFiles.h"

#include "foundation/encoding/Encoding.h"
#include "platform/db/DbCharset.h"

#include <QString>

class SqlEditor;

// The text the parser reads of a script file read by the ANSI guess that declares a multi-byte
// set whose characters may end in an ASCII byte (SJIS, cp932, GBK, Big5): each character of
// two bytes or more kept byte by byte, as the clients read such a file, so that "'表'"
// (95 5C) is one whole literal. The text keeps its length, each byte one unit; its kept bytes
// go out as the file holds them. Any other text is returned as it is. Head: the script's
// whole text, whose statements declare its set.
QString ScriptByDeclaredCharacters(const QString &Text, const QString &Head,
                                   const TEncoding &FileEncoding);
// The same for a run's text holding the text of files START spliced in: each file's part read
// by the set that file declares, as a run of that file alone reads it.
QString ScriptByDeclaredCharacters(const QString &Text, const QString &Head,
                                   const TEncoding &FileEncoding, const TStartFiles &Files);
// Whether ScriptByDeclaredCharacters changes the text of a script with this head.
bool ScriptKeepsCharactersWhole(const QString &Head, const TEncoding &FileEncoding);
// The declared set of a script (Head: its whole text) read by the ANSI guess whose characters
// may end in an ASCII byte; one without such bytes when there is none. Reads the whole text.
TDbCharset DeclaredCharacterSet(const QString &Head, const TEncoding &FileEncoding);
// False where DeclaredCharacterSet finds no set whatever the text: a script not read byte by
// byte. A caller need not fetch a long text then.
bool MayDeclareCharacterSet(const TEncoding &FileEncoding);
// The server's name of the set the session reads a statement's text in (SessionSet) when that
// set groups Text's bytes otherwise than the script was cut (Cut: its DeclaredCharacterSet):
// Text holds a character past ASCII, and either the session's set is one whose characters may
// end in an ASCII byte (chosen, it may be, by another file of the run) and the script is not
// read by it, or the script is read by such a set and the session speaks another. Empty when
// they read it alike, or the session's set is not known (SessionSet empty).
QString SessionReadsOtherwise(const QString &Text, const QByteArray &SessionSet, bool Mysql,
                              const TDbCharset &Cut);
// Why a file START reads cannot be cut by the characters of the set it declares: it holds
// bytes read as they are (an ANSI file's, a UTF-8 file's stray ones) and the set is one the
// program does not know, or one whose characters may end in an ASCII byte in a file not read
// byte by byte; or its bytes are read in more than one set (a later change of the set, one
// made before them, one whose set the script does not say: CharacterSetChanges). Empty when
// it can. Text: the file's whole text.
QString UnreadableDeclaredCharacters(const QString &Path, const QString &Text,
                                     const TEncoding &FileEncoding);
// The same for the editor's text: its bytes tell first whether any are read as they are, so
// that the text of a long script is not fetched where none is.
QString UnreadableDeclaredCharacters(const QString &Path, const SqlEditor &Editor,
                                     const TEncoding &FileEncoding);
