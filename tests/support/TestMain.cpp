// Common entry point of every test executable: an offscreen application object, a private
// registry folder, and the child-process entry points of TestSupport.
#include "TestSupport.h"

#include "platform/NumericLocale.h"

#include <QApplication>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>

int main(int argc, char **argv)
{
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");

    const char *childPrefix = "--tavrimoor-child=";
    if (argc > 1 && std::strncmp(argv[1], childPrefix, std::strlen(childPrefix)) == 0) {
        QApplication app(argc, argv);
        UseCNumericLocale(); // as the program does
        QStringList args = QCoreApplication::arguments().mid(2);
        return TestSupport::runChild(QString::fromLocal8Bit(argv[1] + std::strlen(childPrefix)),
                                     args);
    }

    // Tests never touch the user's real settings: unless the caller chose a folder, each run
    // gets an empty registry of its own.
    QTemporaryDir registryDir;
    if (!qEnvironmentVariableIsSet("TAVRIMOOR_REGISTRY"))
        qputenv("TAVRIMOOR_REGISTRY", registryDir.path().toLocal8Bit());

    QApplication app(argc, argv);
    UseCNumericLocale(); // as the program does
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
