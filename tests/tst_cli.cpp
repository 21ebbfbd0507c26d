/*
 * Tests the command-line tool in two ways. Run calls RunCli inside this process with string
 * streams, while Tool starts the built binary with --data-dir pointing at a library in a temporary
 * folder. init gives every test slot a fresh temporary folder, so no library carries over between
 * tests. Inside one test each Tool call sees what earlier calls stored, so the order of commands
 * matters. Tool waits in an event loop so that loopback HTTP servers created by a test can answer
 * the tool. It can also cap the child's file size to act like a full disk. Json and Copy are thin
 * helpers over Tool and the fixture corpus.
 */
#include "Cli.h"
#include "LoopbackHttpServer.h"
#include "TerminalPrompts.h"
#include "TestFiles.h"
#include "TestPdfs.h"
#include "VarnelVersion.h"
#include "DatabaseFixture.h"
#include "exchange/Backup.h"
#include "exchange/RISImporter.h"
#include "exchange/TextFiles.h"
#include "library/SearchBuilders.h"

#include <QEventLoop>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <csignal>
#include <sys/resource.h>

namespace {

// Result of one run of the tool: exit status, standard output and standard error, already decoded
// to text. Run and Tool both return it, and only Tool produces the code -1, on a timeout.
struct TRun
{
    // The tests expect 0 for success, 1 for a failed command and 2 for a wrong command line.
    int Code;
    QString Out;
    QString Err;
};

// Runs the command line inside this process. The program name is put in front so RunCli sees the
// arguments as they would follow argv[0]. No --data-dir is added, so this suits only commands that
// must not need a library: version, help and usage errors.
TRun Run(const QStringList &arguments)
{
    QString out;
    QString err;
    // Both streams write into the local strings, which are returned once the streams are flushed.
    QTextStream outStream(&out);
    QTextStream errStream(&err);
    const int code = RunCli(QStringList {QStringLiteral("varnel-cli")} + arguments, outStream, errStream);
    // QTextStream buffers what it writes; without these flushes the returned strings could lack
    // the last part of the output.
    outStream.flush();
    errStream.flush();
    return {code, out, err};
}

// The trailing slash lets Copy append a fixture name directly.
const QString Corpus = QStringLiteral(VARNEL_FIXTURES "/corpus/");

} // namespace

// Each private slot is one test that QTest runs in turn, with init called before each.
class TestCli : public QObject
{
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> FDir;

    // Resolves a name inside the current test's temporary folder; FDir must already have been made
    // by init.
    QString Path(const QString &name) const { return FDir->filePath(name); }

    // The built tool on a library of its own in the test's folder.
    qint64 FFileSizeLimit = 0; // bytes any file of the tool run by Tool may grow to; 0: no limit

    // Runs the built binary as a child process, with --data-dir put ahead of the command's
    // arguments and the given bytes fed to its standard input. An empty dataFolder selects "data"
    // inside the test's folder. The call returns once the tool ends or after 60 s; on a timeout
    // the tool is killed and the result is code -1 with "timed out" on the error side.
    TRun Tool(const QStringList &arguments, const QByteArray &input = {}, const QString &dataFolder = QString(),
        const QProcessEnvironment &environment = QProcessEnvironment::systemEnvironment())
    {
        QProcess process;
        // Tests pass their own environment here, for example to force the C locale. By default the
        // child sees the same environment as the test.
        process.setProcessEnvironment(environment);
        // The limit is set in a child process modifier, which runs in the child after fork and
        // before exec. Only the tool is limited; the test process that checks the results
        // afterwards is not.
        if (FFileSizeLimit > 0) {
            // A disk that fills up: no file of the tool may grow past the limit (and the write fails, not the tool).
            const rlim_t limit = rlim_t(FFileSizeLimit);
            process.setChildProcessModifier([limit] {
                // By default a write past RLIMIT_FSIZE sends SIGXFSZ, which ends the process. With
                // the signal ignored, the write instead fails with EFBIG, whose text is "File too
                // large".
                std::signal(SIGXFSZ, SIG_IGN);
                // The soft and hard limits are the same value, so the tool cannot raise its own
                // limit.
                const rlimit size {limit, limit};
                setrlimit(RLIMIT_FSIZE, &size);
            });
        }
        // --data-dir always comes before the command. With the default folder, later checks can
        // look into data/Library and data/Database of the test's folder.
        process.start(QStringLiteral(VARNEL_CLI_BINARY),
            QStringList {QStringLiteral("--data-dir"), dataFolder.isEmpty() ? Path(QStringLiteral("data")) : dataFolder}
                + arguments);
        // The input is written and standard input is closed straight away, so a command reading
        // "-" meets end of input after these bytes. With empty input it meets end of input at
        // once.
        process.write(input);
        process.closeWriteChannel();
        // Waiting in an event loop: a loopback server of the test may have to answer the tool.
        QEventLoop loop;
        QObject::connect(&process, &QProcess::finished, &loop, &QEventLoop::quit);
        // Whichever comes first, the end of the process or 60 s, stops the same loop.
        QTimer::singleShot(60000, &loop, &QEventLoop::quit);
        // The loop is entered only if the process has not already stopped, for example because it
        // failed to start. Otherwise no finished signal would come, and the test would wait out
        // the whole 60 s.
        if (process.state() != QProcess::NotRunning)
            loop.exec();
        // Still running here means the timer ended the loop, not the process.
        if (process.state() != QProcess::NotRunning) {
            process.kill();
            process.waitForFinished();
            return {-1, {}, QStringLiteral("timed out")};
        }
        // Output is read only after the process has ended, with standard output and standard error
        // kept apart, and decoded as UTF-8.
        return {process.exitCode(), QString::fromUtf8(process.readAllStandardOutput()),
            QString::fromUtf8(process.readAllStandardError())};
    }

    // Runs a command that prints a JSON array and parses it. A nonzero exit, or output that is not
    // an array, gives an empty array, so a failure shows up as a wrong size in the caller's
    // checks.
    QJsonArray Json(const QStringList &arguments)
    {
        const TRun run = Tool(arguments);
        return run.Code == 0 ? QJsonDocument::fromJson(run.Out.toUtf8()).array() : QJsonArray();
    }

    // Copies a corpus fixture into the test's folder under the given relative name and returns the
    // new path, so commands such as attach or import may move or change it without touching the
    // fixture.
    QString Copy(const QString &fixture, const QString &name)
    {
        const QString target = Path(name);
        WriteTestFile(target, ReadTestFile(Corpus + fixture));
        return target;
    }

private Q_SLOTS:
    // Replacing the pointer destroys the previous QTemporaryDir, which removes its folder by
    // default, so every test starts without a library.
    void init() { FDir = std::make_unique<QTemporaryDir>(); }

    // Import, list, format, back up, empty and restore a library through the tool alone.
    void libraryRoundTrip()
    {
        // The RIS record of a book, with a PDF of the same base name beside it in the same folder.
        const QString book = Copy(QStringLiteral("jabref-cambridge-book-editors.ris"), QStringLiteral("in/book.ris"));
        QVERIFY(WriteTestFile(Path(QStringLiteral("in/book.pdf")), "%PDF-1.4 companion"));
        Copy(QStringLiteral("asreview-embase-elsevier-bom-a1-initials.ris"), QStringLiteral("in/embase.ris"));
        // Both files in one import: seven records in total, all new.
        TRun run = Tool({QStringLiteral("import"), Path(QStringLiteral("in/embase.ris")), book});
        QCOMPARE(run.Code, 0);
        QCOMPARE(run.Out, QStringLiteral("Imported: 7\nAdded: 7\nUpdated: 0\nMerged: 0\nSkipped: 0\n"));
        // Standard input: the same records again match the stored papers.
        run = Tool({QStringLiteral("import"), QStringLiteral("-")}, ReadTestFile(book));
        // Only the book's one record is read again, and it is counted as updated, not added.
        QCOMPARE(run.Out, QStringLiteral("Imported: 1\nAdded: 0\nUpdated: 1\nMerged: 0\nSkipped: 0\n"));
        run = Tool({QStringLiteral("stats")});
        // The counts are those of this fixture pair.
        QCOMPARE(run.Out, QStringLiteral("Journals: 9\nPapers: 7\n"));

        // The JSON list lets the test read each paper's fields and IDs; its order is what the
        // index checks below rely on.
        const QJsonArray papers = Json({QStringLiteral("papers"), QStringLiteral("--all"), QStringLiteral("--json")});
        QCOMPARE(papers.size(), 7);
        // The last paper is expected to be the book, whose companion PDF was taken into the
        // library.
        const QJsonObject last = papers.last().toObject();
        QCOMPARE(last[QStringLiteral("PType")].toString(), QStringLiteral("B"));
        QVERIFY(last[QStringLiteral("Local")].toBool()); // the companion went into the library
        // The stored file's path is Library/ plus Folder plus FileName plus the extension. The
        // concatenation puts no separator of its own between them, so Folder must carry it.
        QVERIFY(QFileInfo::exists(Path(QStringLiteral("data/Library/")) + last[QStringLiteral("Folder")].toString()
            + last[QStringLiteral("FileName")].toString() + QStringLiteral(".pdf")));
        // Authors come as a nested array. The nested Journal object's ID must agree with the
        // paper's JID.
        QVERIFY(!papers.first().toObject()[QStringLiteral("Authors")].toArray().isEmpty());
        QCOMPARE(papers.first().toObject()[QStringLiteral("Journal")].toObject()[QStringLiteral("ID")].toInt(),
            papers.first().toObject()[QStringLiteral("JID")].toInt());

        // References numbered in the order asked for, with the clipboard's CR LF.
        const QString second = QString::number(papers[1].toObject()[QStringLiteral("ID")].toInt());
        const QString first = QString::number(papers[0].toObject()[QStringLiteral("ID")].toInt());
        run = Tool({QStringLiteral("format"), QStringLiteral("--style"), QStringLiteral("Carbon"),
            QStringLiteral("--id"), second, first});
        QCOMPARE(run.Code, 0);
        // Two references each ending in CR LF split into three parts, the last of them empty.
        const QStringList lines = run.Out.split(QStringLiteral("\r\n"));
        QCOMPARE(lines.size(), 3);
        QVERIFY(lines[0].startsWith(QStringLiteral("[1] "))
            && lines[0].contains(papers[1].toObject()[QStringLiteral("Title")].toString()));
        QVERIFY(lines[1].startsWith(QStringLiteral("[2] "))
            && lines[1].contains(papers[0].toObject()[QStringLiteral("Title")].toString()));
        QVERIFY(lines[2].isEmpty());
        // Only the RTF header is checked: the output of --rtf begins as an RTF document.
        run = Tool({QStringLiteral("format"), QStringLiteral("--rtf"), QStringLiteral("--id"), first});
        QVERIFY(run.Out.startsWith(QStringLiteral("{\\rtf1")));

        QCOMPARE(Tool({QStringLiteral("backup"), Path(QStringLiteral("library.vbk"))}).Code, 0);
        // --no-pdf leaves the companion PDF out, so this archive must be the smaller of the two.
        QCOMPARE(Tool({QStringLiteral("backup"), QStringLiteral("--no-pdf"), Path(QStringLiteral("small.vbk"))}).Code, 0);
        QVERIFY(QFileInfo(Path(QStringLiteral("small.vbk"))).size() < QFileInfo(Path(QStringLiteral("library.vbk"))).size());
        // Emptying asks for confirmation, and --yes gives it.
        run = Tool({QStringLiteral("empty"), QStringLiteral("--yes")});
        QCOMPARE(run.Code, 0);
        QVERIFY(run.Out.startsWith(QStringLiteral("Emptied: ")));
        // An emptied library still counts two journals and no papers.
        QCOMPARE(Tool({QStringLiteral("stats")}).Out, QStringLiteral("Journals: 2\nPapers: 0\n"));
        QVERIFY(QDir(Path(QStringLiteral("data/Library"))).removeRecursively()); // the companion comes from the archive
        // The restore reports the papers it brought back from the full archive.
        run = Tool({QStringLiteral("restore"), Path(QStringLiteral("library.vbk")), QStringLiteral("--yes")});
        QCOMPARE(run.Code, 0);
        QCOMPARE(run.Out, QStringLiteral("Restored: 7 papers\n"));
        // The same papers, field by field, files and all.
        const QJsonArray restored = Json({QStringLiteral("papers"), QStringLiteral("--all"), QStringLiteral("--json")});
        QCOMPARE(restored.size(), papers.size());
        // Every field of every paper is compared by name, with the field and the index in the
        // failure message. The size check afterwards catches fields that only the restored paper
        // has.
        for (qsizetype i = 0; i < papers.size(); ++i) {
            const QVariantMap before = papers[i].toObject().toVariantMap(), after = restored[i].toObject().toVariantMap();
            for (auto field = before.begin(); field != before.end(); ++field)
                QVERIFY2(after.value(field.key()) == field.value(), qPrintable(field.key() + u' ' + QString::number(i)));
            QCOMPARE(after.size(), before.size());
        }
    }

    // "attach": copied unless moved; the paper is stored as local with the file's place and extension.
    void attach()
    {
        // The smallest record this test needs: type, title, journal and volume, read from standard
        // input.
        QCOMPARE(Tool({QStringLiteral("import"), QStringLiteral("-")},
                     "TY  - JOUR\r\nT1  - Attached paper\r\nJO  - Wear\r\nVL  - 4\r\nER  - \r\n")
                     .Code,
            0);
        // The library holds only this paper, so element 0 is it.
        const QString id
            = QString::number(Json({QStringLiteral("papers"), QStringLiteral("--all"), QStringLiteral("--json")})[0]
                                  .toObject()[QStringLiteral("ID")]
                                  .toInt());
        const QString file = Path(QStringLiteral("in/full.djvu"));
        // The content only tells this attachment apart from the second one written below.
        QVERIFY(WriteTestFile(file, "AT&TFORM first"));
        TRun run = Tool({QStringLiteral("attach"), id, file});
        QCOMPARE(run.Code, 0);
        // Without --copy or --move the file is copied, and the message names the paper and says
        // so.
        QVERIFY2(run.Out.endsWith(QStringLiteral(" to paper %1 (copied)\n").arg(id)), qPrintable(run.Out));
        QVERIFY(QFileInfo::exists(file));
        QJsonObject paper = Json({QStringLiteral("papers"), QStringLiteral("--id"), id, QStringLiteral("--json")})[0].toObject();
        QVERIFY(paper[QStringLiteral("Local")].toBool());
        // The stored file keeps the extension of the file given, and Ext records it; the stored
        // path is built with that extension.
        QCOMPARE(paper[QStringLiteral("Ext")].toString(), QStringLiteral(".djvu"));
        const QString stored = Path(QStringLiteral("data/Library/")) + paper[QStringLiteral("Folder")].toString()
            + paper[QStringLiteral("FileName")].toString() + QStringLiteral(".djvu");
        QCOMPARE(ReadTestFile(stored), QByteArray("AT&TFORM first"));
        // New content in the same source file shows that a second attach replaces the stored file.
        QVERIFY(WriteTestFile(file, "AT&TFORM second"));
        // With --move the source file is gone afterwards, and the stored file holds the new
        // content.
        run = Tool({QStringLiteral("attach"), id, file, QStringLiteral("--move")});
        QVERIFY2(run.Out.endsWith(QStringLiteral("(moved)\n")), qPrintable(run.Out));
        QVERIFY(!QFileInfo::exists(file));
        QCOMPARE(ReadTestFile(stored), QByteArray("AT&TFORM second"));
        // A paper ID that does not exist ends with exit status 1 and a message naming the ID.
        run = Tool({QStringLiteral("attach"), QStringLiteral("99"), Path(QStringLiteral("data/varnel.ini"))});
        QCOMPARE(run.Code, 1);
        QVERIFY2(run.Err.contains(QStringLiteral("There is no paper with ID 99")), qPrintable(run.Err));
    }

    // Each search option lands in its own field of the statement; the statement is printed, not run.
    void searchStatements_data()
    {
        // Each row holds the options given to "search --sql" and the search fields they are
        // expected to fill.
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<TSearchFields>("fields");
        // Builds a TSearchFields with only the members the given lambda sets, so each row reads as
        // the options it uses.
        const auto fields = [](auto assign) {
            TSearchFields result;
            assign(result);
            return result;
        };
        // Words with a space in them stay one title value.
        QTest::newRow("title words") << QStringList {QStringLiteral("--title"), QStringLiteral("thin film")}
                                     << fields([](TSearchFields &f) { f.Title = QStringLiteral("thin film"); });
        QTest::newRow("author and journal") << QStringList {QStringLiteral("--author"), QStringLiteral("Smith"),
            QStringLiteral("--journal"), QStringLiteral("Carbon")}
                                            << fields([](TSearchFields &f) {
                                                   f.Author = QStringLiteral("Smith");
                                                   f.Journal = QStringLiteral("Carbon");
                                               });
        // Operators such as ">=" pass through as part of the value text; the statement builder
        // interprets them.
        QTest::newRow("numbers and operators") << QStringList {QStringLiteral("--id"), QStringLiteral("7"),
            QStringLiteral("--year"), QStringLiteral(">= 2005"), QStringLiteral("--volume"), QStringLiteral("12"),
            QStringLiteral("--issue"), QStringLiteral("3"), QStringLiteral("--pages"), QStringLiteral("100")}
                                               << fields([](TSearchFields &f) {
                                                      f.Id = QStringLiteral("7");
                                                      f.Year = QStringLiteral(">= 2005");
                                                      f.Vol = QStringLiteral("12");
                                                      f.Issue = QStringLiteral("3");
                                                      f.Page = QStringLiteral("100");
                                                  });
        // The apostrophe and the quoted date check that the tool hands the values to the builder
        // unchanged, whatever the builder then does with them.
        QTest::newRow("texts and added") << QStringList {QStringLiteral("--keywords"), QStringLiteral("wear"),
            QStringLiteral("--abstract"), QStringLiteral("O'Neil"), QStringLiteral("--added"),
            QStringLiteral("> '2020-01-01'")}
                                         << fields([](TSearchFields &f) {
                                                f.Keyword = QStringLiteral("wear");
                                                f.Abs = QStringLiteral("O'Neil");
                                                f.DateText = QStringLiteral("> '2020-01-01'");
                                            });
    }

    void searchStatements()
    {
        QFETCH(QStringList, arguments);
        QFETCH(TSearchFields, fields);
        // --sql prints the statement instead of running it.
        const TRun run = Tool(QStringList {QStringLiteral("search"), QStringLiteral("--sql")} + arguments);
        QCOMPARE(run.Code, 0);
        // The expected text comes from BuildSearchStatement itself on the same fields. The check
        // is therefore that each option fills its field, not what SQL results. The tool adds a
        // newline.
        QCOMPARE(run.Out, BuildSearchStatement(fields, QDateTime::currentDateTime()) + u'\n');
        QVERIFY(!QFileInfo::exists(Path(QStringLiteral("data/Database/varnel.gdb")))); // no library was opened
    }

    // Groups, their members and their export; the built-in styles; and RIS export by ID.
    void groupsAndStyles()
    {
        QCOMPARE(Tool({QStringLiteral("import"),
                          Copy(QStringLiteral("asreview-embase-elsevier-bom-a1-initials.ris"),
                              QStringLiteral("embase.ris"))})
                     .Code,
            0);
        // Adds a group by name; its ID is read back from the group list.
        QCOMPARE(Tool({QStringLiteral("group-add"), QStringLiteral("Reading list")}).Code, 0);
        const QString groups = Tool({QStringLiteral("groups")}).Out;
        // Each line of the list is expected to be ID, a tab, 0, a tab and the name.
        QVERIFY2(groups.contains(QStringLiteral("\t0\tReading list\n")), qPrintable(groups));
        // Text before "\t0\tReading list", then its last line, gives the ID. For example,
        // "…\n5\t0\tReading list\n" gives "…\n5" and then "5".
        const QString gid = groups.section(QStringLiteral("\t0\tReading list"), 0, 0).section(u'\n', -1);
        // Papers 3, 1 and 2, in that order.
        QCOMPARE(
            Tool({QStringLiteral("group-papers"), gid, QStringLiteral("3"), QStringLiteral("1"), QStringLiteral("2")})
                .Code,
            0);
        const QJsonArray members
            = Json({QStringLiteral("papers"), QStringLiteral("--group"), gid, QStringLiteral("--json")});
        // Members come in group order: 3 first, and the third member has Ord 3.
        QCOMPARE(members.size(), 3);
        QCOMPARE(members[0].toObject()[QStringLiteral("ID")].toInt(), 3);
        QCOMPARE(members[2].toObject()[QStringLiteral("Ord")].toInt(), 3);

        TRun run = Tool({QStringLiteral("groups-export"), Path(QStringLiteral("groups.glst"))});
        QCOMPARE(run.Code, 0);
        // The exported list is expected to contain the group's name three times.
        QCOMPARE(ReadTestFile(Path(QStringLiteral("groups.glst"))).count("Reading list"), 3);

        const QJsonArray styles = Json({QStringLiteral("styles"), QStringLiteral("--json")});
        // A fresh library has four styles; the first is Carbon, with six fields.
        QCOMPARE(styles.size(), 4);
        QCOMPARE(styles[0].toObject()[QStringLiteral("Title")].toString(), QStringLiteral("Carbon"));
        QCOMPARE(styles[0].toObject()[QStringLiteral("Fields")].toArray().size(), 6);
        QCOMPARE(Tool({QStringLiteral("styles-export"), Path(QStringLiteral("styles.tlst"))}).Out,
            QStringLiteral("Exported: 4 styles\n"));
        // Importing the styles just exported leaves the list as it was, with the same four names
        // and no duplicates.
        QCOMPARE(Tool({QStringLiteral("styles-import"), Path(QStringLiteral("styles.tlst"))}).Out,
            QStringLiteral("Imported: 4 styles\n"));
        QCOMPARE(Tool({QStringLiteral("styles")}).Out,
            QStringLiteral("Carbon\nSurface and Coatings Technology\nThin Solid Films\nTribology International\n"));

        // RIS export into a folder writes one .ris file per paper, here two.
        run = Tool({QStringLiteral("export-ris"), Path(QStringLiteral("out")), QStringLiteral("--id"),
            QStringLiteral("1"), QStringLiteral("2")});
        QCOMPARE(run.Out, QStringLiteral("Exported: 2\n"));
        QCOMPARE(QDir(Path(QStringLiteral("out"))).entryList({QStringLiteral("*.ris")}).size(), 2);
    }

    // BibTeX through the tool: import by content, keys, exports, and a group's bound file that the tool rewrites
    // after every command that changes the group's papers.
    void bibtex()
    {
        // The fixture BibTeX file is copied into the test's folder before it is imported.
        const QString bib = Path(QStringLiteral("refs.bib"));
        QVERIFY(WriteTestFile(bib, ReadTestFile(QStringLiteral(VARNEL_FIXTURES "/bibtex/roundtrip.bib"))));
        TRun run = Tool({QStringLiteral("import"), bib});
        QCOMPARE(run.Out, QStringLiteral("Imported: 9\nAdded: 9\nUpdated: 0\nMerged: 0\nSkipped: 0\n"));
        const QJsonArray papers = Json({QStringLiteral("papers"), QStringLiteral("--all"), QStringLiteral("--json")});
        // The cite key comes from the file, and the BibTeX entry type is kept under Extra.
        QCOMPARE(papers[0].toObject()[QStringLiteral("CiteKey")].toString(), QStringLiteral("ivanov2012thin"));
        QCOMPARE(papers[0].toObject()[QStringLiteral("Extra")].toObject()[QStringLiteral("type")].toString(),
            QStringLiteral("article"));
        // A RIS record gets a key from the pattern of the settings.
        QVERIFY(WriteTestFile(Path(QStringLiteral("data/varnel.ini")), "[Options]\nCiteKeyPattern=[auth]:[year]\n"));
        // With the pattern [auth]:[year], this record (author Zhang, year 2019) is expected to get
        // the key "zhang:2019".
        QVERIFY(WriteTestFile(Path(QStringLiteral("one.ris")), "TY  - JOUR\nTI  - A RIS paper\nAU  - Zhang, Wei\nPY  - 2019\nER  - \n"));
        QCOMPARE(Tool({QStringLiteral("import"), Path(QStringLiteral("one.ris"))}).Code, 0);
        // The output is ID, a tab and the key, in the order the IDs were given. Paper 10 is the
        // RIS record, after the nine from the BibTeX file.
        run = Tool({QStringLiteral("citekeys"), QStringLiteral("--id"), QStringLiteral("10"), QStringLiteral("1")});
        QCOMPARE(run.Out, QStringLiteral("10\tzhang:2019\n1\tivanov2012thin\n"));
        // --regenerate applies the pattern again, so paper 1's key changes from ivanov2012thin to
        // ivanov:2012.
        run = Tool({QStringLiteral("citekeys"), QStringLiteral("--regenerate"), QStringLiteral("--id"), QStringLiteral("1")});
        QCOMPARE(run.Out, QStringLiteral("1\tivanov:2012\n"));
        // The --id option of search also accepts a cite key and finds paper 10 by it.
        run = Tool({QStringLiteral("search"), QStringLiteral("--id"), QStringLiteral("zhang:2019")});
        QVERIFY2(run.Out.startsWith(QStringLiteral("10\t")), qPrintable(run.Out + run.Err));

        // With --biblatex the journal is written as journaltitle, and the first entry already
        // carries the regenerated key.
        run = Tool({QStringLiteral("export-bib"), Path(QStringLiteral("out.bib")), QStringLiteral("--all"), QStringLiteral("--biblatex")});
        QCOMPARE(run.Out, QStringLiteral("Exported: 10 papers to %1\n").arg(Path(QStringLiteral("out.bib"))));
        const QByteArray written = ReadTestFile(Path(QStringLiteral("out.bib")));
        QVERIFY(written.startsWith("@article{ivanov:2012,"));
        QVERIFY(written.contains("journaltitle = {Thin Solid Films}"));
        // CSL-JSON export of paper 2 alone gives one item of type book.
        QCOMPARE(Tool({QStringLiteral("export-csljson"), Path(QStringLiteral("out.json")), QStringLiteral("--id"), QStringLiteral("2")}).Code, 0);
        const QJsonArray items = QJsonDocument::fromJson(ReadTestFile(Path(QStringLiteral("out.json")))).array();
        QCOMPARE(items.size(), 1);
        QCOMPARE(items[0].toObject()[QStringLiteral("type")].toString(), QStringLiteral("book"));

        // A bound group: written at once, rewritten by the commands that change it, left alone by others.
        QCOMPARE(Tool({QStringLiteral("group-add"), QStringLiteral("Thesis")}).Code, 0);
        const QString thesis = Path(QStringLiteral("thesis.bib"));
        // Binding a group writes its file at once; for a group without papers the file is empty.
        run = Tool({QStringLiteral("bind-bib"), thesis, QStringLiteral("--group"), QStringLiteral("Thesis")});
        QCOMPARE(run.Code, 0);
        QCOMPARE(ReadTestFile(thesis), QByteArray());
        // The group ID is read back from the group list in the same way as in groupsAndStyles.
        const QString gid = Tool({QStringLiteral("groups")}).Out.section(QStringLiteral("\t0\tThesis"), 0, 0).section(u'\n', -1);
        // Adding paper 3 to the bound group rewrites the file, which now starts with that paper's
        // entry.
        QCOMPARE(Tool({QStringLiteral("group-papers"), gid, QStringLiteral("3")}).Code, 0);
        QVERIFY(ReadTestFile(thesis).startsWith("@incollection{alpha2001chapter,"));
        // The list shows the group's name and the bound file's path; after --remove the list is
        // empty.
        QCOMPARE(Tool({QStringLiteral("bind-bib"), QStringLiteral("--list")}).Out, QStringLiteral("Thesis\t%1\n").arg(thesis));
        QCOMPARE(Tool({QStringLiteral("bind-bib"), QStringLiteral("--remove"), QStringLiteral("--group"), gid}).Code, 0);
        QCOMPARE(Tool({QStringLiteral("bind-bib"), QStringLiteral("--list")}).Out, QString());

        // A CSL style file formats the papers: its bibliography layout, numbered in the order given.
        run = Tool({QStringLiteral("format"), QStringLiteral("--csl"), QStringLiteral(VARNEL_FIXTURES "/csl/numbered-journal.csl"),
            QStringLiteral("--id"), QStringLiteral("2"), QStringLiteral("3")});
        QCOMPARE(run.Out, QStringLiteral("The TeXbook\nChapter on Łódź\n"));
        // --format html wraps the same entry in the CSL HTML bibliography markup.
        run = Tool({QStringLiteral("format"), QStringLiteral("--csl"), QStringLiteral(VARNEL_FIXTURES "/csl/numbered-journal.csl"),
            QStringLiteral("--format"), QStringLiteral("html"), QStringLiteral("--id"), QStringLiteral("3")});
        QCOMPARE(run.Out, QStringLiteral("<div class=\"csl-bib-body\">\n  <div class=\"csl-entry\">Chapter on Łódź</div>\n</div>\n"));
        run = Tool({QStringLiteral("format"), QStringLiteral("--csl"), QStringLiteral(VARNEL_FIXTURES "/csl/numbered-journal.csl"),
            QStringLiteral("--rtf"), QStringLiteral("--id"), QStringLiteral("3")});
        QVERIFY2(run.Out.startsWith(QStringLiteral("{\\rtf1")) && run.Out.contains(QStringLiteral("Chapter on \\u321?\\u243?d\\u378?")),
            qPrintable(run.Out));
        // Own styles: added by file, used by name, removed; one that is no style is refused.
        QCOMPARE(Tool({QStringLiteral("csl-add"), QStringLiteral(VARNEL_FIXTURES "/csl/not-a-style.csl")}).Code, 1);
        // Once added, the style is used by its name in place of a path.
        run = Tool({QStringLiteral("csl-add"), QStringLiteral(VARNEL_FIXTURES "/csl/numbered-journal.csl")});
        QCOMPARE(run.Out, QStringLiteral("Added the CSL style \"numbered-journal\"\n"));
        QCOMPARE(Tool({QStringLiteral("format"), QStringLiteral("--csl"), QStringLiteral("numbered-journal"), QStringLiteral("--id"),
                     QStringLiteral("2")}).Out,
            QStringLiteral("The TeXbook\n"));
        // After removal, the name no longer formats anything; an unknown name fails in the same
        // way.
        QCOMPARE(Tool({QStringLiteral("csl-remove"), QStringLiteral("numbered-journal")}).Code, 0);
        QCOMPARE(Tool({QStringLiteral("format"), QStringLiteral("--csl"), QStringLiteral("numbered-journal"), QStringLiteral("--id"),
                     QStringLiteral("2")}).Code,
            1);
        run = Tool({QStringLiteral("format"), QStringLiteral("--csl"), QStringLiteral("no-such-style"), QStringLiteral("--id"), QStringLiteral("2")});
        QCOMPARE(run.Code, 1);
    }

    // A paper from its DOI: the resolver's redirect, the publisher's page, its citation and PDF; the tool reaches
    // them through the proxy of its settings, which is the test's loopback server.
    void fetch()
    {
        using TResponse = TLoopbackHttpServer::TResponse;
        // The loopback server acts as the proxy. A request through a proxy carries the absolute
        // URL as its target, so the handler matches whole URLs. The https doi.org link given to
        // fetch is expected to arrive as a plain http request to dx.doi.org.
        TLoopbackHttpServer server([](const TLoopbackHttpServer::TRequest &request) {
            if (request.Target == "http://dx.doi.org/10.1103/PhysRevLett.1")
                return TResponse {302, {{"Location", "http://prl.aps.org/abstract/PRL/v1/e1"}}, {}};
            // The publisher's page links the PDF and marks its RIS link with id="ris_export".
            if (request.Target == "http://prl.aps.org/abstract/PRL/v1/e1")
                return TResponse {200, {},
                    "<a href=\"/pdf/PRL/v1/e1\">PDF</a><a id=\"ris_export\" href=\"/export/PRL/v1/e1\">RIS</a>"};
            if (request.Target == "http://prl.aps.org/export/PRL/v1/e1")
                return TResponse {200, {},
                    "TY  - JOUR\r\nT1  - Friction of thin films\r\nJO  - Physical Review Letters\r\nER  - \r\n"};
            if (request.Target == "http://prl.aps.org/pdf/PRL/v1/e1")
                return TResponse {200, {{"Content-Type", "application/pdf"}}, "%PDF-1.4 the paper\n%%EOF"};
            // Every other target, including the second fetch below, gets 404.
            return TResponse {404, {}, {}};
        });
        // The settings file is written before the first run of the tool, so the library is created
        // with this proxy already set.
        QVERIFY(WriteTestFile(Path(QStringLiteral("data/varnel.ini")),
            "[Proxy]\nProxy=127.0.0.1\nPort=" + QByteArray::number(server.Port()) + "\n"));
        TRun run = Tool({QStringLiteral("fetch"), QStringLiteral("https://doi.org/10.1103/PhysRevLett.1")});
        QCOMPARE(run.Code, 0);
        const QStringList lines = run.Out.split(u'\n');
        // The first line is the new paper's ID, a tab and its title.
        QCOMPARE(lines.value(0).section(u'\t', 1), QStringLiteral("Friction of thin films"));
        QVERIFY(lines.value(1).startsWith(QStringLiteral("Downloaded: ")));
        // mid(12) skips "Downloaded: ", which is 12 characters, leaving the path of the saved PDF.
        QCOMPARE(ReadTestFile(lines.value(1).mid(12)), QByteArray("%PDF-1.4 the paper\n%%EOF"));
        const QJsonArray papers = Json({QStringLiteral("papers"), QStringLiteral("--all"), QStringLiteral("--json")});
        QCOMPARE(papers.size(), 1);
        QVERIFY(papers[0].toObject()[QStringLiteral("Local")].toBool());

        // The page gives 404 through the proxy, so no citation is found and the command fails with
        // status 1.
        run = Tool({QStringLiteral("fetch"), QStringLiteral("http://www.example.org/nothing")});
        QCOMPARE(run.Code, 1);
        QVERIFY2(run.Err.contains(QStringLiteral("No citation was found")), qPrintable(run.Err));
    }

    // A stop request ends the tool even while the library is open (the database engine's own handlers would
    // keep it running).
    void stopsOnTerminate()
    {
        // The library exists first: while the engine creates or attaches a database it holds the signals itself,
        // and a slow machine would still be creating it when the stop request comes.
        QCOMPARE(Tool({QStringLiteral("journals")}).Code, 0);
        // Started by hand, not through Tool, because the test has to stop the tool while it is
        // still running.
        QProcess process;
        process.start(QStringLiteral(VARNEL_CLI_BINARY),
            {QStringLiteral("--data-dir"), Path(QStringLiteral("data")), QStringLiteral("import"),
                QStringLiteral("-")});
        QVERIFY(process.waitForStarted());
        // Standard input stays open: the tool waits for it with the library open. While the engine attaches it
        // holds the signals itself, so the request comes once the tool sits in its read of standard input.
        const QString syscall = QStringLiteral("/proc/%1/syscall").arg(process.processId());
        // Linux shows the current system call's number followed by its arguments. On x86-64, "0
        // 0x0 " is read on descriptor 0, that is, a read of standard input.
        if (ReadTestFile(syscall).isEmpty())
            QTest::qWait(2000); // a system that does not show a process's current call
        else
            QTRY_VERIFY_WITH_TIMEOUT(ReadTestFile(syscall).startsWith("0 0x0 "), 30000);
        // QProcess::terminate sends SIGTERM. A crash exit means the signal ended the tool instead
        // of the tool returning normally.
        process.terminate();
        QVERIFY(process.waitForFinished(10000));
        QCOMPARE(process.exitStatus(), QProcess::CrashExit);
    }

    // Under a locale without a character set (cron's "C"), a library whose path goes beyond ASCII is made, opened
    // and written all the same.
    void libraryPathBeyondAsciiUnderTheCLocale()
    {
        // LC_ALL and LANG set to C leave the tool without a character set from the locale.
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("LC_ALL"), QStringLiteral("C"));
        environment.insert(QStringLiteral("LANG"), QStringLiteral("C"));
        // The folder name has Cyrillic and CJK letters, and the imported file's name below has
        // Cyrillic letters.
        const QString data = Path(QStringLiteral("Библиотека 文献"));
        // init makes the library; import and stats then use the same folder and environment.
        TRun run = Tool({QStringLiteral("init")}, {}, data, environment);
        QVERIFY2(run.Code == 0, qPrintable(run.Err));
        const QString file = Copy(QStringLiteral("jabref-pubmed-ris-export.ris"), QStringLiteral("in/статья.ris"));
        run = Tool({QStringLiteral("import"), file}, {}, data, environment);
        QVERIFY2(run.Code == 0, qPrintable(run.Err));
        QVERIFY(run.Out.startsWith(QStringLiteral("Imported: 1\n")));
        QCOMPARE(Tool({QStringLiteral("stats")}, {}, data, environment).Out, QStringLiteral("Journals: 3\nPapers: 1\n"));
    }

    // A MEDLINE file (.nbib) is read by its content; a skipped record is named on stderr.
    void importMedline()
    {
        // The fixture is read from its own place in the fixtures folder, with no copy.
        TRun run = Tool({QStringLiteral("import"), QStringLiteral(VARNEL_FIXTURES "/medline/two-records-wrapped.nbib")});
        QCOMPARE(run.Code, 0);
        QCOMPARE(run.Out, QStringLiteral("Imported: 2\nAdded: 2\nUpdated: 0\nMerged: 0\nSkipped: 0\n"));
        const QJsonArray papers = Json({QStringLiteral("papers"), QStringLiteral("--all"), QStringLiteral("--json")});
        QCOMPARE(papers.size(), 2);
        const QJsonObject first = papers[0].toObject();
        QCOMPARE(first[QStringLiteral("Title")].toString(),
            QStringLiteral("Friction and wear of diamond-like carbon films in humid air: a systematic review."));
        QCOMPARE(first[QStringLiteral("DOI")].toString(), QStringLiteral("10.1016/j.wear.2019.04.012"));
        // PE holds the page the article ends on, as read from the record.
        QCOMPARE(first[QStringLiteral("PE")].toString(), QStringLiteral("310"));
        QCOMPARE(first[QStringLiteral("Authors")].toArray()[1].toObject()[QStringLiteral("Last")].toString(),
            QStringLiteral("van der Berg"));
        // The second record's journal title, as stored.
        QCOMPARE(papers[1].toObject()[QStringLiteral("Journal")].toObject()[QStringLiteral("Title")].toString(),
            QStringLiteral("Tribology letters"));

        const QString text = Path(QStringLiteral("in/broken.ris"));
        // Two records, the first without a title. The import still exits with 0, stores the second
        // record, counts one skipped, and names the skipped record with its line on stderr.
        QVERIFY(WriteTestFile(text, "TY  - JOUR\r\nJO  - Wear\r\nER  - \r\n\r\nTY  - JOUR\r\nT1  - Kept\r\nJO  - Wear\r\nER  - \r\n"));
        run = Tool({QStringLiteral("import"), text});
        QCOMPARE(run.Code, 0);
        QCOMPARE(run.Out, QStringLiteral("Imported: 1\nAdded: 1\nUpdated: 0\nMerged: 0\nSkipped: 1\n"));
        QVERIFY2(run.Err.contains(QStringLiteral("Record 1 (line 1): The record has no title")), qPrintable(run.Err));
    }

    // PDFs made papers by the tool: by a DOI in the text, by an arXiv identifier (through arXiv's DOI), from the
    // file's own title when nothing is found or the resolver knows no citation; the same file given again, and a
    // file that is no PDF. Then the papers found through the search index, PDF text included.
    void pdfPapersAndTextSearch()
    {
        using TResponse = TLoopbackHttpServer::TResponse;
        // RIS is returned only when the Accept header asks for it. The header is looked up under a
        // lowercase name; anything else gets 404.
        TLoopbackHttpServer server([](const TLoopbackHttpServer::TRequest &request) {
            const bool ris = request.Headers.value("accept") == "application/x-research-info-systems";
            if (ris && request.Target == "http://dx.doi.org/10.5555/zymurgy.2020.1")
                return TResponse {200, {}, "TY  - JOUR\r\nT1  - Zymurgy of the ancients\r\nAU  - Müller, Hans\r\n"
                                            "JO  - Journal of Brewing\r\nPY  - 2020\r\nDO  - 10.5555/zymurgy.2020.1\r\nER  - \r\n"};
            if (ris && request.Target == "http://dx.doi.org/10.48550/arXiv.2101.00001")
                return TResponse {200, {}, "TY  - JOUR\r\nT1  - Yeast genomes at scale\r\nAU  - Ruiz, Ana\r\n"
                                            "JO  - arXiv\r\nPY  - 2021\r\nDO  - 10.48550/arXiv.2101.00001\r\nER  - \r\n"};
            return TResponse {404, {}, {}};
        });
        QVERIFY(WriteTestFile(Path(QStringLiteral("data/varnel.ini")),
            "[Proxy]\nProxy=127.0.0.1\nPort=" + QByteArray::number(server.Port()) + "\n"));
        // A PDF with a DOI, one with an arXiv identifier, one with only a document title, one
        // whose DOI the server does not know, and a text file.
        const QString cited = Path(QStringLiteral("in/cited.pdf")), arxiv = Path(QStringLiteral("in/preprint.pdf")),
                      plain = Path(QStringLiteral("in/scan-0042.pdf")), unknown = Path(QStringLiteral("in/unknown.pdf")),
                      text = Path(QStringLiteral("in/notes.txt"));
        QVERIFY(QDir().mkpath(Path(QStringLiteral("in"))));
        QVERIFY(WriteTestPdf(cited, {QStringLiteral("Journal of Brewing 12 (2020) 1-9\nhttps://doi.org/10.5555/zymurgy.2020.1\n"
                                                    "The zymurgy of ancient breweries in Flanders.")}));
        QVERIFY(WriteTestPdf(arxiv, {QStringLiteral("arXiv:2101.00001v2 [q-bio.GN] 4 Jan 2021\nYeast genomes at scale")}));
        // The last argument is the document title, which becomes the paper's title when no
        // identifier is found.
        QVERIFY(WriteTestPdf(plain, {QStringLiteral("Some notes on cellar practice and barrel hygiene.")},
            QStringLiteral("Notes on cellar practice")));
        QVERIFY(WriteTestPdf(unknown, {QStringLiteral("doi:10.5555/unknown.1 A paper the resolver does not know.")}));
        QVERIFY(WriteTestFile(text, "not a PDF"));

        // The cited PDF is given twice, and the text file makes the exit status 1. The other files
        // are still handled: five lines on standard output, and the text file's reason on stderr.
        TRun run = Tool({QStringLiteral("add-pdf"), cited, arxiv, plain, unknown, cited, text});
        QCOMPARE(run.Code, 1); // the text file
        const QStringList lines = run.Out.split(u'\n', Qt::SkipEmptyParts);
        QCOMPARE(lines.size(), 5);
        QVERIFY2(lines[0].startsWith(QStringLiteral("cited.pdf: doi:10.5555/zymurgy.2020.1 → paper ")), qPrintable(lines[0]));
        QVERIFY2(lines[1].startsWith(QStringLiteral("preprint.pdf: arXiv:2101.00001v2 → paper ")), qPrintable(lines[1]));
        QVERIFY2(lines[2].startsWith(QStringLiteral("scan-0042.pdf: no identifier found; paper ")), qPrintable(lines[2]));
        QVERIFY2(lines[2].endsWith(QStringLiteral("\"Notes on cellar practice\" in Unsorted PDFs, marked for review")), qPrintable(lines[2]));
        QVERIFY2(lines[3].startsWith(QStringLiteral("unknown.pdf: doi:10.5555/unknown.1 not looked up: ")), qPrintable(lines[3]));
        QVERIFY2(lines[4].startsWith(QStringLiteral("cited.pdf: already in the library (paper ")), qPrintable(lines[4]));
        QVERIFY2(run.Err.startsWith(QStringLiteral("notes.txt: the file is not a PDF")), qPrintable(run.Err));
        QVERIFY(QFileInfo::exists(cited)); // copied, as nothing else is set

        const QJsonArray papers = Json({QStringLiteral("papers"), QStringLiteral("--all"), QStringLiteral("--json")});
        // Four papers: the second copy of cited.pdf added none.
        QCOMPARE(papers.size(), 4);
        // Finds a paper by exact title. If none matches it returns an empty object, so checks on a
        // missing paper fail on field values instead of crashing.
        const auto paper = [&papers](const QString &title) {
            for (const QJsonValue &value : papers)
                if (value.toObject()[QStringLiteral("Title")].toString() == title)
                    return value.toObject();
            return QJsonObject();
        };
        const QJsonObject zymurgy = paper(QStringLiteral("Zymurgy of the ancients"));
        QCOMPARE(zymurgy[QStringLiteral("DOI")].toString(), QStringLiteral("10.5555/zymurgy.2020.1"));
        QVERIFY(zymurgy[QStringLiteral("Local")].toBool());
        // A paper found through its DOI is not marked for review.
        QVERIFY(!zymurgy[QStringLiteral("Review")].toBool());
        const QString stored = Path(QStringLiteral("data/Library/")) + zymurgy[QStringLiteral("Folder")].toString()
            + zymurgy[QStringLiteral("FileName")].toString() + QStringLiteral(".pdf");
        // The stored PDF is byte for byte the file that was given.
        QCOMPARE(ReadTestFile(stored), ReadTestFile(cited));
        QCOMPARE(paper(QStringLiteral("Yeast genomes at scale"))[QStringLiteral("DOI")].toString(), QStringLiteral("10.48550/arXiv.2101.00001"));
        // Another file with the same DOI (an author's copy): the paper keeps its own PDF.
        const QString copy = Path(QStringLiteral("in/authors-copy.pdf"));
        QVERIFY(WriteTestPdf(copy, {QStringLiteral("Accepted manuscript. doi:10.5555/zymurgy.2020.1")}));
        run = Tool({QStringLiteral("add-pdf"), copy});
        QCOMPARE(run.Code, 0);
        QCOMPARE(run.Out, QStringLiteral("authors-copy.pdf: doi:10.5555/zymurgy.2020.1: paper %1 has it, with a PDF of its own\n")
                              .arg(zymurgy[QStringLiteral("ID")].toInt()));
        // The stored PDF is still the first file, not the author's copy.
        QCOMPARE(ReadTestFile(stored), ReadTestFile(cited));
        const QJsonObject notes = paper(QStringLiteral("Notes on cellar practice"));
        QVERIFY(notes[QStringLiteral("Review")].toBool());
        QVERIFY(notes[QStringLiteral("Local")].toBool());
        QCOMPARE(notes[QStringLiteral("Journal")].toObject()[QStringLiteral("Title")].toString(), QStringLiteral("Unsorted PDFs"));
        // This PDF has neither a known DOI nor a document title, and the paper's title is expected
        // to be the file's base name.
        const QJsonObject unknownPaper = paper(QStringLiteral("unknown"));
        QVERIFY(unknownPaper[QStringLiteral("Review")].toBool());
        QCOMPARE(unknownPaper[QStringLiteral("DOI")].toString(), QStringLiteral("10.5555/unknown.1"));

        // A file attached by hand (never digested) is known by its content too.
        QCOMPARE(Tool({QStringLiteral("import"), QStringLiteral("-")},
                     "TY  - JOUR\r\nT1  - Attached by hand\r\nJO  - Wear\r\nER  - \r\n").Code, 0);
        const QString byHand = Path(QStringLiteral("in/by-hand.pdf"));
        QVERIFY(WriteTestPdf(byHand, {QStringLiteral("A paper attached by hand, no identifier in it.")}));
        // A title search in JSON finds the one paper just imported.
        const QJsonArray attached = Json({QStringLiteral("search"), QStringLiteral("--title"), QStringLiteral("Attached by hand"), QStringLiteral("--json")});
        QCOMPARE(attached.size(), 1);
        const QString handId = attached[0].toObject()[QStringLiteral("ID")].toVariant().toString();
        QCOMPARE(Tool({QStringLiteral("attach"), handId, byHand}).Code, 0);
        run = Tool({QStringLiteral("add-pdf"), byHand});
        // add-pdf recognises the attached file by its content and adds no paper.
        QCOMPARE(run.Out, QStringLiteral("by-hand.pdf: already in the library (paper %1)\n").arg(handId));
        // Five lines, one per paper: the four from PDFs and the one imported.
        QCOMPARE(Tool({QStringLiteral("papers"), QStringLiteral("--all")}).Out.count(u'\n'), 5);

        // The papers marked for review, by the search condition.
        const QJsonArray review = Json({QStringLiteral("search"), QStringLiteral("--review"), QStringLiteral("--json")});
        QStringList reviewTitles;
        for (const QJsonValue &value : review)
            reviewTitles << value.toObject()[QStringLiteral("Title")].toString();
        reviewTitles.sort();
        // Sorted, so the check does not depend on the order of the search results.
        QCOMPARE(reviewTitles, (QStringList {QStringLiteral("Notes on cellar practice"), QStringLiteral("unknown")}));
        // Clearing the mark on the notes paper leaves one paper for review.
        QCOMPARE(Tool({QStringLiteral("review"), notes[QStringLiteral("ID")].toVariant().toString(), QStringLiteral("--clear")}).Code, 0);
        QCOMPARE(Json({QStringLiteral("search"), QStringLiteral("--review"), QStringLiteral("--json")}).size(), 1);

        // The index is built by the first search; PDF text, accents and fields are searched.
        run = Tool({QStringLiteral("search"), QStringLiteral("--text"), QStringLiteral("flanders")});
        QCOMPARE(run.Code, 0);
        QCOMPARE(run.Out.section(u'\t', 0, 0), zymurgy[QStringLiteral("ID")].toVariant().toString());
        QVERIFY2(run.Out.contains(QStringLiteral("zymurgy of ancient breweries in Flanders")), qPrintable(run.Out));
        QCOMPARE(run.Out.count(u'\n'), 1);
        // author:muller finds "Müller", so accents are folded in the search; each hit carries a
        // positive Weight.
        const QJsonArray found = Json({QStringLiteral("search"), QStringLiteral("--text"), QStringLiteral("author:muller"), QStringLiteral("--json")});
        QCOMPARE(found.size(), 1);
        QCOMPARE(found[0].toObject()[QStringLiteral("Title")].toString(), QStringLiteral("Zymurgy of the ancients"));
        QVERIFY(found[0].toObject()[QStringLiteral("Weight")].toDouble() > 0);
        // Either condition may match, and one paper matches each, giving two lines.
        run = Tool({QStringLiteral("search"), QStringLiteral("--text"), QStringLiteral("text:barrel OR title:yeast")});
        QCOMPARE(run.Out.count(u'\n'), 2);
        run = Tool({QStringLiteral("index")});
        QCOMPARE(run.Code, 0);
        // After the searches above, all five papers are indexed and no PDF text is left to read.
        QVERIFY2(run.Out.startsWith(QStringLiteral("5 papers indexed, 0 PDF texts to read")), qPrintable(run.Out));
        // --text together with a field option is a wrong command line: exit status 2.
        run = Tool({QStringLiteral("search"), QStringLiteral("--text"), QStringLiteral("x"), QStringLiteral("--title"), QStringLiteral("y")});
        QCOMPARE(run.Code, 2);

        // On a terminal (script(1) gives the tool one) a rebuild shows its progress as a bar.
        QProcess terminal;
        // With -q script prints no banner, -e passes on the command's exit status, and -c names
        // the command; the typescript goes to /dev/null. The paths are quoted for the shell that
        // script starts.
        terminal.start(QStringLiteral("script"), {QStringLiteral("-qec"),
            QStringLiteral("'%1' --data-dir '%2' index --rebuild").arg(QStringLiteral(VARNEL_CLI_BINARY), Path(QStringLiteral("data"))),
            QStringLiteral("/dev/null")});
        QVERIFY(terminal.waitForFinished(60000));
        QCOMPARE(terminal.exitCode(), 0);
        const QString shown = QString::fromUtf8(terminal.readAllStandardOutput());
        // The bar is 30 characters wide when full.
        QVERIFY2(shown.contains(QStringLiteral("Indexing papers [##############################] 100%  5 of 5")), qPrintable(shown));
        QVERIFY2(shown.contains(QStringLiteral("Reading PDF texts [")), qPrintable(shown));
        QVERIFY2(shown.contains(QStringLiteral("5 papers indexed, 0 PDF texts to read")), qPrintable(shown));
    }

    // The library is replaced only when nobody else has it open: a restore or an emptying while another run of
    // the tool (here one reading its input) has it open is refused, and goes through once it has ended.
    void replacingWhileAnotherProgramHasTheLibraryOpen()
    {
        // One paper in the library, and a backup of that state to restore later.
        QCOMPARE(Tool({QStringLiteral("import"), Copy(QStringLiteral("jabref-pubmed-ris-export.ris"), QStringLiteral("in/a.ris"))}).Code, 0);
        QCOMPARE(Tool({QStringLiteral("backup"), Path(QStringLiteral("library.vbk"))}).Code, 0);
        // The holder reads standard input with the library open, and keeps it open until its input
        // is closed.
        QProcess holder;
        holder.start(QStringLiteral(VARNEL_CLI_BINARY),
            {QStringLiteral("--data-dir"), Path(QStringLiteral("data")), QStringLiteral("import"), QStringLiteral("-")});
        QVERIFY(holder.waitForStarted());
        // It holds the library once it waits for its input.
        {
            // A connection from this process that waits until the database reports exactly one
            // other attachment, the holder. The watcher lives only inside the block, so the count
            // of "1 other" in the refusals below refers to the holder alone.
            TRecordingPrompts prompts;
            TdmMain watcher(prompts, [] { return QString(); });
            watcher.SetDBFileName(Path(QStringLiteral("data/Database/varnel.gdb")));
            // The watcher needs its own connection to ask the database for other attachments.
            QVERIFY(watcher.Connect());
            QTRY_COMPARE_WITH_TIMEOUT(watcher.OtherAttachments(), 1, 20000);
        }
        // The refusals exit with status 1 and say how many others have the library open.
        const TRun refused = Tool({QStringLiteral("empty"), QStringLiteral("--yes")});
        QCOMPARE(refused.Code, 1);
        QVERIFY2(refused.Err.contains(QStringLiteral("open in 1 other")), qPrintable(refused.Err));
        QVERIFY(Tool({QStringLiteral("restore"), Path(QStringLiteral("library.vbk")), QStringLiteral("--yes")})
                .Err.contains(QStringLiteral("open in 1 other")));
        // The refused commands changed nothing.
        QCOMPARE(Tool({QStringLiteral("stats")}).Out, QStringLiteral("Journals: 3\nPapers: 1\n"));
        // Once the holder gets its record and end of input, it stores the record and ends with
        // status 0.
        holder.write("TY  - JOUR\r\nT1  - Written by the other program\r\nJO  - Wear\r\nER  - \r\n");
        holder.closeWriteChannel();
        QVERIFY(holder.waitForFinished(30000));
        QCOMPARE(holder.exitCode(), 0);
        // The holder's record is stored, so the counts grow.
        QCOMPARE(Tool({QStringLiteral("stats")}).Out, QStringLiteral("Journals: 4\nPapers: 2\n"));
        // With nobody else attached, the restore goes through and brings back the backup's counts.
        const TRun restored = Tool({QStringLiteral("restore"), Path(QStringLiteral("library.vbk")), QStringLiteral("--yes")});
        QVERIFY2(restored.Code == 0, qPrintable(restored.Err));
        QCOMPARE(Tool({QStringLiteral("stats")}).Out, QStringLiteral("Journals: 3\nPapers: 1\n"));
    }

    // Two imports of one file at once (two runs of the tool, or the tool beside the desktop program) take turns:
    // the second finds what the first added, so every journal and paper is in the library once.
    void simultaneousImports()
    {
        const QString file = Copy(QStringLiteral("asreview-lens-100rec-crlf-bom-noblank.ris"), QStringLiteral("in/lens.ris"));
        // The library is made first, so the three imports all open an existing library.
        QCOMPARE(Tool({QStringLiteral("init")}).Code, 0);
        std::vector<std::unique_ptr<QProcess>> imports;
        // All three are started before any is waited for, so their imports overlap.
        for (int i = 0; i < 3; ++i) {
            imports.push_back(std::make_unique<QProcess>());
            imports.back()->start(QStringLiteral(VARNEL_CLI_BINARY),
                {QStringLiteral("--data-dir"), Path(QStringLiteral("data")), QStringLiteral("import"), file});
        }
        for (const auto &import : imports) {
            QVERIFY(import->waitForFinished(60000));
            // The tool's stderr becomes the failure message.
            QVERIFY2(import->exitCode() == 0, import->readAllStandardError().constData());
        }
        // The reference is the same file imported once into a separate data folder. Equal counts
        // mean that no journal or paper was added twice.
        const TRun once = Tool({QStringLiteral("import"), file}, {}, Path(QStringLiteral("once")));
        QCOMPARE(once.Code, 0);
        QCOMPARE(Tool({QStringLiteral("stats")}).Out, Tool({QStringLiteral("stats")}, {}, Path(QStringLiteral("once"))).Out);
    }

    // A library file that cannot be opened (damaged, or the start that made it was stopped) says why, and may
    // still be replaced: "empty" keeps it as the copy and makes a new one. A new library is made under a name of
    // its own, so what a stopped start left never stands under the library's name.
    void damagedLibraries()
    {
        const QString database = Path(QStringLiteral("data/Database/varnel.gdb"));
        // 8192 bytes of 'x' stand in the place of the database file, which the database cannot
        // open.
        QVERIFY(WriteTestFile(database, QByteArray(8192, 'x')));
        TRun run = Tool({QStringLiteral("stats")});
        QCOMPARE(run.Code, 1);
        // The message names the database file, followed by a colon and the reason.
        QVERIFY2(run.Err.contains(QStringLiteral("Cannot open the library database \"") + database + QStringLiteral("\": ")),
            qPrintable(run.Err));
        QVERIFY2(run.Err.size() > 80, qPrintable(run.Err)); // the engine's reason follows
        run = Tool({QStringLiteral("empty"), QStringLiteral("--yes")});
        QVERIFY2(run.Code == 0, qPrintable(run.Err));
        // The unreadable file is kept byte for byte as the .bak copy, and a new empty library
        // takes its place.
        QCOMPARE(ReadTestFile(Path(QStringLiteral("data/Database/varnel.bak"))), QByteArray(8192, 'x'));
        QCOMPARE(Tool({QStringLiteral("stats")}).Out, QStringLiteral("Journals: 2\nPapers: 0\n"));

        const QString other = Path(QStringLiteral("other"));
        // A leftover of a start that was stopped, under the library's name with a ".creating-"
        // suffix.
        QVERIFY(WriteTestFile(other + QStringLiteral("/Database/varnel.gdb.creating-4194304"), "half made"));
        QCOMPARE(Tool({QStringLiteral("init")}, {}, other).Code, 0);
        // After init only the finished library file is in the folder.
        QCOMPARE(QDir(other + QStringLiteral("/Database")).entryList(QDir::Files), QStringList {QStringLiteral("varnel.gdb")});
    }

    // A disk that fills up: a restore fails with the reason and leaves the old library as it was (no "Restored"),
    // an import stops at once with the reason and stores nothing.
    void fullDisk()
    {
        // The starting library has one paper; the checks at the end prove it is unchanged.
        QCOMPARE(Tool({QStringLiteral("import"), Copy(QStringLiteral("jabref-pubmed-ris-export.ris"), QStringLiteral("in/a.ris"))}).Code, 0);
        QString records;
        // 3000 records, each with a 2000-character abstract: about 6,000,000 characters of
        // abstracts, far beyond the headroom allowed below.
        for (int i = 0; i < 3000; ++i)
            records += QStringLiteral("TY  - JOUR\r\nT1  - Paper %1\r\nJO  - Wear\r\nAB  - %2\r\nER  - \r\n").arg(i).arg(QString(2000, u'a'));
        const QString big = Path(QStringLiteral("in/big.ris"));
        QVERIFY(WriteTestFile(big, records.toUtf8()));
        // The archive is built in this process on a database of its own, without the file size
        // limit, so that making it cannot fail.
        TDatabaseFixture source;
        QVERIFY(source.Create());
        TRISImporter(*source.Dm).Parse(SplitLines(records), false);
        const QString archive = Path(QStringLiteral("big.vbk"));
        BackupLibrary(*source.Dm, archive, {}, false);
        // The size of the test's library before any limit is set.
        const qint64 size = QFileInfo(Path(QStringLiteral("data/Database/varnel.gdb"))).size();

        // 1 << 20 is 1,048,576 bytes of headroom over the current database. That is enough for
        // opening and small writes, but not for the big restore or import.
        FFileSizeLimit = size + (1 << 20);
        TRun run = Tool({QStringLiteral("restore"), archive, QStringLiteral("--yes")});
        QCOMPARE(run.Code, 1);
        QVERIFY2(!run.Out.contains(QStringLiteral("Restored")), qPrintable(run.Out));
        // Which text shows depends on where the failed write is reported.
        QVERIFY2(run.Err.contains(QStringLiteral("I/O error")) || run.Err.contains(QStringLiteral("File too large")),
            qPrintable(run.Err));
        run = Tool({QStringLiteral("import"), big});
        QCOMPARE(run.Code, 1);
        // Exactly one "error: " line: the import stops at the first failed write instead of
        // reporting each record.
        QCOMPARE(run.Err.count(QStringLiteral("error: ")), 1);
        // The limit is lifted so that the checks below run normally.
        FFileSizeLimit = 0;
        QCOMPARE(Tool({QStringLiteral("stats")}).Out, QStringLiteral("Journals: 3\nPapers: 1\n"));
        // The failed restore and import left no other file beside the library.
        QCOMPARE(QDir(Path(QStringLiteral("data/Database"))).entryList(QDir::Files), QStringList {QStringLiteral("varnel.gdb")});
    }

    // Failures: exit status 1, the reason on stderr, nothing half done.
    void failures_data()
    {
        // Each row gives the arguments, the exact expected standard output and a text that stderr
        // must contain.
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QString>("out");
        QTest::addColumn<QString>("message");
        QTest::newRow("restore without --yes") << QStringList {QStringLiteral("restore"), QStringLiteral("x.vbk")}
                                               << QString() << QStringLiteral("give --yes to go on");
        QTest::newRow("empty without --yes")
            << QStringList {QStringLiteral("empty")} << QString() << QStringLiteral("give --yes");
        // A file that cannot be read still prints the import counts, all zero.
        QTest::newRow("unreadable citation file")
            << QStringList {QStringLiteral("import"), QStringLiteral("/nonexistent/a.ris")}
            << QStringLiteral("Imported: 0\nAdded: 0\nUpdated: 0\nMerged: 0\nSkipped: 0\n") << QStringLiteral("error: ");
        QTest::newRow("no such paper") << QStringList {QStringLiteral("papers"), QStringLiteral("--id"),
            QStringLiteral("99")} << QString()
                                       << QStringLiteral("There is no paper with ID 99");
        QTest::newRow("no such style") << QStringList {QStringLiteral("format"), QStringLiteral("--style"),
            QStringLiteral("Nope"), QStringLiteral("--all")}
                                       << QString() << QStringLiteral("There is no style \"Nope\"");
        QTest::newRow("no such group") << QStringList {QStringLiteral("group-papers"), QStringLiteral("99"),
            QStringLiteral("1")} << QString()
                                       << QStringLiteral("There is no group with ID 99");
        // A fixture text file, which is not a backup archive.
        QTest::newRow("archive that is no backup") << QStringList {QStringLiteral("restore"),
            QStringLiteral(VARNEL_FIXTURES "/corpus/SOURCES.md"), QStringLiteral("--yes")}
                                                   << QString() << QStringLiteral("is not a backup archive");
    }

    void failures()
    {
        QFETCH(QStringList, arguments);
        QFETCH(QString, out);
        QFETCH(QString, message);
        // Runs through Tool, so a data folder is given and a library may be made; only the status,
        // the output and the message are checked.
        const TRun run = Tool(arguments);
        QCOMPARE(run.Code, 1);
        QCOMPARE(run.Out, out);
        QVERIFY2(run.Err.contains(message), qPrintable(run.Err));
    }

    void versionAndHelp()
    {
        // In-process, with no data folder, since nothing needs a library.
        const TRun version = Run({QStringLiteral("--version")});
        QCOMPARE(version.Code, 0);
        // The version macro is joined to the literal at compile time.
        QCOMPARE(version.Out, QStringLiteral("varnel-cli " VARNEL_VERSION "\n"));
        const TRun help = Run({QStringLiteral("--help")});
        QCOMPARE(help.Code, 0);
        QVERIFY(help.Out.contains(QStringLiteral("--version")));
    }

    void usageErrors_data()
    {
        // Each row gives the arguments and a text the usage error message must contain; every row
        // expects exit status 2.
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QString>("message");
        QTest::newRow("no command") << QStringList {} << QStringLiteral("Usage:");
        QTest::newRow("unknown command") << QStringList {QStringLiteral("frobnicate")}
                                         << QStringLiteral("Unknown command \"frobnicate\"");
        // The leading dashes are not part of the name quoted in the message.
        QTest::newRow("unknown option") << QStringList {QStringLiteral("--frob")}
                                        << QStringLiteral("Unknown option 'frob'");
        QTest::newRow("no selection") << QStringList {QStringLiteral(
            "papers")} << QStringLiteral("Usage: varnel-cli papers (--all | --journal ID | --group ID | --id ID...)");
        QTest::newRow("two selections") << QStringList {QStringLiteral("papers"), QStringLiteral("--all"),
            QStringLiteral("--journal"), QStringLiteral("1")}
                                        << QStringLiteral("Give exactly one of");
        QTest::newRow("ID that is no number") << QStringList {QStringLiteral("papers"), QStringLiteral("--id"),
            QStringLiteral("x")} << QStringLiteral("Paper ID \"x\" is not a number");
        QTest::newRow("search without fields") << QStringList {QStringLiteral("search"), QStringLiteral("--sql")}
                                               << QStringLiteral("Give at least one field");
        // 9 lies outside the values --added-index takes.
        QTest::newRow("added index out of range")
            << QStringList {QStringLiteral("search"), QStringLiteral("--added-index"), QStringLiteral("9")}
            << QStringLiteral("--added-index takes");
        // backup without its FILE argument.
        QTest::newRow("missing file") << QStringList {QStringLiteral("backup")}
                                      << QStringLiteral("Usage: varnel-cli backup FILE");
        QTest::newRow("extra argument") << QStringList {QStringLiteral("stats"), QStringLiteral("now")}
                                        << QStringLiteral("Unexpected argument \"now\"");
        QTest::newRow("unknown command option") << QStringList {QStringLiteral("journals"), QStringLiteral("--xml")}
                                                << QStringLiteral("Unknown option 'xml'");
        // An ID that is no number is caught even after a valid one.
        QTest::newRow("a later ID that is no number")
            << QStringList {QStringLiteral("format"), QStringLiteral("--id"), QStringLiteral("1"), QStringLiteral("2x")}
            << QStringLiteral("Paper ID \"2x\" is not a number");
        QTest::newRow("group of no number") << QStringList {QStringLiteral("papers"), QStringLiteral("--group"),
            QStringLiteral("g")} << QStringLiteral("Group ID \"g\" is not a number");
        QTest::newRow("group code of no number") << QStringList {QStringLiteral("group-add"), QStringLiteral("Reading"),
            QStringLiteral("--code"), QStringLiteral("c")} << QStringLiteral("Code \"c\" is not a number");
        QTest::newRow("group papers of no number") << QStringList {QStringLiteral("group-papers"), QStringLiteral("1"),
            QStringLiteral("p")} << QStringLiteral("Paper ID \"p\" is not a number");
        QTest::newRow("export of an ID of no number") << QStringList {QStringLiteral("export-ris"), QStringLiteral("out"),
            QStringLiteral("--id"), QStringLiteral("x")} << QStringLiteral("Paper ID \"x\" is not a number");
        // --copy and --move together are refused.
        QTest::newRow("attach copied and moved") << QStringList {QStringLiteral("attach"), QStringLiteral("1"),
            QStringLiteral("f.pdf"), QStringLiteral("--copy"), QStringLiteral("--move")} << QStringLiteral("not both");
        QTest::newRow("attach without a file") << QStringList {QStringLiteral("attach"), QStringLiteral("1")}
                                               << QStringLiteral("Usage: varnel-cli attach ID FILE");
        // --pdf is accepted only with --id, not with --all.
        QTest::newRow("export of all with files") << QStringList {QStringLiteral("export-ris"), QStringLiteral("out"),
            QStringLiteral("--all"), QStringLiteral("--pdf")} << QStringLiteral("--pdf goes with --id ID...");
    }

    // A wrong command line is told with the usage before anything is opened or made: no data folder, no library,
    // no export folder (the tool runs without --data-dir here, on a data home of the test's own).
    void usageErrors()
    {
        QFETCH(QStringList, arguments);
        QFETCH(QString, message);
        // XDG_DATA_HOME and the current folder both point into the test's folder. A default data
        // folder or a relative export folder made by mistake would therefore appear there, and the
        // final check would see it.
        const QByteArray home = qgetenv("XDG_DATA_HOME");
        qputenv("XDG_DATA_HOME", QFile::encodeName(Path(QStringLiteral("home"))));
        const QString current = QDir::currentPath();
        QDir::setCurrent(FDir->path());
        // In-process and without --data-dir, so the tool would fall back to its default data
        // folder.
        const TRun run = Run(arguments);
        // The folder and the environment are restored before any check, since a failing QCOMPARE
        // returns from the slot and would otherwise leave them changed.
        QDir::setCurrent(current);
        qputenv("XDG_DATA_HOME", home);
        QCOMPARE(run.Code, 2);
        QVERIFY2(run.Err.contains(message), qPrintable(run.Err));
        // The test's folder must still be empty: nothing was made before the usage error.
        QCOMPARE(QDir(FDir->path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList());
    }

    // The installed binary prints the same version line as the in-process run.
    void realBinary()
    {
        QProcess process;
        process.start(QStringLiteral(VARNEL_CLI_BINARY), {QStringLiteral("--version")});
        QVERIFY(process.waitForFinished(10000));
        QCOMPARE(process.exitCode(), 0);
        QCOMPARE(process.readAllStandardOutput(), QByteArray("varnel-cli " VARNEL_VERSION "\n"));
    }

    void terminalPrompts()
    {
        QString errText;
        // The answers are read in order: "y" means yes; an empty line means no; "c" means cancel;
        // "new title" replaces the text; then end of input keeps the old text.
        QString input = QStringLiteral("y\n\nc\nnew title\n");
        QTextStream err(&errText);
        QTextStream in(&input);
        // Core operations see the prompts through the interface, with its default arguments.
        TTerminalPrompts askingPrompts(err, in, TTerminalPrompts::TAnswerPolicy::apAsk, true);
        TUserPrompts &asking = askingPrompts;
        QVERIFY(asking.Ask(QStringLiteral("Delete?")));
        QVERIFY(!asking.Ask(QStringLiteral("Delete?")));
        QCOMPARE(asking.AskYesNoCancel(QStringLiteral("Ignore download errors ?")), TPromptAnswer::paCancel);
        QCOMPARE(asking.InputText(QStringLiteral("Varnel"), QStringLiteral("Title"), QStringLiteral("old")),
            QStringLiteral("new title"));
        QCOMPARE(asking.InputText(QStringLiteral("Varnel"), QStringLiteral("Title"), QStringLiteral("old")),
            QStringLiteral("old"));

        // The apYes policy answers yes without reading input.
        TTerminalPrompts yesPrompts(err, in, TTerminalPrompts::TAnswerPolicy::apYes, false);
        TUserPrompts &yes = yesPrompts;
        QVERIFY(yes.Ask(QStringLiteral("Overwrite?")));
        // With apAsk and false, Ask answers no without reading, and stderr says so together with
        // how to answer yes.
        TTerminalPrompts batchPrompts(err, in, TTerminalPrompts::TAnswerPolicy::apAsk, false);
        TUserPrompts &batch = batchPrompts;
        QVERIFY(!batch.Ask(QStringLiteral("Overwrite?")));
        // The message is written to stderr with an "error: " prefix, and its CR LF becomes LF.
        batch.ShowMessage(
            QStringLiteral("Error: Couldn'nt copy file of \"x\"\r\nno such file"), TMessageKind::mkError, QString());
        err.flush();
        QVERIFY(errText.contains(QStringLiteral("error: Error: Couldn'nt copy file of \"x\"\nno such file\n")));
        QVERIFY(errText.contains(QStringLiteral("Overwrite? no (give --yes to answer yes)")));
        // A file dialog prompt gives an empty name in the terminal.
        QVERIFY(batch.OpenFileName(QString(), QString(), QString()).isEmpty());
    }
};

// QTEST_MAIN supplies main, which runs all slots of TestCli. The moc include is needed because the
// Q_OBJECT class is declared in this .cpp file.
QTEST_MAIN(TestCli)
#include "tst_cli.moc"
