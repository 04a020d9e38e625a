#pragma once

#include <QStringList>

// The command-line form of the tool's windows, for scripts:
//   Server --create NAME [--server S] [--path DIR] [--user U] [--size N]
//   Server --backup NAME --to FILE [--server S] [--path DIR] [--user U]
//   Server --restore FILE --as NAME [--server S] [--path DIR] [--user U]
// The password comes from PGPASSWORD (or libpq's own sources) or a prompt on the
// terminal, never from an argument. Prints the progress lines and sentences of its own
// (never the windows' texts), and names itself by the name it was called by; answers 0 on
// success, 1 when the login or the work fails, 2 for bad input, printing the usage for an
// unknown option or a call missing its arguments.
namespace CommandLine {

// Whether the program was called with arguments (other than Qt's own window options):
// then it works on the command line and never opens a window.
bool wantsCommandLine(int argc, char **argv);
int run(const QStringList &arguments);

} // namespace CommandLine
