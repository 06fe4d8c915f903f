// Tavrimoor's entry point; the start-up order lives in shell/startup.
#include "shell/startup/TavrimoorStartup.h"

int main(int argc, char **argv)
{
    return RunTavrimoor(argc, argv);
}
