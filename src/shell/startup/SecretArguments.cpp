/*
 * Overwrites the values of -p and -e arguments in argv itself, so whatever needs them must copy
 * them before Hide runs.
 */
#include "SecretArguments.h"

#include <cctype>
#include <cstring>

namespace SecretArguments {

void Hide(int argc, char **argv)
{
    for (int i = 1; i < argc; ++i) {
        char *argument = argv[i];
        if (!argument || argument[0] != '-')
            continue;
        const char name = char(std::toupper(static_cast<unsigned char>(argument[1])));
        // "-p:value" and "-p\"value\"", as the command-line parser reads them.
        if ((name != 'P' && name != 'E') || (argument[2] != ':' && argument[2] != '"'))
            continue;
        // The length stays the same: "-p:abc" becomes "-p:***". In the quoted form the quotes are
        // overwritten too.
        char *value = argument + (argument[2] == ':' ? 3 : 2);
        std::memset(value, '*', std::strlen(value));
    }
}

} // namespace SecretArguments
