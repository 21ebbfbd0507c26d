/*
 * Tests the downloader against a loopback HTTP server and a database fixture. Each test points one
 * paper's PDF address at the server, calls Download, and checks several results: the return value,
 * the messages raised through the fixture's prompts, the bytes on disk, the paper's Local column
 * and the posted local-status events. init rebuilds the fixture and the entry before every test,
 * so each test starts from a fresh library holding one paper. The cases cover how server answers
 * are judged, timeouts and ignored errors, a disk that fills up, progress and speed reporting, and
 * folders that cannot be made or lie outside the library.
 */
#include "DatabaseFixture.h"
#include "LoopbackHttpServer.h"
#include "TestFiles.h"
#include "web/Downloader.h"
#include "web/LocalStatus.h"

#include <QTest>

#include <csignal>
#include <sys/resource.h>

namespace {

using TRequest = TLoopbackHttpServer::TRequest;
using TResponse = TLoopbackHttpServer::TResponse;

// Receives the local-state events the downloader posts.
class TStatusReceiver final : public QObject
{
public:
    // Records are appended in arrival order, but only once the posted events are delivered, for
    // example by sendPostedEvents.
    QList<TLocalStatusRecord> Received;

protected:
    void customEvent(QEvent *event) override
    {
        // Other custom events are ignored; the static_cast relies on this type check.
        if (event->type() == TLocalStatusEvent::EventType())
            Received.append(static_cast<TLocalStatusEvent *>(event)->Record);
    }
};

} // namespace

class TestDownloader : public QObject
{
    Q_OBJECT

    std::unique_ptr<TDatabaseFixture> FDb;
    int FPaper = 0;
    // Rebuilt in init. Its folder, file name and extension make up the target path.
    TDownloadData FEntry;

    // Plain concatenation that adds no separators, so each piece carries its own slashes, as
    // Folder's trailing one does: Library + "Patents/" + "ABC" + ".pdf".
    QString Target() const { return FDb->Library + FEntry.Folder + FEntry.FileName + FEntry.Ext; }

private Q_SLOTS:
    void init()
    {
        FDb = std::make_unique<TDatabaseFixture>();
        QVERIFY(FDb->Create());
        FPaper = FDb->AddPaper(1, QStringLiteral("A patent"));
        // Clearing first drops whatever a previous test set, such as the changed Folder or PdfUrl.
        FEntry = {};
        FEntry.ID = FPaper;
        FEntry.Folder = QStringLiteral("Patents/");
        FEntry.FileName = QStringLiteral("ABC");
        FEntry.Ext = QStringLiteral(".pdf");
    }

    // Each answer of the server: whether it becomes the paper's file, and the message shown.
    void outcomes_data()
    {
        QTest::addColumn<TResponse>("response");
        QTest::addColumn<QByteArray>("saved"); // what becomes the paper's file; empty: the old file stays
        QTest::addColumn<QString>("message");
        // Starts with the PDF header, carries an "<html>" tag more than 5000 bytes in and ends
        // with the end marker, so a page tag deep inside does not make the body a page.
        const QByteArray pdf = "%PDF-1.4\n" + QByteArray(5000, 'x') + "\n<html> inside a stream\n%%EOF";
        QTest::newRow("PDF, page tags deep inside") << TResponse{200, {{"Content-Type", "application/pdf"}}, pdf} << pdf << QString();
        QTest::newRow("login page") << TResponse{200, {{"Content-Type", "text/html"}}, "<!DOCTYPE html>\n<html><body>Sign in</body></html>"}
                                    << QByteArray() << QStringLiteral("Download failed! Probably, the service is not supported.");
        // No Content-Type at all: the body alone is judged and refused.
        QTest::newRow("page without type") << TResponse{200, {}, "Please <body> log in"} << QByteArray()
                                           << QStringLiteral("Download failed! Probably, the service is not supported.");
        // The message quotes the status line with its trailing CRLF.
        QTest::newRow("404") << TResponse{404, {}, "no such file"} << QByteArray()
                             << QStringLiteral("Download failed! Server reported error \"HTTP/1.1 404 Not Found\".\r\n");
        // A document body is saved despite the error status; with no body (next row) there is
        // neither a file nor a message.
        QTest::newRow("405 with a document") << TResponse{405, {}, pdf} << pdf << QString();
        QTest::newRow("405 without a body") << TResponse{405, {}, {}} << QByteArray() << QString();
        QTest::newRow("empty body") << TResponse{200, {}, {}} << QByteArray() << QString();
        // The fourth field announces 100000 bytes while far fewer are sent, which is reported as a
        // connection error rather than an incomplete file.
        QTest::newRow("connection closed mid-body") << TResponse{200, {}, "%PDF-1.4 half", 100000} << QByteArray()
                                                    << QStringLiteral("Download failed! Connection error.");
        // A PDF's end marker may be followed by a little more (a line end, a site's padding).
        const QByteArray padded = pdf + "\r\n" + QByteArray(900, ' ');
        // 2 + 900 bytes after the end marker are still accepted, whereas 2000 bytes after it (two
        // rows down) are refused as incomplete.
        QTest::newRow("PDF, padding after its end") << TResponse{200, {}, padded} << padded << QString();
        const QString incomplete = QStringLiteral("Download failed! The file arrived incomplete.");
        QTest::newRow("PDF without its end") << TResponse{200, {}, pdf.left(4000)} << QByteArray() << incomplete;
        QTest::newRow("PDF ending long before the body") << TResponse{200, {}, pdf + QByteArray(2000, ' ')} << QByteArray() << incomplete;
        // Compressed on the wire: the announced length is the compressed one, and the decoded body is checked.
        const QByteArray deflated = qCompress(pdf).mid(4); // a zlib stream, as "deflate" sends it
        const TResponse encoded{200, {{"Content-Type", "application/pdf"}, {"Content-Encoding", "deflate"}}, deflated};
        QTest::newRow("deflated PDF") << encoded << pdf << QString();
        TResponse cut = encoded;
        cut.Body = deflated.left(deflated.size() / 2);
        // The compressed length is announced but only half is sent, so the transfer itself fails.
        cut.AnnouncedLength = deflated.size();
        QTest::newRow("deflated PDF cut off half way") << cut << QByteArray() << QStringLiteral("Download failed! Connection error.");
        TResponse wholeStreamOfHalfAFile = encoded;
        // A whole, valid stream of only the first 3000 bytes decodes fine but lacks the end
        // marker, so it counts as incomplete.
        wholeStreamOfHalfAFile.Body = qCompress(pdf.left(3000)).mid(4);
        QTest::newRow("deflated half a PDF") << wholeStreamOfHalfAFile << QByteArray() << incomplete;
    }

    void outcomes()
    {
        QFETCH(TResponse, response);
        QFETCH(QByteArray, saved);
        QFETCH(QString, message);
        // The server answers every request with the row's response.
        TLoopbackHttpServer server([&](const TRequest &) { return response; });
        // A good file from before is only ever replaced by a complete new one.
        QVERIFY(WriteTestFile(Target(), "%PDF old"));
        TStatusReceiver receiver;
        TDownloader downloader(*FDb->Dm, FDb->Prompts);
        downloader.Root = FDb->Library;
        downloader.LocalStatusReceiver = &receiver;
        FEntry.PdfUrl = server.Url(QStringLiteral("/paper.pdf")).toString();
        // Download returns true exactly in the rows where a file is expected.
        QCOMPARE(downloader.Download(FEntry), !saved.isEmpty());
        QCOMPARE(FDb->Prompts.Messages(), message.isEmpty() ? QStringList() : QStringList{message});
        QCOMPARE(ReadTestFile(Target()), saved.isEmpty() ? QByteArray("%PDF old") : saved);
        QCOMPARE(QDir(FDb->Library + FEntry.Folder).entryList(QDir::Files).size(), 1); // no temporary file left
        // Local becomes 1 only when a file was saved.
        QCOMPARE(FDb->Scalar(QStringLiteral("SELECT Local FROM Papers WHERE ID = %1").arg(FPaper)), saved.isEmpty() ? 0 : 1);
        // The status event is posted rather than sent, so it must be delivered before counting.
        QCoreApplication::sendPostedEvents(&receiver);
        QCOMPARE(receiver.Received.size(), saved.isEmpty() ? 0 : 1);
        if (!saved.isEmpty())
            QVERIFY(receiver.Received.front().ID == FPaper && receiver.Received.front().IsLocal);
        // Even failed rows made a request, and it sends the PDF address itself as referer.
        const TRequest &request = server.Requests().front();
        QCOMPARE(request.Headers.value("referer"), FEntry.PdfUrl.toUtf8());
        QVERIFY(request.Headers.value("user-agent").startsWith("Opera/9.80"));
    }

    void timeoutAndIgnoredErrors()
    {
        // The response carries an extra flag, and with the timeout set to 300 the first download
        // reports Timeout.
        TLoopbackHttpServer server([](const TRequest &) { return TResponse{200, {}, {}, -1, true}; });
        TDownloader downloader(*FDb->Dm, FDb->Prompts);
        downloader.Root = FDb->Library;
        downloader.Http().SetTimeout(300);
        FEntry.PdfUrl = server.Url(QStringLiteral("/slow.pdf")).toString();
        QVERIFY(!downloader.Download(FEntry));
        QCOMPARE(FDb->Prompts.Messages(), QStringList{QStringLiteral("Download failed! Timeout.")});
        // From here on, failures still return false but add no message, including the refused
        // connection on port 1, so the count stays at one.
        downloader.IgnoreErrors = true;
        QVERIFY(!downloader.Download(FEntry));
        FEntry.PdfUrl = QStringLiteral("http://127.0.0.1:1/refused.pdf");
        QVERIFY(!downloader.Download(FEntry));
        QCOMPARE(FDb->Prompts.Messages().size(), 1);
        QVERIFY(!QFileInfo::exists(Target()));
    }

    // A disk that fills up during the download is this computer's fault, told as such; the old file stays and
    // the paper stays as it was.
    void fullDisk()
    {
        const QByteArray body = "%PDF-1.4\n" + QByteArray(400000, 'x') + "\n%%EOF";
        TLoopbackHttpServer server([&](const TRequest &) { return TResponse{200, {}, body}; });
        QVERIFY(WriteTestFile(Target(), "%PDF old"));
        TDownloader downloader(*FDb->Dm, FDb->Prompts);
        downloader.Root = FDb->Library;
        FEntry.PdfUrl = server.Url(QStringLiteral("/paper.pdf")).toString();
        // No file of this process may grow beyond 100 KB meanwhile: the disk is "full".
        rlimit old {};
        QCOMPARE(getrlimit(RLIMIT_FSIZE, &old), 0);
        // Writing past the size limit raises SIGXFSZ, which would otherwise end the process;
        // ignored, the write fails with EFBIG.
        const auto oldSignal = signal(SIGXFSZ, SIG_IGN);
        rlimit full = old;
        full.rlim_cur = 100 * 1024;
        QCOMPARE(setrlimit(RLIMIT_FSIZE, &full), 0);
        // About 400 KB must be written against a 100 KB limit.
        const bool saved = downloader.Download(FEntry);
        // The limit and the signal are restored before any check, because a failing QVERIFY
        // returns at once and would leave them in place.
        setrlimit(RLIMIT_FSIZE, &old);
        signal(SIGXFSZ, oldSignal);
        QVERIFY(!saved);
        QCOMPARE(FDb->Prompts.Messages().size(), 1);
        QCOMPARE(FDb->Prompts.Messages().front(),
                 QStringLiteral("Download failed! Cannot write \"%1\": %2").arg(Target(), QString::fromLocal8Bit(strerror(EFBIG))));
        QCOMPARE(ReadTestFile(Target()), QByteArray("%PDF old"));
        QCOMPARE(QDir(FDb->Library + FEntry.Folder).entryList(QDir::Files).size(), 1);
        // The failed write leaves the paper not local.
        QCOMPARE(FDb->Scalar(QStringLiteral("SELECT Local FROM Papers WHERE ID = %1").arg(FPaper)), 0);
    }

    // Percentages from 1 to 100, speed texts from one whole second after the start, "Done" at the end.
    void progressAndSpeed()
    {
        // Roughly 200 KB, so several progress callbacks arrive before 100.
        const QByteArray body = "%PDF-1.4\n" + QByteArray(200000, 'x') + "\n%%EOF";
        TLoopbackHttpServer server([&](const TRequest &) { return TResponse{200, {}, body}; });
        TDownloader downloader(*FDb->Dm, FDb->Prompts);
        downloader.Root = FDb->Library;
        QList<int> percents;
        QStringList comments;
        downloader.OnProgress = [&](int current, int total) {
            QCOMPARE(total, -1);
            percents << current;
        };
        downloader.OnSetComment = [&](const QString &current, const QString &total) {
            QVERIFY(total.isEmpty());
            comments << current;
        };
        const QDateTime start(QDate(2026, 12, 10), QTime(10, 0));
        int calls = 0;
        // The first call returns the start and every later call returns start plus 2 seconds, so
        // each speed reading after the start sees two seconds elapsed.
        downloader.SetClock([&] { return start.addSecs(calls++ == 0 ? 0 : 2); });
        FEntry.PdfUrl = server.Url(QStringLiteral("/paper.pdf")).toString();
        QVERIFY(downloader.Download(FEntry));
        QCOMPARE(percents.front(), 1);
        QCOMPARE(percents.back(), 100);
        QVERIFY(std::is_sorted(percents.begin(), percents.end()));
        QCOMPARE(comments.back(), QStringLiteral("Done"));
        QVERIFY(comments.size() >= 2);
        QVERIFY2(comments.front().startsWith(QStringLiteral("Download: ")) && comments.front().endsWith(QStringLiteral(" Kb/s")),
                 qPrintable(comments.front()));
        // The text after the first dot has the length of "00 Kb/s", which shows two decimals.
        QCOMPARE(comments.front().section(u'.', 1).size(), QStringLiteral("00 Kb/s").size()); // two decimals
    }

    void nothingOutsideTheLibrary()
    {
        // A place that cannot be made is raised, not reported as a download failure.
        QVERIFY(WriteTestFile(FDb->Library + QStringLiteral("Blocked"), "a file, not a folder"));
        {
            TDownloader downloader(*FDb->Dm, FDb->Prompts);
            downloader.Root = FDb->Library;
            // Blocked is a file, so Blocked/Inside/ cannot be created.
            FEntry.Folder = QStringLiteral("Blocked/Inside/");
            FEntry.PdfUrl = QStringLiteral("http://127.0.0.1:1/x.pdf");
            QVERIFY_THROWS_EXCEPTION(EVarnelError, downloader.Download(FEntry));
        }
        TDownloader downloader(*FDb->Dm, FDb->Prompts);
        downloader.Root = FDb->Library;
        // A folder that climbs two levels above the library is refused in the same way.
        FEntry.Folder = QStringLiteral("../../");
        FEntry.PdfUrl = QStringLiteral("http://127.0.0.1:1/x.pdf");
        QVERIFY_THROWS_EXCEPTION(EVarnelError, downloader.Download(FEntry));
    }
};

// Runs under a QCoreApplication; no GUI is needed.
QTEST_GUILESS_MAIN(TestDownloader)
#include "tst_downloader.moc"
