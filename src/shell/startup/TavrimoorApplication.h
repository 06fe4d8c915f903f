#pragma once

#include <QApplication>

// The application object. Exceptions never cross the event loop: whatever a handler lets
// escape is caught here and handed to the application's exception handler.
class TTavrimoorApplication : public QApplication
{
    Q_OBJECT

public:
    TTavrimoorApplication(int &argc, char **argv);

    bool notify(QObject *receiver, QEvent *event) override;
};
