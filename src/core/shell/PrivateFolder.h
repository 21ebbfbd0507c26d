#pragma once

#include <QString>

// The user's private folder for what processes of the user share on this machine (the database engine's lock
// table and configuration, the running instance's socket): base/varnel-<uid>, with base "/tmp", so a desktop
// session, a cron job and a shell of one user all meet in it whatever their environment.
//
// A folder that is missing is made with mode 0700; one that exists is used only when it is a real folder (not a
// link) owned by the user, and is then given mode 0700. Anything else (another user's folder, a link, a file)
// raises EVarnelError naming the folder and why it is refused. name, when given, is a subfolder checked the same
// way.
QString UserPrivateFolder(const QString &name = QString(), const QString &base = QStringLiteral("/tmp"));

// Makes or checks one folder as above; returns it.
QString EnsurePrivateFolder(const QString &path);
