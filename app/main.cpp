// Tavrimoor's entry point. The process-wide objects come into being here in start-up order
// and go away in reverse order at exit.
#include "shell/startup/ProcessObjects.h"
#include "shell/startup/TavrimoorApplication.h"

int main(int argc, char **argv)
{
    TTavrimoorApplication app(argc, argv);
    TProcessObjects processObjects;
    // The main window does not exist yet: the program stops once everything is set up.
    return 0;
}
