#pragma once

#include "foundation/sqllex/SqlLiteralRules.h"

#include <QByteArrayView>
#include <QString>
#include <QStringView>

// What a script's statements do to the character set the server reads its text in: "SET
// NAMES x", "SET CHARACTER SET x", "SET character_set_client = x" (any scope spelling, a
// saved "@var" put back), "SET client_encoding TO x", set_config('client_encoding', ...), in
// any letter case, anywhere in the script, also inside the "/*!...*/" comments the server runs.
// Text outside comments holding no byte from 0x80 up reads alike in every set a client may
// speak; only the stretches that hold such bytes decide.
struct TCharacterSetChanges
{
    // The set the script's text is read in, lower case (PostgreSQL's aliases by their
    // server's name): the one set every stretch of text with a byte from 0x80 up is read in,
    // else the first one the script names. Empty: such text is read in the session's own set,
    // or the script names none.
    QString Name;
    // Not empty when the text cannot be cut as the server cuts it: such text is read in two
    // sets of which one may end a character in an ASCII byte (or is one not known here), in
    // the session's own set and in a set the script names, or after a change whose set cannot
    // be known from the script (DEFAULT, a variable not saved in it, a versioned comment a
    // server may skip). The set (or the value, as written) that makes it so.
    QString Conflict;
};

// Text: a script, each byte of a file one character (Latin-1); a character above Latin-1
// stands for bytes from 0x80 up. A script that declares a set whose characters may end in an
// ASCII byte (SJIS, GBK, Big5) is read again by that set's characters, as the server reads it.
// Rules: how the server reads its literals and comments; "/*!...*/" and
// "/*M!...*/" are code whatever they say.
TCharacterSetChanges CharacterSetChangesOf(QStringView text,
                                           TSqlLiteralRules rules = SessionLiteralRules());
// The same for a file's bytes, each byte one character, without a UTF-16 copy of them all.
TCharacterSetChanges CharacterSetChangesOfBytes(QByteArrayView bytes,
                                                TSqlLiteralRules rules = SessionLiteralRules());
