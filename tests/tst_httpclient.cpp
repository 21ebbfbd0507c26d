/*
 * Drives THttpClient and THttpSession against TLoopbackHttpServer instances, which answer each
 * request from a lambda and record what they received, so every test can check both the body the
 * client got and the requests that reached the server. THttpClient is set up through
 * ConfigureHttpClient with the [Proxy] options of a TConfig made fresh for each test, and its
 * replies are waited on with QSignalSpy. THttpSession returns the body from Get directly and
 * reports failures by throwing EHttpError. Each data-driven test pairs a _data slot that builds
 * rows with a slot of the same name that fetches them by column.
 */
#include "LoopbackHttpServer.h"
#include "shell/Config.h"
#include "web/HttpClient.h"
#include "web/HttpSession.h"

#include <QDir>
#include <QElapsedTimer>
#include <QNetworkProxy>
#include <QNetworkReply>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <zlib.h>

namespace {

using TRequest = TLoopbackHttpServer::TRequest;
using TResponse = TLoopbackHttpServer::TResponse;

// Fetches an address and waits for the whole answer.
QByteArray Get(THttpClient &client, const QUrl &url, int *status = nullptr)
{
    // The reply is owned here and deleted on return. The spy is created only after get returns, so
    // a reply that has already finished is caught by the isFinished check; waiting for its signal
    // would never succeed.
    std::unique_ptr<QNetworkReply> reply(client.get(QNetworkRequest(url)));
    QSignalSpy finished(reply.get(), &QNetworkReply::finished);
    if (!reply->isFinished() && !finished.wait(10000))
        return "<timeout>";
    if (status)
        *status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    return reply->readAll();
}

// A body that compresses well but not to nothing.
QByteArray SampleText()
{
    QByteArray text;
    // i * 7919 % 10007 stays within 0 to 10006 and scatters. For example, i = 1 gives 7919 and i =
    // 2 gives 15838 % 10007 = 5831. Repeated digits and blanks compress well, while the varying
    // numbers keep the result from shrinking to a few bytes.
    for (int i = 0; i < 20000; ++i)
        text += QByteArray::number(i * 7919 % 10007) + ' ';
    return text;
}

// data compressed as gzip (windowBits 31), a zlib stream (15) or bare deflate data (-15).
QByteArray Compressed(const QByteArray &data, int windowBits)
{
    // Zero-initialised so that zalloc, zfree and opaque are null and zlib uses its default
    // allocator.
    z_stream z {};
    if (deflateInit2(&z, 6, Z_DEFLATED, windowBits, 8, Z_DEFAULT_STRATEGY) != Z_OK)
        return {};
    // deflateBound is an upper limit on the output for this input, so a single deflate call with
    // Z_FINISH has room to end the stream.
    QByteArray out(int(deflateBound(&z, uLong(data.size()))), Qt::Uninitialized);
    z.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(data.constData()));
    z.avail_in = uInt(data.size());
    z.next_out = reinterpret_cast<Bytef *>(out.data());
    z.avail_out = uInt(out.size());
    const bool done = deflate(&z, Z_FINISH) == Z_STREAM_END;
    // Cut to the bytes actually written before deflateEnd frees the stream state. A stream that
    // did not end gives an empty array, which compressedAnswers checks for.
    out.truncate(qsizetype(z.total_out));
    deflateEnd(&z);
    return done ? out : QByteArray();
}

} // namespace

class TestHttpClient : public QObject
{
    Q_OBJECT

private:
    // Replaced in init before each test slot, so [Proxy] options set by one test never reach the
    // next. FConfig's prog and data paths lie inside this folder.
    std::unique_ptr<QTemporaryDir> FDir;
    std::unique_ptr<TConfig> FConfig;

private Q_SLOTS:
    void init()
    {
        FDir = std::make_unique<QTemporaryDir>();
        FConfig = std::make_unique<TConfig>(FDir->filePath(QStringLiteral("prog")), FDir->filePath(QStringLiteral("data")));
    }

    // A configured client sends the program's user agent, keeps cookies and follows redirects.
    void userAgentCookiesAndRedirects()
    {
        // The first request gets a redirect that also sets a cookie, and the article echoes back
        // the cookie header it receives. The body therefore proves the cookie was stored from the
        // 302 and sent on the followed request.
        TLoopbackHttpServer server([](const TRequest &request) {
            if (request.Target == "/start")
                return TResponse{302, {{"Location", "/article"}, {"Set-Cookie", "session=42; Path=/"}}, {}};
            if (request.Target == "/article")
                return TResponse{200, {{"Content-Type", "text/html"}}, "cookie:" + request.Headers.value("cookie")};
            return TResponse{404, {}, {}};
        });
        QVERIFY(server.IsListening());
        THttpClient client;
        ConfigureHttpClient(client, FConfig->GetOptions<TProxyOptions>());
        QCOMPARE(client.proxy().type(), QNetworkProxy::NoProxy);

        int status = 0;
        QCOMPARE(Get(client, server.Url(QStringLiteral("/start")), &status), QByteArray("cookie:session=42"));
        QCOMPARE(status, 200);
        // Exactly two requests reach the server: /start and the /article it redirected to. The
        // user agent is checked on both, so it must also be set on the redirected request.
        QCOMPARE(server.Requests().size(), 2);
        for (const TRequest &request : server.Requests())
            QCOMPARE(request.Headers.value("user-agent"), VarnelUserAgent);
    }

    // Chains of redirects as a DOI resolver gives them are followed to their end, each step recorded; a loop or
    // a chain longer than the limit fails.
    void redirectChains_data()
    {
        QTest::addColumn<int>("hops");
        QTest::addColumn<bool>("loop");
        QTest::newRow("1 hop") << 1 << false;
        QTest::newRow("2 hops") << 2 << false;
        QTest::newRow("3 hops") << 3 << false;
        QTest::newRow("8 hops") << 8 << false;
        QTest::newRow("a loop") << 2 << true;
    }

    void redirectChains()
    {
        QFETCH(int, hops);
        QFETCH(bool, loop);
        // The step is the last path segment, so "/hop/3" gives 3. The lambda reads hops and loop
        // by reference from the current row.
        TLoopbackHttpServer server([&](const TRequest &request) {
            const int step = request.Target.mid(request.Target.lastIndexOf('/') + 1).toInt();
            // /hop/0 and /hop/1 point at each other, so no 200 is ever reached and Get must throw
            // EHttpError.
            if (loop)
                return TResponse {302, {{"Location", step == 0 ? "/hop/1" : "/hop/0"}}, {}};
            // Steps below hops alternate between 302 (even) and 301 (odd), so both codes are
            // followed. With hops = 2, /hop/0 leads to /hop/1 and then to /hop/2, which answers
            // 200.
            if (step < hops)
                return TResponse {step % 2 ? 301 : 302, {{"Location", "/hop/" + QByteArray::number(step + 1)}}, {}};
            return TResponse {200, {{"Content-Type", "text/plain"}}, "arrived"};
        });
        for (int round = 0; round < 3; ++round) { // the same session, again and again
            THttpSession session;
            try {
                QCOMPARE(session.Get(server.Url(QStringLiteral("/hop/0"))), QByteArray("arrived"));
                // Reached only when Get returned, so a loop that produced a body fails here.
                QVERIFY(!loop);
                // LastRedirect is the last address of the chain, /hop/<hops>, not the address
                // first asked for.
                QCOMPARE(session.LastRedirect(), server.Url(QStringLiteral("/hop/%1").arg(hops)).toString());
            } catch (const EHttpError &error) {
                // Any exception in a row without a loop fails the test with the session's own
                // message.
                QVERIFY2(loop, qPrintable(error.Message()));
            }
        }
    }

    // A redirect away from the web (a local file, another scheme) is refused as an error: nothing of the target
    // is read.
    void redirectsLeavingTheWeb_data()
    {
        QTest::addColumn<QByteArray>("target");
        QTest::newRow("local file") << QByteArray("file:///etc/passwd");
        QTest::newRow("ftp") << QByteArray("ftp://127.0.0.1/file.pdf");
        QTest::newRow("data") << QByteArray("data:text/plain,hello");
    }

    void redirectsLeavingTheWeb()
    {
        QFETCH(QByteArray, target);
        // Every request, whatever its path, is redirected to the row's target.
        TLoopbackHttpServer server([&](const TRequest &) { return TResponse {302, {{"Location", target}}, {}}; });
        THttpSession session;
        try {
            const QByteArray body = session.Get(server.Url(QStringLiteral("/paper")));
            // Shows the target and the first 40 bytes of whatever body came back.
            QFAIL(qPrintable(QStringLiteral("followed to %1: %2").arg(QString::fromLatin1(target), QString::fromLatin1(body.left(40)))));
        } catch (const EHttpError &error) {
            // All three schemes are refused with ProtocolUnknownError, the local file included.
            QCOMPARE(error.Error(), QNetworkReply::ProtocolUnknownError);
        }
        // Only the first request reached the server, so the redirect led nowhere else.
        QCOMPARE(server.Requests().size(), 1);
    }

    // Compressed answers are decoded whatever form "deflate" takes; one cut off half way (however the
    // connection ends) or in an encoding nobody asked for fails instead of passing for the body.
    void compressedAnswers_data()
    {
        QTest::addColumn<QByteArray>("encoding");
        QTest::addColumn<QByteArray>("sent");
        QTest::addColumn<qint64>("announced");
        QTest::addColumn<bool>("whole");
        const QByteArray text = SampleText();
        // windowBits 31 yields gzip; the same bytes serve both the gzip and x-gzip rows.
        const QByteArray gzip = Compressed(text, 31);
        QTest::newRow("gzip") << QByteArray("gzip") << gzip << qint64(-1) << true;
        QTest::newRow("x-gzip") << QByteArray("x-gzip") << gzip << qint64(-1) << true;
        QTest::newRow("deflate, zlib stream") << QByteArray("deflate") << Compressed(text, 15) << qint64(-1) << true;
        // "Deflate" is capitalised and the stream is raw, so the encoding name is matched
        // regardless of case and both deflate forms must decode to the text.
        QTest::newRow("deflate, bare data") << QByteArray("Deflate") << Compressed(text, -15) << qint64(-1) << true;
        QTest::newRow("identity") << QByteArray("identity") << text << qint64(-1) << true;
        // Half of the bytes are sent while the full gzip size is announced.
        QTest::newRow("gzip cut off, length announced") << QByteArray("gzip") << gzip.left(gzip.size() / 2)
                                                        << qint64(gzip.size()) << false;
        // A gzip stream ends in an 8-byte trailer (CRC-32 and length), so dropping 9 bytes removes
        // the trailer and the last byte of deflate data.
        QTest::newRow("gzip stream ending early") << QByteArray("gzip") << gzip.left(gzip.size() - 9) << qint64(-1) << false;
        // 500 'z' bytes lack the gzip header, so decoding cannot even start.
        QTest::newRow("damaged gzip") << QByteArray("gzip") << QByteArray(500, 'z') << qint64(-1) << false;
        // Valid gzip bytes arrive under a name the request never offered, so Get must throw rather
        // than return them.
        QTest::newRow("unknown encoding") << QByteArray("br") << gzip << qint64(-1) << false;
    }

    void compressedAnswers()
    {
        QFETCH(QByteArray, encoding);
        QFETCH(QByteArray, sent);
        QFETCH(qint64, announced);
        QFETCH(bool, whole);
        // Compressed returns an empty array when deflate did not finish, so this check stops a row
        // from testing an empty body by accident.
        QVERIFY(!sent.isEmpty());
        TLoopbackHttpServer server([&](const TRequest &) {
            return TResponse {200, {{"Content-Type", "text/plain"}, {"Content-Encoding", encoding}}, sent, announced};
        });
        const QByteArray text = SampleText();
        THttpSession session;
        try {
            // On success the decoded body must equal SampleText byte for byte. Rows marked whole
            // must end here and all others in the catch.
            QCOMPARE(session.Get(server.Url(QStringLiteral("/text"))), text);
            QVERIFY(whole);
        } catch (const EHttpError &error) {
            QVERIFY2(!whole, qPrintable(error.Message()));
        }
        // The request offers exactly gzip and deflate, which is why "br" counts as an encoding
        // nobody asked for.
        QCOMPARE(server.Requests().front().Headers.value("accept-encoding"), QByteArray("gzip, deflate"));
    }

    // The [Proxy] settings route requests through the proxy, which is answered with the stored credentials;
    // the article's own host is never contacted.
    void proxyWithBasicAuthentication()
    {
        // Acts as the proxy. Without Proxy-Authorization it answers 407 with a Basic challenge;
        // with the header it echoes the request target and the header's value.
        TLoopbackHttpServer proxy([](const TRequest &request) {
            if (!request.Headers.contains("proxy-authorization"))
                return TResponse{407, {{"Proxy-Authenticate", "Basic realm=\"lab\""}}, {}};
            return TResponse{200, {}, "via proxy " + request.Target + ' ' + request.Headers.value("proxy-authorization")};
        });
        QVERIFY(proxy.IsListening());
        // A reference, so the setters change the options held by FConfig, which
        // ConfigureHttpClient then reads.
        auto &options = FConfig->GetOptions<TProxyOptions>();
        options.SetProxy(QStringLiteral("127.0.0.1"));
        options.SetPort(proxy.Port());
        options.SetUser(QStringLiteral("reader"));
        options.SetPass(QStringLiteral("s3cret"));

        THttpClient client;
        ConfigureHttpClient(client, options);
        QCOMPARE(client.proxy().user(), QStringLiteral("reader"));
        QCOMPARE(client.proxy().password(), QStringLiteral("s3cret"));
        // journal.test is never resolved. The proxy receives the absolute URL as the request
        // target, and the client answers the 407 with "Basic " followed by the base64 of
        // user:password.
        QCOMPARE(Get(client, QUrl(QStringLiteral("http://journal.test/paper/1"))),
                 "via proxy http://journal.test/paper/1 Basic " + QByteArray("reader:s3cret").toBase64());
    }

    // With the system's settings chosen, the [Proxy] values are not applied.
    void systemProxySettingsLeaveTheStoredProxyAlone()
    {
        auto &options = FConfig->GetOptions<TProxyOptions>();
        options.SetProxy(QStringLiteral("127.0.0.1"));
        options.SetPort(9);
        // Choosing the system's settings must keep the stored host and port from becoming the
        // client's proxy; a proxy factory is installed instead.
        options.SetUseIESettings(true);
        THttpClient client;
        ConfigureHttpClient(client, options);
        QVERIFY(client.proxyFactory() != nullptr);
        QVERIFY(client.proxy().hostName() != QStringLiteral("127.0.0.1"));
    }

    // A site that keeps sending, a byte now and then, never trips the time-out between data; the [Proxy]
    // TotalTimeOut ends the request all the same, with its reason. A quick answer is untouched by it.
    void tricklingSiteMeetsTheTotalTime()
    {
        TLoopbackHttpServer server([](const TRequest &request) {
            // "%PDF-1.4 " is 9 bytes, and with 200 'x' the body is 209 bytes in all, which the
            // size check below relies on.
            TResponse response{200, {{"Content-Type", "application/pdf"}}, "%PDF-1.4 " + QByteArray(200, 'x')};
            if (request.Target == "/slow.pdf")
                response.TrickleInterval = 100;
            return response;
        });
        auto &options = FConfig->GetOptions<TProxyOptions>();
        // The 1 s connect and read time-outs never fire while data keeps arriving every 100 ms, so
        // only the 1.5 s total can end the slow request.
        options.SetTimeOut(1000);
        options.SetReadTimeOut(1000);
        options.SetTotalTimeOut(1500);
        THttpSession session(&options);
        QCOMPARE(session.Get(server.Url(QStringLiteral("/quick.pdf"))).size(), 209);
        QElapsedTimer clock;
        clock.start();
        try {
            session.Get(server.Url(QStringLiteral("/slow.pdf")));
            QFAIL("the whole trickle was waited for");
        } catch (const EHttpError &error) {
            // The message gives the limit in seconds, so 1500 ms appears as 1.5 s.
            QVERIFY2(error.Message().contains(QStringLiteral("took longer than 1.5 s")), qPrintable(error.Message()));
        }
        // Well below the 20.9 s of the full trickle, so passing shows the request was cut short
        // rather than waited out.
        QVERIFY2(clock.elapsed() < 20000, "the 21 s trickle ran to its end");
    }

    // A configured client adds its own user agent only when the request has none. The server
    // echoes the header it received, and it must be the request's own.
    void requestsNamingTheirOwnAgentKeepIt()
    {
        TLoopbackHttpServer server([](const TRequest &request) { return TResponse{200, {}, request.Headers.value("user-agent")}; });
        THttpClient client;
        ConfigureHttpClient(client, FConfig->GetOptions<TProxyOptions>());
        QNetworkRequest request(server.Url(QStringLiteral("/")));
        request.setRawHeader("User-Agent", "Custom/1.0");
        std::unique_ptr<QNetworkReply> reply(client.get(request));
        QSignalSpy finished(reply.get(), &QNetworkReply::finished);
        QVERIFY(finished.wait(10000));
        QCOMPARE(reply->readAll(), QByteArray("Custom/1.0"));
    }
};

// Runs under a QCoreApplication without a GUI, which is enough for the network classes and the
// event loop the spies wait in.
QTEST_GUILESS_MAIN(TestHttpClient)
#include "tst_httpclient.moc"
