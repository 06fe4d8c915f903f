/*
 * Builds the main window on the shared connection manager; the caller owns it.
 */
#include "MainWindowFactory.h"

#include "connections/connmanager/ZConnManager.h"
#include "shell/mainwindow/MainForm.h"

std::unique_ptr<QWidget> CreateMainWindow()
{
    return std::make_unique<TMainForm>(ConnManager());
}
