#pragma once

#include <QString>
#include <QStringList>

#include <optional>

// Reading the version page: a value is announced on a line holding its name, one character,
// then the value in double quotes ("fversion = "5.2.0.12";").
namespace VersionPage {

// The value on the first line holding Name (letter case counts): the text between the first
// double quote after the name and its closing quote (a doubled quote counts as one), or the
// rest of the line when it has no quote; empty when no line holds the name.
QString Value(const QStringList &Lines, const QString &Name);

// Versions compared part by part as whole numbers, missing parts 0: negative when Page is
// older than Program, 0 when equal, positive when newer. Nothing when a part of either is not
// a whole number.
std::optional<int> Compare(const QString &Page, const QString &Program);

// True for an http or https address with a host: the only kind the check opens.
bool IsWebAddress(const QString &Url);

} // namespace VersionPage
