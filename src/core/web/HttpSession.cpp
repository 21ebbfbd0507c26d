#include "HttpSession.h"

#include <QElapsedTimer>
#include <QTimer>

#include "ContentDecoder.h"
#include "shell/Options.h"

#include <QEventLoop>
#include <QIODevice>
#include <QMutexLocker>
#include <QNetworkCookieJar>
#include <QNetworkRequest>

// The jar's whole content, readable and writable from outside, so cookies can pass between sessions.
class THttpSession::TCookieJar final : public QNetworkCookieJar
{
public:
    using QNetworkCookieJar::QNetworkCookieJar;
    QList<QNetworkCookie> Cookies() const { return allCookies(); }
    void Add(const QList<QNetworkCookie> &cookies)
    {
        for (const QNetworkCookie &cookie : cookies)
            insertCookie(cookie);
    }
};

THttpSession::THttpSession(const TProxyOptions *proxy)
    : FClient(std::make_unique<THttpClient>())
{
    if (proxy) {
        ConfigureHttpClient(*FClient, *proxy);
        // The network layer knows one time-out: how long a request may go without any progress. Connecting
        // and reading both fall under it, so it is the longer of the two settings.
        const int timeout = std::max(proxy->TimeOut(), proxy->ReadTimeOut());
        if (timeout > 0)
            FTimeout = timeout;
        if (proxy->TotalTimeOut() > 0)
            FTotalTimeout = proxy->TotalTimeOut();
    } else
        FClient->SetUserAgent(VarnelUserAgent);
    FJar = new TCookieJar(FClient.get());
    FClient->setCookieJar(FJar);
}

THttpSession::~THttpSession() = default;

void THttpSession::SetHeader(const QByteArray &name, const QByteArray &value)
{
    FHeaders.removeIf([&name](const auto &header) { return header.first.compare(name, Qt::CaseInsensitive) == 0; });
    if (!value.isEmpty())
        FHeaders.append({name, value});
}

QByteArray THttpSession::Header(const QByteArray &name) const
{
    for (const auto &[key, value] : FHeaders)
        if (key.compare(name, Qt::CaseInsensitive) == 0)
            return value;
    return {};
}

QList<QNetworkCookie> THttpSession::Cookies() const
{
    return FJar->Cookies();
}

void THttpSession::AddCookies(const QList<QNetworkCookie> &cookies)
{
    FJar->Add(cookies);
}

QByteArray THttpSession::Get(const QUrl &url, const THttpHeaders &extraHeaders)
{
    return RunOrThrow("GET", url, {}, extraHeaders);
}

QByteArray THttpSession::Post(const QUrl &url, const QByteArray &body, const THttpHeaders &extraHeaders)
{
    return RunOrThrow("POST", url, body, extraHeaders);
}

std::unique_ptr<EHttpError> THttpSession::Download(const QUrl &url, QIODevice &sink)
{
    return Run("GET", url, {}, {}, &sink, nullptr);
}

QByteArray THttpSession::RunOrThrow(
    const QByteArray &method, const QUrl &url, const QByteArray &body, const THttpHeaders &extraHeaders)
{
    QByteArray received;
    if (std::unique_ptr<EHttpError> error = Run(method, url, body, extraHeaders, nullptr, &received))
        throw EHttpError(*error);
    return received;
}

void THttpSession::Abort()
{
    QMutexLocker lock(&FReplyLock);
    if (QNetworkReply *reply = FReply.data())
        QMetaObject::invokeMethod(reply, &QNetworkReply::abort, Qt::QueuedConnection);
}

std::unique_ptr<EHttpError> THttpSession::Run(const QByteArray &method, const QUrl &url, const QByteArray &body,
    const THttpHeaders &extraHeaders, QIODevice *sink, QByteArray *received)
{
    FLastStatus = 0;
    FLastContentType.clear();
    FLastRedirect.clear();
    if (!url.isValid() || (url.scheme() != QLatin1String("http") && url.scheme() != QLatin1String("https")))
        return std::make_unique<EHttpError>(
            QStringLiteral("\"%1\" is not a web address").arg(url.toString()), QNetworkReply::ProtocolUnknownError, 0);
    if (Responder) {
        const QByteArray answer = Responder(method, url, body);
        FLastStatus = 200;
        if (sink)
            sink->write(answer);
        else
            *received = answer;
        return nullptr;
    }
    // Redirects are followed here rather than by the network layer: Qt 6.4's verified redirects end a chain of
    // two or more without an answer, and its safe policy refuses a resolver's https link to an http site. Only
    // web addresses are followed, at most MaxRedirects of them.
    QUrl current = url;
    QByteArray currentMethod = method;
    QByteArray currentBody = body;
    std::unique_ptr<QNetworkReply> owner;
    QNetworkReply *reply = nullptr;
    QString failure;
    bool begun = false;
    qint64 total = 0; // decoded
    qint64 wire = 0; // as sent
    std::unique_ptr<TContentDecoder> decoder;
    QElapsedTimer started;
    started.start();
    // The body as sent: counted against the announced length, then decoded when it came compressed.
    const auto deliver = [&](const char *data, qint64 length) -> bool {
        total += length;
        if (sink) {
            if (sink->write(data, length) != length) {
                failure = QStringLiteral("Cannot write the file: %1").arg(sink->errorString());
                return false;
            }
        } else if (total > MaxBodySize) {
            failure = QStringLiteral("The answer of %1 is larger than %2 MB").arg(url.host()).arg(MaxBodySize >> 20);
            return false;
        } else {
            received->append(data, length);
        }
        return true;
    };
    const auto consume = [&](const char *data, qint64 length) -> bool {
        if (wire == 0) {
            try {
                decoder = TContentDecoder::ForEncoding(reply->rawHeader("Content-Encoding"));
            } catch (const EVarnelError &error) {
                failure = error.Message();
                return false;
            }
        }
        wire += length;
        if (!decoder)
            return deliver(data, length);
        if (decoder->Write(data, length, deliver))
            return true;
        if (failure.isEmpty())
            failure = decoder->Error();
        return false;
    };
    for (int redirects = 0;; ++redirects) {
        QNetworkRequest request(current);
        for (const auto &[name, value] : FHeaders)
            request.setRawHeader(name, value);
        for (const auto &[name, value] : extraHeaders)
            request.setRawHeader(name, value);
        // Compressed answers are decoded here, not by the network layer, which cannot tell a compressed body cut
        // off half way from a whole one. (Asking for the encodings keeps the network layer out of it.)
        if (!request.hasRawHeader("Accept-Encoding"))
            request.setRawHeader("Accept-Encoding", "gzip, deflate");
        request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
        request.setTransferTimeout(FTimeout);
        reply = currentMethod == "POST" ? FClient->post(request, currentBody) : FClient->get(request);
        owner.reset(reply);
        {
            QMutexLocker lock(&FReplyLock);
            FReply = reply;
        }
        const auto isRedirect = [reply] {
            const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
            return status >= 300 && status < 400 && reply->hasRawHeader("Location");
        };
        QEventLoop loop;
        const auto begin = [&] {
            if (begun || isRedirect())
                return;
            begun = true;
            if (OnBegin)
                OnBegin(reply->header(QNetworkRequest::ContentLengthHeader).toLongLong());
        };
        // Read through one buffer: a large body costs no allocation per chunk.
        std::vector<char> buffer(256 * 1024);
        const auto take = [&]() -> bool {
            if (isRedirect()) {
                reply->readAll(); // a redirect's own body is nobody's
                return true;
            }
            for (;;) {
                const qint64 length = reply->read(buffer.data(), qint64(buffer.size()));
                if (length <= 0)
                    return true;
                if (!consume(buffer.data(), length))
                    return false;
            }
        };
        QObject::connect(reply, &QNetworkReply::readyRead, reply, [&] {
            begin();
            if (!take()) {
                reply->abort();
                return;
            }
            if (OnProgress && !isRedirect())
                OnProgress(wire); // against the announced length, which counts the bytes as sent
        });
        QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
        // A whole request, redirects included, has its time (a site sending a byte every few seconds never
        // trips the time-out between data).
        QTimer limit;
        limit.setSingleShot(true);
        QObject::connect(&limit, &QTimer::timeout, reply, [&] {
            failure = QStringLiteral("%1 took longer than %2 s to answer").arg(url.host()).arg(FTotalTimeout / 1000.0);
            reply->abort();
        });
        limit.start(std::max<qint64>(0, FTotalTimeout - started.elapsed()));
        if (!reply->isFinished())
            loop.exec();
        {
            QMutexLocker lock(&FReplyLock);
            FReply = nullptr;
        }
        if (!failure.isEmpty() || reply->error() != QNetworkReply::NoError || !isRedirect())
            break;
        const QUrl target = current.resolved(QUrl::fromEncoded(reply->rawHeader("Location")));
        FLastRedirect = target.toString();
        if (target.scheme() != QLatin1String("http") && target.scheme() != QLatin1String("https"))
            return std::make_unique<EHttpError>(
                QStringLiteral("%1 sends to \"%2\", which is not a web address").arg(current.host(), target.toString()),
                QNetworkReply::ProtocolUnknownError, 0);
        if (redirects + 1 > MaxRedirects)
            return std::make_unique<EHttpError>(
                QStringLiteral("Too many redirects from %1").arg(url.toString()), QNetworkReply::TooManyRedirectsError, 0);
        // As browsers do: after 303 (and 301 or 302 of a form) the next request asks, without a body.
        const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        if (status == 303 || (currentMethod == "POST" && (status == 301 || status == 302))) {
            currentMethod = "GET";
            currentBody.clear();
        }
        current = target;
    }

    FLastStatus = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    FLastContentType = reply->rawHeader("Content-Type");
    if (failure.isEmpty() && reply->isOpen() && !begun && reply->bytesAvailable() > 0) {
        // What came with the end of the answer (no readyRead came for it).
        begun = true;
        if (OnBegin)
            OnBegin(reply->header(QNetworkRequest::ContentLengthHeader).toLongLong());
    }
    if (failure.isEmpty() && reply->isOpen()) {
        for (QByteArray rest = reply->readAll(); !rest.isEmpty() && failure.isEmpty(); rest = reply->readAll())
            consume(rest.constData(), rest.size());
    }
    if (OnEnd && begun)
        OnEnd();
    // A connection closed before the announced length is a failed transfer, however the transport reports it:
    // half a file must never pass for the file.
    bool lengthKnown = false;
    const qint64 announced = reply->header(QNetworkRequest::ContentLengthHeader).toLongLong(&lengthKnown);
    // A compressed body must also reach the end of its stream (a chunked answer announces no length).
    if (failure.isEmpty() && reply->error() == QNetworkReply::NoError
        && ((lengthKnown && wire < announced) || (decoder && !decoder->Finished())))
        return std::make_unique<EHttpError>(
            QStringLiteral("The connection to %1 closed before the answer was complete").arg(url.host()),
            QNetworkReply::RemoteHostClosedError, 0);
    if (!failure.isEmpty())
        return std::make_unique<EHttpError>(failure, QNetworkReply::UnknownContentError, FLastStatus);
    if (reply->error() == QNetworkReply::NoError && FLastStatus >= 200 && FLastStatus < 300)
        return nullptr;
    if (reply->error() == QNetworkReply::NoError)
        return std::make_unique<EHttpError>(
            QStringLiteral("%1 ended without an answer (HTTP status %2)").arg(url.host()).arg(FLastStatus),
            QNetworkReply::ProtocolFailure, FLastStatus >= 400 ? FLastStatus : 0);
    // An HTTP status is told as the status line would read; anything else by the transport's own text.
    const QString message = FLastStatus >= 400
        ? QStringLiteral("HTTP/1.1 %1 %2")
              .arg(FLastStatus)
              .arg(QString::fromLatin1(reply->attribute(QNetworkRequest::HttpReasonPhraseAttribute).toByteArray()))
              .trimmed()
        : reply->errorString();
    return std::make_unique<EHttpError>(message, reply->error(), FLastStatus >= 400 ? FLastStatus : 0);
}
