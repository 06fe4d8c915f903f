#pragma once

#include <QApplication>
#include <QPointer>
#include <QStyle>
#include <QStyleFactory>

namespace TestSupport {

// A widget does not own the style it is given: one Fusion style, owned by the application,
// serves every test widget of the run (a style per widget would leak).
inline QStyle *SharedFusionStyle()
{
    static QPointer<QStyle> fusion;
    if (!fusion) {
        fusion = QStyleFactory::create(QStringLiteral("Fusion"));
        fusion->setParent(qApp);
    }
    return fusion;
}

} // namespace TestSupport
