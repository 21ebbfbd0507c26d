/*
 * Wraps a zlib inflate stream so that gzip and deflate bodies can be fed in chunks: ForEncoding
 * picks the kind, Write inflates each chunk into output, and TStream keeps the stream state
 * between calls. A deflate body that fails as a zlib stream before any output is restarted as raw
 * deflate from the bytes kept so far.
 */
#include "ContentDecoder.h"

#include "shell/VarnelError.h"

#include <QString>

#include <zlib.h>

#include <vector>

struct TContentDecoder::TStream
{
    z_stream Z {};
    // True only after inflateInit2 has succeeded, so inflateEnd runs only on a stream that was
    // opened.
    bool Open = false;
    ~TStream()
    {
        if (Open)
            inflateEnd(&Z);
    }
};

std::unique_ptr<TContentDecoder> TContentDecoder::ForEncoding(const QByteArray &encoding)
{
    const QByteArray name = encoding.trimmed().toLower();
    if (name.isEmpty() || name == "identity")
        return nullptr;
    if (name == "gzip" || name == "x-gzip")
        return std::unique_ptr<TContentDecoder>(new TContentDecoder(true));
    if (name == "deflate")
        return std::unique_ptr<TContentDecoder>(new TContentDecoder(false));
    throw EVarnelError(QStringLiteral("The answer is encoded as \"%1\", which Varnel cannot read")
                           .arg(QString::fromLatin1(encoding.left(40))));
}

TContentDecoder::TContentDecoder(bool gzip)
    : FStream(std::make_unique<TStream>())
    , FGzip(gzip)
{
    // 15 + 16: a gzip member; 15: a zlib stream (the deflate the standard means).
    Init(gzip ? 15 + 16 : 15);
}

TContentDecoder::~TContentDecoder() = default;

bool TContentDecoder::Init(int windowBits)
{
    if (FStream->Open)
        inflateEnd(&FStream->Z);
    FStream->Z = z_stream {};
    FStream->Open = inflateInit2(&FStream->Z, windowBits) == Z_OK;
    if (!FStream->Open)
        FError = QStringLiteral("The decoder cannot start");
    return FStream->Open;
}

bool TContentDecoder::Write(const char *data, qint64 length, const std::function<bool(const char *, qint64)> &output)
{
    if (!FError.isEmpty())
        return false;
    if (FFinished || length <= 0)
        return true; // bytes after the end of the stream are no part of it
    // Until the first output, what came is kept: "deflate" without its zlib header is read again as bare data.
    if (!FStarted)
        FHead.append(data, qsizetype(length));
    std::vector<char> out(64 * 1024);
    z_stream &z = FStream->Z;
    z.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(data));
    z.avail_in = uInt(length);
    while (z.avail_in > 0 && !FFinished) {
        z.next_out = reinterpret_cast<Bytef *>(out.data());
        z.avail_out = uInt(out.size());
        int result = inflate(&z, Z_NO_FLUSH);
        // Only a deflate body that has produced no output yet is retried as raw data; for gzip, or
        // once output has come, a data error is reported as damage below.
        if (result == Z_DATA_ERROR && !FGzip && !FStarted) {
            FStarted = true;
            if (!Init(-15))
                return false;
            z.next_in = reinterpret_cast<Bytef *>(FHead.data());
            // The replay includes this chunk, which was appended to FHead above, so the rest of
            // the current input is no longer needed.
            z.avail_in = uInt(FHead.size());
            continue;
        }
        // Z_BUF_ERROR only means that no progress was possible with this input, so it is not
        // fatal.
        if (result != Z_OK && result != Z_STREAM_END && result != Z_BUF_ERROR) {
            FError = QStringLiteral("The compressed answer is damaged (%1)")
                         .arg(QString::fromLatin1(z.msg ? z.msg : "no detail"));
            return false;
        }
        const qint64 produced = qint64(out.size() - z.avail_out);
        if (produced > 0) {
            FStarted = true;
            FDecoded += produced;
            if (!output(out.data(), produced))
                return false;
        }
        if (result == Z_STREAM_END)
            FFinished = true;
        else if (produced == 0 && z.avail_in == 0)
            break;
    }
    if (FStarted)
        FHead = QByteArray();
    return true;
}
