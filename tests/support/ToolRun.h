#pragma once

#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

// What a run of the built tool Server answered.
struct RunResult
{
    int code = -1; // -1: it crashed or did not end in time
    QString out;
    QString err;
};

// Runs the built tool in `env`, without a terminal to ask a password on; as root, as the
// system user `user` when one is named.
RunResult runServerIn(const QStringList &arguments,
                      const QProcessEnvironment &env = QProcessEnvironment::systemEnvironment(),
                      const char *user = nullptr);

// The name of the system user this process runs as (its number where it has no name).
QString systemUser();
