/*
 * Tests the functions that place paper files in the library: file-name sanitizing, the
 * digest-based file name, the journal and volume folders, relative-path checks, and moving,
 * copying and exporting files. Each slot builds a TPaperRecord with MakePaper, calls one function,
 * and compares either the returned text or the files left in a QTemporaryDir. PaperFullPath and
 * MoveIntoLibrary write Folder, FileName or Ext onto the record, while PaperPath leaves it
 * unchanged and StoredPaperPath only reads those fields. That is why tests that read a file back
 * call StoredPaperPath only after one of the writing calls has run.
 */
#include "TestFiles.h"
#include "RecordingPrompts.h"
#include "records/LibraryRecords.h"
#include "shell/FileUtils.h"
#include "shell/PaperFiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Gives every paper a fresh journal record so functions that dereference Journal find one; all
// other fields keep their defaults.
TPaperRecord MakePaper(QChar type, const QString &journal, const QString &volume, const QString &title)
{
    TPaperRecord paper;
    paper.PType = type;
    // A copy of the record made later shares this journal through the shared_ptr.
    paper.Journal = std::make_shared<TJournalRecord>();
    paper.Journal->Title = journal;
    paper.Volume = volume;
    paper.Title = title;
    return paper;
}

} // namespace

class TestPaperFiles : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void sanitizeFileName()
    {
        // Each of '/', ':' and '?' becomes one space, so the length is kept: "a/b:c?" and "a b c "
        // both have six characters.
        QCOMPARE(SanitizeFileName(QStringLiteral("a/b:c?")), QStringLiteral("a b c "));
        // The nine input characters are a quote, '*', '<', '>', '|', a backslash, a tab, \x01 and
        // 'x'. The first eight each become a space, which leaves eight spaces and then 'x'.
        QCOMPARE(SanitizeFileName(QStringLiteral("\"*<>|\\\t\x01x")), QStringLiteral("        x"));
        // Non-ASCII letters, dots, apostrophes, parentheses and spaces pass through unchanged.
        QCOMPARE(SanitizeFileName(QStringLiteral("Äb. c's (1)")), QStringLiteral("Äb. c's (1)"));
    }

    void md5Hex()
    {
        // Two empty parts still give a full 32-character upper-case hex digest, never an empty
        // name.
        QCOMPARE(MD5Hex(QString(), QString()), QStringLiteral("D41D8CD98F00B204E9800998ECF8427E"));
        QCOMPARE(MD5Hex(QStringLiteral("a"), QStringLiteral("bc")), QStringLiteral("900150983CD24FB0D6963F7D28E17F72"));
        // Titles beyond ASCII are digested as UTF-8: two Cyrillic titles of one shape get names of their own.
        QCOMPARE(MD5Hex(QStringLiteral("Журнал"), QStringLiteral("é")), QStringLiteral("7FA749EFF58F9D244C08A06AEDEC5512"));
        QVERIFY(MD5Hex(QStringLiteral("Физика"), QStringLiteral("Синтез")) != MD5Hex(QStringLiteral("Физика"), QStringLiteral("Анализ")));
    }

    // The stored place is where a paper's file is read: it stays a paper's own after its journal's title was
    // written another way; a paper never stored is looked for at its default place.
    void paperPath()
    {
        // With no stored Folder or FileName, the path is library/journal/volume/ plus the digest
        // of journal and title, with ".pdf" as the default extension.
        TPaperRecord paper = MakePaper(u'J', QStringLiteral("PLOS ONE"), QStringLiteral("7"), QStringLiteral("A study"));
        QCOMPARE(PaperPath(QStringLiteral("/lib"), paper),
            QStringLiteral("/lib/PLOS ONE/7/") + MD5Hex(QStringLiteral("PLOS ONE"), QStringLiteral("A study")) + QStringLiteral(".pdf"));
        QVERIFY(paper.FileName.isEmpty()); // nothing of the paper changes
        // Stored Folder and FileName take precedence over the journal title, even when the case
        // differs ("PloS one" against "PLOS ONE").
        paper.Folder = QStringLiteral("PloS one/7/");
        paper.FileName = QStringLiteral("0123-2");
        QCOMPARE(PaperPath(QStringLiteral("/lib"), paper), QStringLiteral("/lib/PloS one/7/0123-2.pdf"));
        paper.Ext = QStringLiteral(".djvu");
        // A trailing slash on the library is not doubled, and a stored Ext replaces the default
        // ".pdf".
        QCOMPARE(PaperPath(QStringLiteral("/lib/"), paper), QStringLiteral("/lib/PloS one/7/0123-2.djvu"));
    }

    // Anything that could reach outside the library is refused: a parent step, a leading slash, a
    // backslash, an empty part, a control character or an empty string.
    void safeRelativePath_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<bool>("safe");
        QTest::newRow("a paper's place") << QStringLiteral("Wear/12/ABC.pdf") << true;
        QTest::newRow("a name alone") << QStringLiteral("ABC-2") << true;
        QTest::newRow("parent") << QStringLiteral("../ABC.pdf") << false;
        QTest::newRow("parent inside") << QStringLiteral("Wear/../../ABC.pdf") << false;
        QTest::newRow("absolute") << QStringLiteral("/etc/passwd") << false;
        // The whole path is refused because of the backslash, so a ".." hidden behind one is
        // caught as well.
        QTest::newRow("backslashes") << QStringLiteral("..\\ABC.pdf") << false;
        QTest::newRow("empty part") << QStringLiteral("Wear//ABC.pdf") << false;
        QTest::newRow("control character") << QStringLiteral("Wear/A\nB.pdf") << false;
        QTest::newRow("empty") << QString() << false;
    }

    void safeRelativePath()
    {
        QFETCH(QString, path);
        QFETCH(bool, safe);
        QCOMPARE(IsSafeRelativePath(path), safe);
    }

    void paperFolder_data()
    {
        QTest::addColumn<QChar>("type");
        QTest::addColumn<QString>("journal");
        QTest::addColumn<QString>("volume");
        QTest::addColumn<QString>("folder");
        // The folder is the sanitized journal title plus, for type 'J', the sanitized volume, with
        // each level ending in '/'.
        QTest::newRow("article with volume") << QChar(u'J') << QStringLiteral("Thin Solid Films") << QStringLiteral("520") << QStringLiteral("Thin Solid Films/520/");
        QTest::newRow("article without volume") << QChar(u'J') << QStringLiteral("Carbon") << QString() << QStringLiteral("Carbon/");
        // Type 'B' gets no volume level even when a volume is set.
        QTest::newRow("book ignores volume") << QChar(u'B') << QStringLiteral("Springer") << QStringLiteral("3") << QStringLiteral("Springer/");
        // In "A/B: C" the slash and the colon each become a space, which gives "A B  C" with two
        // spaces. "1/2" becomes the single level "1 2", not two levels.
        QTest::newRow("invalid characters") << QChar(u'J') << QStringLiteral("A/B: C") << QStringLiteral("1/2") << QStringLiteral("A B  C/1 2/");
        // Names of dots alone would leave the library folder.
        QTest::newRow("dot-dot journal") << QChar(u'J') << QStringLiteral("..") << QStringLiteral("..") << QStringLiteral("__/__/");
        // A name of dots alone becomes underscores, while a title that merely contains dots keeps
        // them.
        QTest::newRow("dot volume") << QChar(u'J') << QStringLiteral("J. Phys.") << QStringLiteral(".") << QStringLiteral("J. Phys./_/");
    }

    void paperFolder()
    {
        QFETCH(QChar, type);
        QFETCH(QString, journal);
        QFETCH(QString, volume);
        QFETCH(QString, folder);
        QCOMPARE(PaperFolder(MakePaper(type, journal, volume, QStringLiteral("T"))), folder);
    }

    // A journal title longer than a file name may be (130 Cyrillic letters are 260 bytes) still gives a folder
    // that can be made, and two such titles differing at their end give two folders.
    void longJournalTitles()
    {
        // Each title is 129 two-byte Cyrillic letters plus one ASCII letter, so 259 bytes. The two
        // titles differ only in their last character.
        const QString first = QString(129, QChar(0x0416)) + u'A', second = QString(129, QChar(0x0416)) + u'B';
        const QString a = JournalFolderName(first), b = JournalFolderName(second);
        QVERIFY(a != b);
        // On failure, the message reports the actual byte count.
        QVERIFY2(a.toUtf8().size() <= 255, qPrintable(QString::number(a.toUtf8().size())));
        QTemporaryDir dir;
        TPaperRecord paper = MakePaper(u'J', first, QStringLiteral("7"), QStringLiteral("Title"));
        const QString file = dir.filePath(QStringLiteral("in.pdf"));
        QVERIFY(WriteTestFile(file, "%PDF"));
        // Moving the file (false) fills paper.Folder, which must then hold the shortened journal
        // name followed by the volume.
        QVERIFY(MoveIntoLibrary(dir.filePath(QStringLiteral("Library")), paper, file, false));
        QCOMPARE(paper.Folder, a + QStringLiteral("/7/"));
        // StoredPaperPath reads the fields MoveIntoLibrary wrote, so the file is found under the
        // shortened folder.
        QCOMPARE(ReadTestFile(StoredPaperPath(dir.filePath(QStringLiteral("Library")), paper)), QByteArray("%PDF"));
        QCOMPARE(JournalFolderName(QStringLiteral("Wear")), QStringLiteral("Wear")); // a short title stays as it is
    }

    // A file taken into the library replaces the paper's older one; copied, the user's file stays, moved, it
    // goes; a file that is not there changes nothing.
    void intoTheLibrary_data()
    {
        // The same test body runs twice: true copies the user's file and false moves it.
        QTest::addColumn<bool>("keepOriginal");
        QTest::newRow("copied") << true;
        QTest::newRow("moved") << false;
    }

    void intoTheLibrary()
    {
        QFETCH(bool, keepOriginal);
        QTemporaryDir dir;
        const QString library = dir.filePath(QStringLiteral("Library"));
        TPaperRecord paper = MakePaper(u'J', QStringLiteral("Wear"), QStringLiteral("3"), QStringLiteral("Title"));
        const QString older = dir.filePath(QStringLiteral("older.djvu")), file = dir.filePath(QStringLiteral("new.pdf"));
        QVERIFY(WriteTestFile(older, "older"));
        // An older .djvu is stored first, so the later call has an existing library file to
        // replace.
        QVERIFY(MoveIntoLibrary(library, paper, older, false));
        // The path is captured before the failing call so the test can check that the failure left
        // this file alone.
        const QString olderPlace = StoredPaperPath(library, paper);
        QVERIFY(!MoveIntoLibrary(library, paper, dir.filePath(QStringLiteral("missing.pdf")), keepOriginal));
        QCOMPARE(ReadTestFile(olderPlace), QByteArray("older"));
        QVERIFY(WriteTestFile(file, "%PDF-1.4 new"));
        // On success, Local is set and Ext is taken from the new file, here ".pdf" replacing
        // ".djvu".
        QVERIFY(MoveIntoLibrary(library, paper, file, keepOriginal));
        QVERIFY(paper.Local);
        QCOMPARE(paper.Ext, QStringLiteral(".pdf"));
        QCOMPARE(ReadTestFile(StoredPaperPath(library, paper)), QByteArray("%PDF-1.4 new"));
        // The source still exists afterwards exactly when it was copied.
        QCOMPARE(QFileInfo::exists(file), keepOriginal);
        if (keepOriginal)
            QCOMPARE(ReadTestFile(file), QByteArray("%PDF-1.4 new"));
    }

    void paperFullPathAssignsThePlace()
    {
        TPaperRecord paper = MakePaper(u'J', QStringLiteral("Thin Solid Films"), QStringLiteral("520"), QStringLiteral("Carbon films"));
        // These stored values are deliberately stale, to show that PaperFullPath overwrites them
        // instead of reading them.
        paper.Folder = QStringLiteral("old/");
        paper.FileName = QStringLiteral("old");
        const QString path = PaperFullPath(QStringLiteral("/lib"), paper);
        // An empty Ext is set to ".pdf".
        QCOMPARE(paper.Ext, QStringLiteral(".pdf"));
        QCOMPARE(paper.Folder, QStringLiteral("Thin Solid Films/520/"));
        QCOMPARE(paper.FileName, MD5Hex(QStringLiteral("Thin Solid Films"), QStringLiteral("Carbon films")));
        QCOMPARE(path, QStringLiteral("/lib/Thin Solid Films/520/") + paper.FileName + QStringLiteral(".pdf"));
        // StoredPaperPath now agrees, even when the library is given with a trailing slash.
        QCOMPARE(StoredPaperPath(QStringLiteral("/lib/"), paper), path);

        // An Ext that is already set is kept rather than reset to ".pdf".
        paper.Ext = QStringLiteral(".djvu");
        QVERIFY(PaperFullPath(QStringLiteral("/lib/"), paper).endsWith(QStringLiteral(".djvu")));
    }

    void storedPaperPathAcceptsBackslashes()
    {
        TPaperRecord paper;
        // Backslashes in a stored folder come out as forward slashes in the path.
        paper.Folder = QStringLiteral("Carbon\\12\\");
        paper.FileName = QStringLiteral("ABC");
        paper.Ext = QStringLiteral(".pdf");
        QCOMPARE(StoredPaperPath(QStringLiteral("/lib"), paper), QStringLiteral("/lib/Carbon/12/ABC.pdf"));
        // An empty folder puts the file directly in the library.
        paper.Folder.clear();
        QCOMPARE(StoredPaperPath(QStringLiteral("/lib/"), paper), QStringLiteral("/lib/ABC.pdf"));
    }

    void makeExportFileName()
    {
        TPaperRecord article = MakePaper(u'J', QStringLiteral("Journal of Applied Physics"), QStringLiteral("12"), QStringLiteral("T"));
        article.Journal->Abbrv = QStringLiteral("J. Appl. Phys.");
        article.Year = 1999;
        article.AuthorList = {{0, QStringLiteral("J."), QStringLiteral("Smith")}, {0, QStringLiteral("A."), QStringLiteral("Jones")}};
        // Only the first author's last name is used. The journal part is the abbreviation,
        // followed by "(volume-year)".
        QCOMPARE(MakeExportFileName(article), QStringLiteral("Smith, J. Appl. Phys. (12-1999)"));

        TPaperRecord book = MakePaper(u'B', QStringLiteral("Springer"), QString(), QStringLiteral("Films: growth 50%1"));
        book.Year = 2010;
        // The book has no authors, so the name starts with ", ". The colon becomes a space,
        // leaving two spaces, and "%1" stays as literal text.
        QCOMPARE(MakeExportFileName(book), QStringLiteral(", Films  growth 50%1 (2010)"));

        // No abbreviation known: the journal's title.
        article.Journal->Abbrv = QStringLiteral("NOT SPECIFIED");
        QCOMPARE(MakeExportFileName(article), QStringLiteral("Smith, Journal of Applied Physics (12-1999)"));

        // A title of 200 Cyrillic letters is 400 bytes: the name is cut to fit 255 bytes with its extension and
        // keeps the digest of the whole, so two such titles differing at their end stay two names.
        TPaperRecord first = MakePaper(u'B', QStringLiteral("Наука"), QString(), QString(199, QChar(0x0416)) + u'A');
        // The copy shares the journal record, so only Title differs between the two papers.
        TPaperRecord second = first;
        second.Title = QString(199, QChar(0x0416)) + u'B';
        const QString a = MakeExportFileName(first), b = MakeExportFileName(second);
        QVERIFY(a != b);
        // The check uses ".djvu", the longer extension, so the name also leaves room for it.
        QVERIFY2((a + QStringLiteral(".djvu")).toUtf8().size() <= 255, qPrintable(a));
        // Shortening cuts the end of the title, so the name still begins with the book's empty
        // author part and the title's first letters.
        QVERIFY(a.startsWith(QStringLiteral(", ЖЖЖ")));
        QTemporaryDir dir;
        // Creating the file proves the shortened name is usable on disk.
        QVERIFY(WriteTestFile(dir.filePath(a + QStringLiteral(".ris")), "TY  - BOOK\r\n"));
    }

    void copyPaperFileTo()
    {
        QTemporaryDir dir;
        const QString library = dir.filePath(QStringLiteral("Library"));
        const QString target = dir.filePath(QStringLiteral("export"));
        QVERIFY(QDir().mkpath(target));
        TPaperRecord paper = MakePaper(u'J', QStringLiteral("Carbon"), QStringLiteral("7"), QStringLiteral("Nanotubes"));
        paper.Journal->Abbrv = QStringLiteral("Carbon");
        paper.Year = 2001;
        paper.AuthorList = {{0, QStringLiteral("S."), QStringLiteral("Iijima")}};
        // PaperFullPath also assigns paper.Folder, which ForceFolder uses further down; the source
        // path has to be computed first.
        const QString source = PaperFullPath(library, paper);
        // The copy is named by the export name plus the paper's extension.
        const QString copy = target + QStringLiteral("/Iijima, Carbon (7-2001).pdf");

        // TRecordingPrompts records each message instead of showing it, so the test can count the
        // messages and check their kind.
        TRecordingPrompts prompts;
        // A missing source is reported and an earlier copy stays as it was.
        QVERIFY(WriteTestFile(copy, "older copy"));
        QVERIFY(!CopyPaperFileTo(paper, library, target, prompts));
        QCOMPARE(prompts.Messages().size(), 1);
        QVERIFY2(prompts.Messages().front().startsWith(QStringLiteral("Error: Couldn'nt copy file of \"Nanotubes\"\r\n")),
                 qPrintable(prompts.Messages().front()));
        QCOMPARE(prompts.Shown.front().MessageKind, TMessageKind::mkError);
        QCOMPARE(ReadTestFile(copy), QByteArray("older copy"));

        // Present: the copy replaces the older one.
        QVERIFY(ForceFolder(library, paper.Folder));
        QVERIFY(WriteTestFile(source, "%PDF-1.4 content"));
        QVERIFY(CopyPaperFileTo(paper, library, target, prompts));
        QCOMPARE(ReadTestFile(copy), QByteArray("%PDF-1.4 content"));
        // A successful copy adds no message, so the count stays at one.
        QCOMPARE(prompts.Messages().size(), 1);

        // A target folder that cannot exist is reported, not thrown.
        QVERIFY(!CopyPaperFileTo(paper, library, source + QStringLiteral("/sub"), prompts));
        QCOMPARE(prompts.Messages().size(), 2);
    }

    void forceFolder()
    {
        QTemporaryDir dir;
        // All missing levels are created, and success is returned.
        QVERIFY(ForceFolder(dir.path(), QStringLiteral("a/b/c")));
        QVERIFY(QFileInfo(dir.filePath(QStringLiteral("a/b/c"))).isDir());
        QVERIFY(ForceFolder(dir.path(), QStringLiteral("d\\e"))); // stored folders may use backslashes
        QVERIFY(QFileInfo(dir.filePath(QStringLiteral("d/e"))).isDir());
        const QString absolute = dir.filePath(QStringLiteral("abs/x"));
        // An absolute folder ignores the base, which is not created either.
        QVERIFY(ForceFolder(dir.filePath(QStringLiteral("ignored")), absolute));
        QVERIFY(QFileInfo(absolute).isDir());
        QVERIFY(!QFileInfo::exists(dir.filePath(QStringLiteral("ignored"))));
        // An empty base works when the folder is absolute.
        QVERIFY(ForceFolder(QString(), dir.filePath(QStringLiteral("alone"))));
        // A folder of "/" creates the base itself, not the filesystem root.
        QVERIFY(ForceFolder(dir.filePath(QStringLiteral("base")), QStringLiteral("/")));
        QVERIFY(QFileInfo(dir.filePath(QStringLiteral("base"))).isDir());
        QVERIFY(WriteTestFile(dir.filePath(QStringLiteral("file")), "x"));
        // A regular file standing where a level must go makes the call fail.
        QVERIFY(!ForceFolder(dir.path(), QStringLiteral("file/sub")));
        QVERIFY(!ForceFolder(QString(), QString()));
    }

    void moveFolder()
    {
        QTemporaryDir dir;
        QVERIFY(ForceFolder(dir.path(), QStringLiteral("old/inner")));
        QVERIFY(WriteTestFile(dir.filePath(QStringLiteral("old/inner/f.pdf")), "pdf"));
        // The whole tree, with nested files, moves to the new name and the old folder disappears.
        QVERIFY(MoveFolder(dir.filePath(QStringLiteral("old")), dir.filePath(QStringLiteral("new"))));
        QCOMPARE(ReadTestFile(dir.filePath(QStringLiteral("new/inner/f.pdf"))), QByteArray("pdf"));
        QVERIFY(!QFileInfo::exists(dir.filePath(QStringLiteral("old"))));
        // A missing source returns false.
        QVERIFY(!MoveFolder(dir.filePath(QStringLiteral("missing")), dir.filePath(QStringLiteral("other"))));
    }
};

QTEST_GUILESS_MAIN(TestPaperFiles)
#include "tst_paperfiles.moc"
