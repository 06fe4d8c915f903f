#include "RegistryBatch.h"

#include "platform/registry/RegistryHive.h"

namespace {
const QString kFailed = QStringLiteral("Failed to store registry changes");
}

TRegistryBatch::TRegistryBatch(TRegRoot root) : m_root(root)
{
    TRegistryHive::For(m_root).BeginBatch();
}

TRegistryBatch::~TRegistryBatch()
{
    if (m_done)
        return;
    try {
        // Nobody waits for the result: on the main thread it joins the writes gathered there.
        TRegistryHive::For(m_root).EndBatch(kFailed);
    } catch (const ERegistryException &) {
        // Already among the registry warnings.
    }
}

void TRegistryBatch::Commit()
{
    if (m_done)
        return;
    m_done = true;
    TRegistryHive::For(m_root).EndBatch(kFailed);
}

void GatherMainThreadRegistryWrites()
{
    TRegistryHive::GatherMainThreadWrites();
}

bool FlushRegistryWrites(QStringList *reasons)
{
    return TRegistryHive::FlushGatheredWrites(reasons);
}
