#include "MainWindowFactory.h"

#include <QWidget>

// The main window's developer replaces this body with the creation of the main window.
std::unique_ptr<QWidget> CreateMainWindow()
{
    return nullptr;
}
