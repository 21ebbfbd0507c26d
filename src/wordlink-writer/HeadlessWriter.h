#pragma once

#include "WriterDocument.h"

#include <QProcess>
#include <QTemporaryDir>

#include <memory>

// A LibreOffice Writer of our own, for work on document files without the user's office: soffice started
// headless with a throwaway profile, listening on a free loopback port, connected to, and ended (then killed if
// it lingers) when this goes. Raises EVarnelError when soffice is not installed or does not listen within the
// time given.
class THeadlessWriter
{
public:
    explicit THeadlessWriter(int startSeconds = 60);
    ~THeadlessWriter();
    THeadlessWriter(const THeadlessWriter &) = delete;
    THeadlessWriter &operator=(const THeadlessWriter &) = delete;

    TWriterConnection &Connection() { return *FConnection; }
    // A connection string to a loopback port nothing listens on at the moment.
    static QString FreeLoopbackConnection();
    QString ConnectionString() const { return FConnectionString; }

private:
    QTemporaryDir FProfile;
    QProcess FOffice;
    QString FConnectionString;
    std::unique_ptr<TWriterConnection> FConnection;
};
