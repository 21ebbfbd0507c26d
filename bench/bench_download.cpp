// Download benchmark: a 50 MB file fetched from a loopback web server through the downloader, beside curl
// fetching the same file in the same run.
//
//   bench_download [megabytes]

#include "RecordingPrompts.h"
#include "library/DataModule.h"
#include "web/Downloader.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTextStream>

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    // The size in MB comes from the first argument and defaults to 50.
    const int megabytes = QCoreApplication::arguments().value(1, QStringLiteral("50")).toInt();
    QTextStream out(stdout);
    QTemporaryDir dir;
    QFile file(dir.filePath(QStringLiteral("www/paper.pdf")));
    QDir().mkpath(dir.filePath(QStringLiteral("www")));
    if (!file.open(QIODevice::WriteOnly))
        return 1;
    // Each block is one MiB. Only the first begins with the PDF header; after it is written, its
    // first byte becomes 'y', so later blocks start "yPDF-1.4" and the header appears once.
    QByteArray block(1 << 20, 'x');
    block.replace(0, 9, "%PDF-1.4\n");
    for (int i = 0; i < megabytes; ++i) {
        file.write(block);
        block[0] = 'y';
    }
    file.write("\n%%EOF\n"); // a whole PDF, or the downloader refuses it
    file.close();

    // A plain web server on loopback, the same for both clients.
    QProcess server;
    server.setProcessChannelMode(QProcess::MergedChannels);
    // Port 0 lets the system choose a free port. -u stops Python buffering the "port N" banner,
    // and merged channels let it be read whichever stream it is printed to.
    server.start(QStringLiteral("python3"), {QStringLiteral("-u"), QStringLiteral("-m"), QStringLiteral("http.server"), QStringLiteral("0"),
                                            QStringLiteral("--bind"), QStringLiteral("127.0.0.1"), QStringLiteral("--directory"),
                                            dir.filePath(QStringLiteral("www"))});
    QString banner;
    const QRegularExpression portPattern(QStringLiteral("port (\\d+)"));
    // Reads output until the port pattern matches, or until 10 s pass with no new output; in that
    // case the port stays empty and the program exits with 1.
    while (!portPattern.match(banner).hasMatch() && server.waitForReadyRead(10000))
        banner += QString::fromUtf8(server.readAll());
    const QString port = portPattern.match(banner).captured(1);
    if (port.isEmpty()) {
        out << "cannot start the loopback web server" << Qt::endl;
        return 1;
    }
    const QString url = QStringLiteral("http://127.0.0.1:%1/paper.pdf").arg(port);

    TRecordingPrompts prompts;
    TdmMain dm(prompts, [&dir] { return dir.filePath(QStringLiteral("Library/")); });
    dm.SetDBFileName(dir.filePath(QStringLiteral("bench.gdb")));
    if (!dm.CreateDatabase())
        return 1;
    TPaperRecord paper;
    paper.JID = 1;
    paper.PType = u'P';
    paper.Title = QStringLiteral("Benchmark");
    // entry.ID is taken from the paper after this call, so the download is tied to the stored
    // paper.
    dm.UpdatePaper(paper);
    TDownloadData entry;
    entry.ID = paper.ID;
    entry.Folder = QStringLiteral("Patents/");
    entry.FileName = QStringLiteral("bench");
    entry.Ext = QStringLiteral(".pdf");
    entry.PdfUrl = url;

    // Returns the fastest of five rounds, in seconds, or -1 as soon as a round reports failure.
    // Callers treat a negative result as no figure.
    const auto best = [](const std::function<bool()> &work) {
        double fastest = 1e300;
        for (int round = 0; round < 5; ++round) {
            QElapsedTimer timer;
            timer.start();
            if (!work())
                return -1.0;
            fastest = std::min(fastest, double(timer.nsecsElapsed()) / 1e9);
        }
        return fastest;
    };
    TDownloader downloader(dm, prompts);
    downloader.Root = dir.filePath(QStringLiteral("Library/"));
    const double ours = best([&] { return downloader.Download(entry); });
    const QString curl = QStandardPaths::findExecutable(QStringLiteral("curl"));
    const double theirs = curl.isEmpty() ? -1 : best([&] {
        // QProcess::execute returns curl's exit code, so only an exit code of 0 counts as a
        // successful fetch.
        return QProcess::execute(curl, {QStringLiteral("-s"), QStringLiteral("-o"), dir.filePath(QStringLiteral("curl.pdf")), url}) == 0;
    });
    // The server is stopped once both clients are done, and waitForFinished waits until it has
    // exited.
    server.kill();
    server.waitForFinished();
    if (ours < 0) {
        out << "the download failed: " << prompts.Messages().join(u' ') << Qt::endl;
        return 1;
    }
    // Rates are MB per second. For example, 50 MB in 0.25 s is 200 MB/s; against curl's 0.2 s (250
    // MB/s) the ratio is 0.80, exactly the goal.
    const double rate = megabytes / ours;
    out << QStringLiteral("download benchmark: %1 MB from a loopback web server").arg(megabytes) << Qt::endl;
    if (theirs > 0)
        out << QStringLiteral("TDownloader                                 %1 MB/s   curl %2 MB/s   ratio %3   goal: ratio >= 0.8")
                   .arg(rate, 8, 'f', 1)
                   .arg(megabytes / theirs, 8, 'f', 1)
                   .arg(rate / (megabytes / theirs), 5, 'f', 2)
            << Qt::endl;
    else
        out << QStringLiteral("TDownloader                                 %1 MB/s   (curl not installed)").arg(rate, 8, 'f', 1) << Qt::endl;
    return 0;
}
