/*
 * Runs the built Server tool as a child process and collects its exit code and output. When the
 * test runs as root and a user is named, the child drops to that user before it starts. The
 * child's stdin is closed, and the run is cut off after two minutes.
 */
#include "ToolRun.h"

#include <QProcess>

#include <grp.h>
#include <pwd.h>
#include <unistd.h>

RunResult runServerIn(const QStringList &arguments, const QProcessEnvironment &env,
                      const char *user)
{
    QProcess p;
    // When not root, `user` is ignored and the child keeps this process's identity.
    if (user && ::geteuid() == 0) {
        const passwd *pw = ::getpwnam(user);
        if (!pw)
            return {};
        const uid_t uid = pw->pw_uid;
        const gid_t gid = pw->pw_gid;
        p.setChildProcessModifier([uid, gid] {
            // Runs in the child before exec. Groups and gid must change while it is still root,
            // since after setuid they no longer can. Exit code 99 stops the tool from running
            // half-switched.
            if (::setgroups(0, nullptr) != 0 || ::setgid(gid) != 0 || ::setuid(uid) != 0)
                ::_exit(99);
        });
    }
    p.setProcessEnvironment(env);
    p.start(qEnvironmentVariable("QUENDAL_BIN_DIR") + QStringLiteral("/Server"), arguments);
    // The child sees end of input at once, so a password prompt cannot wait.
    p.closeWriteChannel();
    RunResult r;
    // 120000 ms is two minutes. The child is then killed and reaped, and the result keeps code -1
    // with empty output.
    if (!p.waitForFinished(120000)) {
        p.kill();
        p.waitForFinished();
        return r;
    }
    r.code = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    r.out = QString::fromUtf8(p.readAllStandardOutput());
    r.err = QString::fromUtf8(p.readAllStandardError());
    return r;
}

QString systemUser()
{
    const passwd *pw = ::getpwuid(::geteuid());
    return pw ? QString::fromLocal8Bit(pw->pw_name) : QString::number(::geteuid());
}
