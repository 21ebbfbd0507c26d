/*
 * Exercises TIniFile on real files in a temporary folder. Covers reads of missing keys, writes
 * that change only the touched line, lookups that ignore case, duplicate keys and deletion. Also
 * covers failures when the path is a folder or lies under a plain file. Expected files are
 * compared byte for byte through ReadTestFile, so line endings, a byte-order mark and bytes that
 * are not UTF-8 must survive a rewrite. Write failures throw EVarnelError unless a handler set
 * with the static SetWriteFailureHandler takes the reason instead.
 */
#include "TestFiles.h"
#include "shell/IniFile.h"
#include "shell/VarnelError.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

class TestIniFile : public QObject
{
    Q_OBJECT

private:
    // One folder serves the whole test object; init deletes varnel.ini before each slot so every
    // test starts without the file.
    QTemporaryDir FDir;
    QString FileName() const { return FDir.filePath(QStringLiteral("varnel.ini")); }

private Q_SLOTS:
    void init()
    {
        QFile::remove(FileName());
    }

    // A file that cannot be written (here a folder stands under its name, which even root cannot write over):
    // an error by default; with the program's handler, the reason goes to it and the write returns.
    void writeFailures()
    {
        QTemporaryDir dir;
        const QString name = dir.filePath(QStringLiteral("varnel.ini"));
        QVERIFY(QDir().mkpath(name));
        TIniFile ini(name);
        // Without a handler, a failed write throws.
        QVERIFY_THROWS_EXCEPTION(EVarnelError, ini.WriteString(QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("c")));
        QStringList reasons;
        // The handler is set on the class rather than on this object, so it is reset below before
        // other tests run.
        TIniFile::SetWriteFailureHandler([&reasons](const QString &reason) { reasons << reason; });
        ini.WriteString(QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("c"));
        ini.DeleteKey(QStringLiteral("A"), QStringLiteral("B"));
        TIniFile::SetWriteFailureHandler({});
        // One reason is reported for the write and one for the delete. The folder under the file's
        // name is first met as a file that cannot be read.
        QCOMPARE(reasons.size(), 2);
        QVERIFY2(reasons[0].startsWith(QStringLiteral("Cannot read the settings file ") + name), qPrintable(reasons[0]));
        // Reads still give the default, since the folder holds no settings.
        QCOMPARE(ini.ReadString(QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("default")), QStringLiteral("default"));
    }

    void missingFileReadsNothingAndIsCreatedByTheFirstWrite()
    {
        TIniFile ini(FileName());
        QVERIFY(!ini.Read(QStringLiteral("Path"), QStringLiteral("LibraryPath")));
        QCOMPARE(ini.ReadString(QStringLiteral("Path"), QStringLiteral("LibraryPath"), QStringLiteral("dflt")), QStringLiteral("dflt"));
        // Reading alone never creates the file.
        QVERIFY(!QFile::exists(FileName()));
        ini.WriteString(QStringLiteral("Path"), QStringLiteral("LibraryPath"), QStringLiteral("/home/u/Library"));
        // A file created from nothing uses LF line ends.
        QCOMPARE(ReadTestFile(FileName()), QByteArray("[Path]\nLibraryPath=/home/u/Library\n"));
    }

    void valuesRoundTripByteForByte_data()
    {
        QTest::addColumn<QString>("value");
        QTest::newRow("quoted words inside") << QStringLiteral("-restrict -zoom \"fit width\"");
        QTest::newRow("empty") << QString();
        QTest::newRow("outer quotes") << QStringLiteral("\"C:\\Program Files\\viewer\"");
        QTest::newRow("lone quote") << QStringLiteral("\"");
        QTest::newRow("outer blanks") << QStringLiteral("  padded  ");
        QTest::newRow("equals and semicolons") << QStringLiteral("a=b;c=d");
        QTest::newRow("brackets") << QStringLiteral("[Section]");
        QTest::newRow("non-ASCII") << QStringLiteral("Äbc Straße 日本 \U0001F600");
        QTest::newRow("comment characters") << QStringLiteral("; not a comment # either");
        QTest::newRow("backslashes and percent") << QStringLiteral("%PATH%\\\\data.gdb");
    }

    void valuesRoundTripByteForByte()
    {
        QFETCH(QString, value);
        TIniFile ini(FileName());
        ini.WriteString(QStringLiteral("Viewer"), QStringLiteral("Params"), value);
        QCOMPARE(ini.Read(QStringLiteral("Viewer"), QStringLiteral("Params")).value_or(QStringLiteral("<none>")), value);
        // A second write of the same key replaces, never appends.
        ini.WriteString(QStringLiteral("Viewer"), QStringLiteral("Params"), value);
        QCOMPARE(ReadTestFile(FileName()).count("Params="), 1);
    }

    void rewritingOneKeyKeepsEverythingElse()
    {
        // Contains a byte-order mark, CRLF line ends, a comment, an indented lowercase key with
        // blanks around =, a line with no =, a blank line, a 0xE9 byte that is not valid UTF-8,
        // and a last line with no line end.
        const QByteArray before = "\xEF\xBB\xBF; settings of Varnel\r\n"
                                  "[Window]\r\n"
                                  "FormTop=5\r\n"
                                  "  formleft = 7\r\n"
                                  "garbage line without equals\r\n"
                                  "\r\n"
                                  "[Other]\r\n"
                                  "Latin1=caf\xE9\r\n"
                                  "# trailing comment";
        QVERIFY(WriteTestFile(FileName(), before));
        TIniFile ini(FileName());
        // Section and key names match regardless of case, and blanks around the key and value are
        // trimmed, so "  formleft = 7" reads as 7.
        QCOMPARE(ini.ReadString(QStringLiteral("window"), QStringLiteral("FORMLEFT"), {}), QStringLiteral("7"));

        ini.WriteString(QStringLiteral("Window"), QStringLiteral("FormLeft"), QStringLiteral("42"));
        QByteArray expected = before;
        // Only the text after = is replaced, so the key's spelling, indent and the blank before =
        // stay. Every other byte of the file is unchanged.
        expected.replace("  formleft = 7", "  formleft =42");
        QCOMPARE(ReadTestFile(FileName()), expected);

        // A new key goes to the end of its section, before the blank line; a new section to the end of the file.
        ini.WriteString(QStringLiteral("Window"), QStringLiteral("State"), QStringLiteral("2"));
        ini.WriteString(QStringLiteral("Proxy"), QStringLiteral("Port"), QStringLiteral("8080"));
        expected.replace("garbage line without equals\r\n", "garbage line without equals\r\nState=2\r\n");
        // The file ended without a line end, so the appended part first closes the last line and
        // adds a blank line before the new section, all in the file's CRLF style.
        expected += "\r\n\r\n[Proxy]\r\nPort=8080\r\n";
        QCOMPARE(ReadTestFile(FileName()), expected);
    }

    void firstOfDuplicatesWins()
    {
        QVERIFY(WriteTestFile(FileName(), "[A]\nk=1\nk=2\n[A]\nk=3\n"));
        TIniFile ini(FileName());
        // Of the two k lines in the first [A] and the k in a later [A], only the very first
        // counts.
        QCOMPARE(ini.ReadString(QStringLiteral("A"), QStringLiteral("k"), {}), QStringLiteral("1"));
        ini.WriteString(QStringLiteral("A"), QStringLiteral("k"), QStringLiteral("9"));
        // The write changes that same first line and leaves the later duplicates as they were.
        QCOMPARE(ReadTestFile(FileName()), QByteArray("[A]\nk=9\nk=2\n[A]\nk=3\n"));
    }

    void deleteKey()
    {
        QVERIFY(WriteTestFile(FileName(), "[A]\nk=1\nj=2\n"));
        TIniFile ini(FileName());
        // Key names match regardless of case. Deleting from an absent section changes nothing and
        // throws nothing.
        ini.DeleteKey(QStringLiteral("A"), QStringLiteral("K"));
        ini.DeleteKey(QStringLiteral("B"), QStringLiteral("k"));
        QCOMPARE(ReadTestFile(FileName()), QByteArray("[A]\nj=2\n"));
    }

    void lineBreakInValueIsRefusedAndFileUntouched()
    {
        QVERIFY(WriteTestFile(FileName(), "[A]\nk=1\n"));
        TIniFile ini(FileName());
        // A line break would split the value into two lines, so the write is refused and the file
        // keeps its content.
        QVERIFY_THROWS_EXCEPTION(EVarnelError, ini.WriteString(QStringLiteral("A"), QStringLiteral("k"), QStringLiteral("x\ny")));
        QCOMPARE(ReadTestFile(FileName()), QByteArray("[A]\nk=1\n"));
    }

    void unwritablePlaceFailsClearly()
    {
        // The settings file's folder is a plain file, so nothing can be written there (not even by root).
        QVERIFY(WriteTestFile(FDir.filePath(QStringLiteral("blocker")), "x"));
        TIniFile ini(FDir.filePath(QStringLiteral("blocker/varnel.ini")));
        // A read through the blocked path finds nothing instead of throwing.
        QVERIFY(!ini.Read(QStringLiteral("A"), QStringLiteral("k")));
        try {
            ini.WriteString(QStringLiteral("A"), QStringLiteral("k"), QStringLiteral("2"));
            QFAIL("the write must fail");
        } catch (const EVarnelError &error) {
            QVERIFY2(error.Message().startsWith(QStringLiteral("Cannot write the settings file ")), qPrintable(error.Message()));
        }
        // The plain file in the way keeps its content.
        QCOMPARE(ReadTestFile(FDir.filePath(QStringLiteral("blocker"))), QByteArray("x"));
    }

    void unreadableFileReadsAsMissingButIsNeverReplaced()
    {
        // A folder standing where the file should be cannot be read: reads give defaults, writes refuse.
        const QString name = FDir.filePath(QStringLiteral("folder.ini"));
        QVERIFY(QDir().mkpath(name + QStringLiteral("/inside")));
        TIniFile ini(name);
        QVERIFY(!ini.Read(QStringLiteral("A"), QStringLiteral("k")));
        QVERIFY_THROWS_EXCEPTION(EVarnelError, ini.WriteString(QStringLiteral("A"), QStringLiteral("j"), QStringLiteral("2")));
        // The folder and what it contains stay in place.
        QVERIFY(QFileInfo(name + QStringLiteral("/inside")).isDir());
    }
};

// No widgets are involved, so the test runs without a GUI application.
QTEST_GUILESS_MAIN(TestIniFile)
#include "tst_inifile.moc"
