/*
 * Makes or vets a per-user folder with POSIX calls: mkdir first, then lstat of the same name, so a
 * folder that already existed goes through the same checks as a freshly made one. Every refusal or
 * failing call throws EVarnelError carrying the path and the system's reason.
 */
#include "PrivateFolder.h"

#include "VarnelError.h"

#include <QFile>

#include <cerrno>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

QString EnsurePrivateFolder(const QString &path)
{
    const QByteArray name = QFile::encodeName(path);
    // mkdir's mode is still narrowed by the umask, which is why the mode is checked and set again
    // below; EEXIST is no failure here, since the checks that follow decide.
    if (::mkdir(name.constData(), 0700) != 0 && errno != EEXIST)
        throw EVarnelError(QStringLiteral("Cannot create the private folder \"%1\": %2")
                               .arg(path, QString::fromLocal8Bit(std::strerror(errno))));
    // lstat, not stat: a link planted under the name is refused rather than followed.
    struct stat info {};
    if (::lstat(name.constData(), &info) != 0)
        throw EVarnelError(QStringLiteral("Cannot read the private folder \"%1\": %2")
                               .arg(path, QString::fromLocal8Bit(std::strerror(errno))));
    QString reason;
    if (S_ISLNK(info.st_mode))
        reason = QStringLiteral("it is a symbolic link");
    else if (!S_ISDIR(info.st_mode))
        reason = QStringLiteral("it is no folder");
    else if (info.st_uid != ::getuid())
        reason = QStringLiteral("it belongs to another user (uid %1)").arg(info.st_uid);
    if (!reason.isEmpty())
        throw EVarnelError(QStringLiteral("Varnel does not use the folder \"%1\": %2. Remove it (or ask the "
                                          "system's administrator to) and start Varnel again.")
                               .arg(path, reason));
    // 07777 keeps the permission, setuid, setgid and sticky bits and drops the file type; chmod
    // runs only when these differ from 0700, so 0755 becomes 0700.
    if ((info.st_mode & 07777) != 0700 && ::chmod(name.constData(), 0700) != 0)
        throw EVarnelError(QStringLiteral("Cannot make the folder \"%1\" private: %2")
                               .arg(path, QString::fromLocal8Bit(std::strerror(errno))));
    return path;
}

QString UserPrivateFolder(const QString &name, const QString &base)
{
    // The uid in the name gives each user a folder of their own under the shared base.
    const QString folder = EnsurePrivateFolder(base + QStringLiteral("/varnel-%1").arg(::getuid()));
    return name.isEmpty() ? folder : EnsurePrivateFolder(folder + u'/' + name);
}
