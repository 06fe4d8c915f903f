#pragma once

#include <QByteArray>
#include <QTemporaryDir>

#include <gtest/gtest.h>

// A fixture whose tests each get registry files and lock files of their own.
class PrivateRegistryTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_previous = qgetenv("TAVRIMOOR_REGISTRY");
        qputenv("TAVRIMOOR_REGISTRY", m_registryDir.path().toLocal8Bit());
    }
    void TearDown() override { qputenv("TAVRIMOOR_REGISTRY", m_previous); }

private:
    QTemporaryDir m_registryDir;
    QByteArray m_previous;
};
