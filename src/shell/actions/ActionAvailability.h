#pragma once

#include <QSet>
#include <QString>
#include <QStringList>

#include <vector>

// Commands whose feature is not built yet, grouped by feature. They stay disabled; the work
// that builds a feature removes its group here and connects the actions.
struct TPendingFeature
{
    QString Feature;
    QStringList Actions;
};

const std::vector<TPendingFeature> &PendingFeatures();

// The names of every action of PendingFeatures().
QSet<QString> PendingActionNames();
