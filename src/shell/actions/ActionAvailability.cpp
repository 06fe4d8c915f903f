#include "shell/actions/ActionAvailability.h"

const std::vector<TPendingFeature> &PendingFeatures()
{
    // Every command has its handler now. The three without one (clearing the recent lists and
    // the bind variables) are no feature waiting to be built: the enabling rules keep them off.
    static const std::vector<TPendingFeature> features;
    return features;
}

QSet<QString> PendingActionNames()
{
    QSet<QString> names;
    for (const TPendingFeature &feature : PendingFeatures())
        for (const QString &name : feature.Actions)
            names.insert(name);
    return names;
}
