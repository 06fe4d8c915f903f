#pragma once

// Every local user can read a process's arguments (/proc/<pid>/cmdline, ps). Once the command
// line has been parsed, the values of the password switches "-p" and "-e" are overwritten in
// the process's own argument memory, so they are not readable for the whole session.
namespace SecretArguments {

// argv as the program got it; overwrites each password value with "*" in place.
void Hide(int argc, char **argv);

} // namespace SecretArguments
