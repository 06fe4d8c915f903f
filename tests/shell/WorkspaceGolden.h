#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>

#include <gtest/gtest.h>

// The bytes of a golden workspace file of the shell tests.
inline QByteArray WorkspaceGolden(const char *name)
{
    QFile f(QStringLiteral(TAVRIMOOR_SOURCE_DIR "/tests/shell/data/workspaces/") +
            QLatin1String(name));
    EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << name;
    return f.readAll();
}
