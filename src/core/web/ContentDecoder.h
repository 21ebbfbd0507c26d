#pragma once

#include <QByteArray>
#include <QString>

#include <functional>
#include <memory>

// Decodes a body sent with Content-Encoding gzip or deflate as it arrives, a chunk at a time. It tells whether
// the compressed stream reached its own end, so a transfer cut off half way is known even when the
// connection closed cleanly. "deflate" is taken both as the zlib stream the standard names and as the bare
// deflate data some servers send.
class TContentDecoder
{
public:
    // The decoder for a Content-Encoding value; null for none ("identity" or empty).
    // Throws EVarnelError for an encoding it does not know.
    static std::unique_ptr<TContentDecoder> ForEncoding(const QByteArray &encoding);

    ~TContentDecoder();
    Q_DISABLE_COPY_MOVE(TContentDecoder)

    // Feeds compressed bytes; decoded ones go to output, which returns false to stop. False when the data is
    // no valid stream (Error() says why) or output stopped.
    bool Write(const char *data, qint64 length, const std::function<bool(const char *, qint64)> &output);
    // The compressed stream ended (and its check sum matched).
    bool Finished() const { return FFinished; }
    const QString &Error() const { return FError; }
    qint64 Decoded() const { return FDecoded; }

private:
    explicit TContentDecoder(bool gzip);
    bool Init(int windowBits);

    struct TStream;
    std::unique_ptr<TStream> FStream;
    bool FGzip;
    bool FStarted = false; // output came (or the bare-deflate guess was made): the kind of stream is settled
    QByteArray FHead; // what came before that
    bool FFinished = false;
    qint64 FDecoded = 0;
    QString FError;
};
