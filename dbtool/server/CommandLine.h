#pragma once

#include <QStringList>

// The command-line form of the create window, for scripts:
//   Server --create NAME [--server S] [--path DIR] [--user U] [--size N]
// The password comes from PGPASSWORD (or libpq's own sources) or a prompt on the
// terminal, never from an argument. Prints the memo lines; answers 0 on success, 1 when
// the login or the creation fails, 2 for bad input.
namespace CommandLine {

// Whether the arguments ask for the command-line form (--create, or --help).
bool wantsCreate(int argc, char **argv);
int runCreate(const QStringList &arguments);

} // namespace CommandLine
