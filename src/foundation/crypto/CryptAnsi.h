#pragma once

#include <QByteArray>
#include <QString>

// The single-byte code page the stored passwords were written in (Windows-1252). A character
// the code page cannot hold becomes "?". The five byte values the code page leaves undefined
// map to the control characters of the same number, both ways, so every byte survives a round
// trip.
QByteArray CryptToAnsi(const QString &text);
QString CryptFromAnsi(const QByteArray &bytes);
