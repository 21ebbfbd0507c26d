/*
 * Checks the library's backup, restore, list export and import, RIS export, emptying and
 * local-file sync by running each against a temporary database and comparing what is read back. Qt
 * Test calls init before every test slot, so each slot starts from a newly created
 * TDatabaseFixture and no test sees another's data. FillLibrary and FillEveryField put papers,
 * journals, groups and styles in. Titles and PaperSnapshot turn the library into strings that are
 * taken before a round trip and compared after it. AddEntries uses libzip to build or extend
 * archives, so tests can forge older, partial, oversized or hostile backups.
 */
#include "DatabaseFixture.h"
#include "exchange/Exports.h"
#include "TestFiles.h"
#include "exchange/Backup.h"
#include "exchange/ListFiles.h"
#include "exchange/RISImporter.h"
#include "exchange/TextFiles.h"
#include "shell/PaperFiles.h"
#include "shell/VarnelError.h"

#include <QDir>

#include <sys/resource.h>
#include <zip.h>

namespace {

// Ends every field of a list line, including the last one, which is why a split line has one extra
// empty field at its end.
const QChar Eot(4);

// Builds a list line as the lists write it: each field followed by Eot. For example {"a", "b"}
// gives "a", Eot, "b", Eot, and ListFields of that gives "a", "b" and a trailing empty field.
QString Fields(std::initializer_list<const char *> fields)
{
    QString line;
    for (const char *field : fields)
        line += QString::fromUtf8(field) + Eot;
    return line;
}

} // namespace

// Each private slot is one test; the FDb fixture is replaced by init before every slot.
class TestBackup : public QObject
{
    Q_OBJECT

    std::unique_ptr<TDatabaseFixture> FDb;

    // Runs the given SQL and returns column 0 of every row as a string, in row order; the tests
    // also pass it Count(*) queries to get a single value.
    QStringList Titles(const QString &sql)
    {
        FDb->Dm->Open(sql);
        QStringList titles;
        // Walks the query Dm holds after Open, reading each row before the cursor moves on.
        for (FDb->Dm->Query().First(); !FDb->Dm->Query().Eof(); FDb->Dm->Query().Next())
            titles << FDb->Dm->Query().AsString(0);
        return titles;
    }

    // A library with styles, a folder with a group, an empty group, journals with a two-line comment and papers.
    // Adds entries of the given names and contents to an archive; stored as they are unless compressed.
    static bool AddEntries(
        const QString &archive, const QList<std::pair<QByteArray, QByteArray>> &entries, bool compressed = false)
    {
        int error = 0;
        // ZIP_CREATE opens an existing archive for adding, or makes a new one, so a test can
        // append entries to an archive that BackupLibrary has written.
        zip_t *zip = zip_open(QFile::encodeName(archive).constData(), ZIP_CREATE, &error);
        if (!zip)
            return false;
        for (const auto &[name, content] : entries) {
            // libzip does not copy the buffer (freep is 0), so the bytes must stay valid until
            // zip_close; the entries list owns them for the whole call.
            zip_source_t *source = zip_source_buffer(zip, content.constData(), zip_uint64_t(content.size()), 0);
            const zip_int64_t index = source ? zip_file_add(zip, name.constData(), source, ZIP_FL_ENC_UTF_8) : -1;
            // On any failure zip_discard closes the archive without writing, so an archive that
            // already existed keeps its old contents.
            if (index < 0) {
                zip_source_free(source);
                zip_discard(zip);
                return false;
            }
            // Stored entries keep their bytes as given. Deflate lets the bomb tests squeeze tens
            // of megabytes of one repeated byte into a small file.
            zip_set_file_compression(zip, zip_uint64_t(index), compressed ? ZIP_CM_DEFLATE : ZIP_CM_STORE, 0);
        }
        // libzip writes the changes only here, so a failed write shows up as a false return.
        return zip_close(zip) == 0;
    }

    // Three RIS records (a journal paper, a book and a thesis), a journal with a two-line comment
    // and an impact, three added groups, and papers placed into "Inner" and "Favorites".
    void FillLibrary()
    {
        TRISImporter importer(*FDb->Dm);
        importer.Parse(SplitLines(QStringLiteral(
                           "TY  - JOUR\nT1  - Friction of thin films\nJO  - Tribology Letters\nPY  - 2012\n"
                           "AU  - Ivanov, Ivan\nAD  - 2020/05/06\n\n"
                           "TY  - BOOK\nBT  - Thin film growth\nPB  - AIP Publishing\nCY  - San-Diego\nPY  - 2010\n\n"
                           "TY  - DISS\nTI  - Ünïcode thesis\nPY  - 2001\n")),
            false);
        // The journal was created by the import above, so it is looked up by the title the JO tag
        // gave it.
        TJournalRecord journal = *FDb->Dm->GetJournal(FDb->Dm->GetJournalID(QStringLiteral("Tribology Letters")));
        journal.Comment = QStringLiteral("first\r\nsecond");
        journal.Impact = QStringLiteral("2.5");
        FDb->Dm->UpdateJournal(journal);
        FDb->Dm->AddGroup(QStringLiteral("Folder"), 100);
        FDb->Dm->AddGroup(QStringLiteral("Inner"), 1);
        FDb->Dm->AddGroup(QStringLiteral("Empty"), 0);
        const TPapers papers = FDb->AllPapers();
        // A failing QCOMPARE returns from this helper only; the calling test goes on and reports
        // the failure at its end.
        QCOMPARE(papers.size(), std::size_t(3));
        // Inner gets the third paper before the first, so its member order differs from ID order;
        // backupAndRestore compares members ordered by gl.Ord.
        FDb->Dm->AddToGroupByName(QStringLiteral("Inner"), papers[2]->FileName);
        FDb->Dm->AddToGroupByName(QStringLiteral("Inner"), papers[0]->FileName);
        FDb->Dm->AddToGroupByName(QStringLiteral("Favorites"), papers[1]->FileName);
    }

    // Every field of every paper (IDs aside), with its container's and its file's content.
    QStringList PaperSnapshot()
    {
        // One string per paper that joins all its fields, its authors as "Last|First", its
        // journal's fields and the content of its stored file (or "no file"). Comparing these
        // lists shows whether anything changed.
        const TPapers papers = FDb->AllPapers();
        QStringList rows;
        for (const auto &p : papers) {
            QStringList authors;
            for (const TAuthorRecord &author : p->AuthorList)
                authors << author.Last + u'|' + author.First;
            // Dereferences the journal without a check, so every paper must have one.
            const TJournalRecord &j = *p->Journal;
            // The file is looked for where StoredPaperPath puts it; its bytes become part of the
            // row, so a restore must bring the content back and not just the flag.
            const QFileInfo file(StoredPaperPath(FDb->Library, *p));
            rows << QStringList {p->PType, p->Title, p->SubTitle, QString::number(p->Year), p->Volume, p->Issue, p->PS,
                        p->PE, p->URL, p->DOI, p->Abst, p->Keywords, p->Folder, p->FileName, p->Ext,
                        p->Local ? QStringLiteral("local") : QStringLiteral("-"), p->Added.toString(Qt::ISODate),
                        authors.join(u';'), j.Title, j.Abbrv, j.City, j.URL, j.Impact, j.Comment, QString(j.JType),
                        file.isFile() ? QString::fromLatin1(ReadTestFile(file.filePath())) : QStringLiteral("no file")}
                        .join(QStringLiteral(" ¦ "));
        }
        return rows;
    }

    // A library with every field filled, in every script, for the round trips.
    void FillEveryField()
    {
        // Nine papers of several types and scripts, with quotes, percent signs, CRLF and blank
        // lines in their text, odd-numbered ones with stored files, all in one group, and a single
        // style; everyFieldComesBack and the RIS test compare every field after a round trip.
        const int wear = FDb->AddJournal(QStringLiteral("Wear"));
        TJournalRecord journal = *FDb->Dm->GetJournal(wear);
        journal.Abbrv = QStringLiteral("Wear");
        journal.City = QStringLiteral("Lausanne");
        journal.URL = QStringLiteral("https://example.org/wear");
        journal.Impact = QStringLiteral("4.6");
        // A quote and a CRLF inside the comment test quoting and line-break handling in the
        // journal list.
        journal.Comment = QStringLiteral("\"Hot\" journal\r\nsecond line");
        FDb->Dm->UpdateJournal(journal);
        const int publisher = FDb->AddJournal(QStringLiteral("Наука"), u'P');
        const int conference = FDb->AddJournal(QStringLiteral("Tribology Conference"), u'C');
        const struct
        {
            QChar Type;
            int Journal;
            const char *Title;
            const char *Doi;
        } papers[] = {{u'J', wear, "Friction of thin films", "10.1016/j.wear.2019.04.012"},
            {u'J', wear, "Синтез графена", "arXiv:2101.00001"}, {u'J', wear, "Синтез алмаза", ""},
            {u'B', publisher, "\"Quoted\" book 50%1", ""}, {u'C', publisher, "Глава", "10.1000/ch"},
            {u'O', conference, "Ünïcode talk", ""}, {u'D', 2, "Thesis", ""}, {u'P', 1, "Device", ""},
            {u'J', wear, "", ""}}; // a paper stored without a title (an older version's import) comes back so
        // Counts papers from 1; ++n runs before the add, so the first paper gets Year 2001 and
        // Added 2020-01-01.
        int n = 0;
        for (const auto &given : papers) {
            TPaperRecord paper;
            paper.PType = given.Type;
            paper.JID = given.Journal;
            paper.Journal = FDb->Dm->GetJournal(given.Journal);
            paper.Title = QString::fromUtf8(given.Title);
            paper.SubTitle = given.Type == u'C' ? QStringLiteral("Книга") : QString();
            paper.Year = 2000 + ++n;
            paper.Volume = given.Type == u'J' ? QStringLiteral("42") : QString();
            paper.Issue = given.Type == u'J' ? QStringLiteral("3") : QString();
            // For n = 3, PS is "13" and PE is "23".
            paper.PS = QStringLiteral("1%1").arg(n);
            paper.PE = QStringLiteral("2%1").arg(n);
            paper.URL = QStringLiteral("https://example.org/p?id=%1&x=%20").arg(n);
            paper.DOI = QString::fromUtf8(given.Doi);
            // Not passed through arg, so "50%1" stays literal text, just as in the book's title.
            paper.Abst = QStringLiteral("Background: one\nline two.\n\nMethods: \"quoted\" and 50%1.\n\n\nEnd.");
            paper.Keywords = QStringLiteral("wear; friction, thin films");
            paper.Added = QDate(2020, 1, n);
            paper.AuthorList = {Author("Ivan", "Иванов"), Author("Zoë J.", "Łukasiewicz-O'Neil")};
            // The record is used after this call for its ID and stored path, so it is saved before
            // the file and the flag are set.
            QVERIFY(FDb->Dm->UpdatePaper(paper) > 0);
            // n = 1, 3, 5, 7 and 9 get a stored file and are marked local, which is five of the
            // nine papers, the untitled one among them.
            if (n % 2) {
                QVERIFY(WriteTestFile(StoredPaperPath(FDb->Library, paper), "%PDF-1.4 paper " + QByteArray::number(n)));
                FDb->Dm->SetLocal(paper.ID, true);
            }
            // A group title that begins with a quote; the group list must write it with its quotes
            // doubled.
            FDb->Dm->AddToGroupByName(QStringLiteral("\"Hot\" papers"), paper.FileName);
        }
        TTemplates styles;
        auto style = std::make_unique<TTemplateRecord>();
        style->Title = QStringLiteral("\"Quoted\" style");
        // Two templates whose text begins with a quote and holds commas, for the quoting of the
        // style list.
        style->Fields = {{0, u'J', QStringLiteral("\"%pt,\" %fn")}, {0, u'B', QStringLiteral("%fn. %pt")}};
        styles.push_back(std::move(style));
        // Replaces the library's styles, so this single style is the only one.
        FDb->Dm->SetTemplates(styles);
    }

private Q_SLOTS:
    // Runs before every test slot; assigning a new fixture destroys the previous one, so each test
    // gets a fresh database.
    void init()
    {
        FDb = std::make_unique<TDatabaseFixture>();
        QVERIFY(FDb->Create());
    }

    // Rows: three plain fields plus the empty one after the last Eot; a quoted field whose doubled
    // quotes read back as single ones; and an empty line, which is still one empty field.
    void listFields_data()
    {
        QTest::addColumn<QString>("line");
        QTest::addColumn<QStringList>("fields");
        QTest::newRow("plain") << Fields({"Carbon", "B", "%ld. %pt."})
                               << QStringList {QStringLiteral("Carbon"), QStringLiteral("B"),
                                      QStringLiteral("%ld. %pt."), QString()};
        QTest::newRow("quoted") << QStringLiteral("\"a \"\"b\"\" c\"") + Eot
                                << QStringList {QStringLiteral("a \"b\" c"), QString()};
        QTest::newRow("no fields") << QString() << QStringList {QString()};
    }

    void listFields()
    {
        QFETCH(QString, line);
        QFETCH(QStringList, fields);
        QCOMPARE(ListFields(line), fields);
    }

    // Styles go out without their parameters and replace every style when read back.
    void styleList()
    {
        TTemplates styles;
        FDb->Dm->GetTemplates(styles);
        // Parameters the list does not carry are changed here; after the round trip they come back
        // as ",", 6 and "[%d]" for every style.
        styles[0]->AuthDelimeter = QStringLiteral(";");
        styles[0]->EtAlLimit = 3;
        FDb->Dm->SetTemplates(styles);
        const QString text = StyleListText(*FDb->Dm);
        // The line the fresh library's Carbon style must produce: title, then a type letter and a
        // template for each type.
        QVERIFY(text.contains(Fields(
            {"Carbon", "J", "%ld. %pt. %jd %jy; \\b %jv\\b0[(%ji)]:%ps-%pe.", "B", "%ld. %pt. %cy: %pb; %jy."})));
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("styles.tlst"));
        SaveTextFile(file, text);
        // A single imported line replaces every style, as the Titles check shows.
        ImportStyleList(*FDb->Dm, {Fields({"Only", "J", "%fn"})});
        QCOMPARE(Titles(QStringLiteral("SELECT Title FROM Templates")), QStringList {QStringLiteral("Only")});
        ImportStyleList(*FDb->Dm, ReadTextLines(file));
        TTemplates back;
        FDb->Dm->GetTemplates(back);
        // Reading the saved file brings back as many styles as were written.
        QCOMPARE(back.size(), styles.size());
        for (const auto &style : back) {
            QCOMPARE(style->AuthDelimeter, QStringLiteral(","));
            QCOMPARE(style->EtAlLimit, 6);
            QCOMPARE(style->NumFormat, QStringLiteral("[%d]"));
        }
        // The text written after the round trip equals the first, so nothing was lost or
        // reordered.
        QCOMPARE(StyleListText(*FDb->Dm), text);
        // A line without a title fails before anything is deleted.
        QVERIFY_THROWS_EXCEPTION(EVarnelError, ImportStyleList(*FDb->Dm, {Fields({"New", "J", "%fn"}), QString()}));
        // The style count is still that of the list read back, so the failing import deleted
        // nothing.
        QCOMPARE(Titles(QStringLiteral("SELECT Count(*) FROM Templates")), QStringList {QString::number(back.size())});
    }

    void groupAndJournalLists()
    {
        FillLibrary();
        const QString members = GroupMemberListText(*FDb->Dm);
        // An empty group is still written: its title, an empty member field, then CRLF.
        QVERIFY(members.contains(Fields({"Empty", ""}) + QStringLiteral("\r\n")));
        const QString journals = JournalListText(*FDb->Dm);
        // The journal's CRLF comment is written with "$$$" for the line break; ImportJournalList
        // turns "$$$" back into CRLF, as the check after the import shows.
        QVERIFY(journals.contains(Fields({"Tribology Letters", "NOT SPECIFIED", "", "", "2.5", "first$$$second"})));
        // Unknown file names still create their group, without papers.
        ImportGroupMemberList(*FDb->Dm, {Fields({"Imported", "NOSUCHFILE"}), Fields({"Empty too", ""})});
        QVERIFY(Titles(QStringLiteral("SELECT Title FROM Groups")).contains(QStringLiteral("Imported")));
        QVERIFY(Titles(QStringLiteral("SELECT Title FROM Groups")).contains(QStringLiteral("Empty too")));
        // The group exists, but since no paper has that file name it has no members.
        QCOMPARE(FDb->Scalar(QStringLiteral(
                     "SELECT Count(*) FROM GroupList gl JOIN Groups g ON g.ID = gl.GID WHERE g.Title = 'Imported'")),
            0);
        // A journal line keeps the type of the container it updates.
        ImportJournalList(*FDb->Dm, {Fields({"AIP Publishing", "AIP", "", "", "", "a$$$b"})});
        const PJournalRecord publisher = FDb->Dm->GetJournal(FDb->Dm->GetJournalID(QStringLiteral("AIP Publishing")));
        // The BOOK record in FillLibrary created this container; the import changes its comment
        // but the type stays 'P'.
        QCOMPARE(publisher->JType, QChar(u'P'));
        QCOMPARE(publisher->Comment, QStringLiteral("a\r\nb"));
    }

    void backupAndRestore()
    {
        FillLibrary();
        // Each group with its code (0 when null) and its papers in member order; the left joins
        // keep empty groups as one row with no title.
        const QStringList groupsBefore = Titles(
            QStringLiteral("SELECT g.Title || ':' || COALESCE(g.Code, 0) || ':' || COALESCE(p.Title, '') FROM Groups g "
                           "LEFT JOIN GroupList gl ON gl.GID = g.ID LEFT JOIN Papers p ON p.ID = gl.PID "
                           "ORDER BY g.Title, gl.Ord"));
        // Each paper with its journal, the journal type ('J' when null), year, added date and
        // comment, for comparison after the restore.
        const QStringList papersBefore = Titles(
            QStringLiteral("SELECT p.Title || '|' || j.Title || '|' || COALESCE(j.JType, 'J') || '|' || p.PY || '|' || "
                           "COALESCE(p.Added, '') || '|' || COALESCE(j.Comment, '') FROM Papers p "
                           "JOIN Journals j ON j.ID = p.JID ORDER BY p.Title"));
        const QString styleText = StyleListText(*FDb->Dm);
        QTemporaryDir dir;
        const QString archive = dir.filePath(QStringLiteral("library.vbk"));
        int last = 0;
        // The callback's first argument is the count done; with three papers the last call reports
        // 3.
        BackupLibrary(*FDb->Dm, archive, [&](int done, int) { last = done; });
        QCOMPARE(last, 3);
        QVERIFY(QFileInfo(archive).size() > 0);
        // The ".part" file the archive is written through must not remain once the backup has
        // finished.
        QVERIFY(!QFileInfo::exists(archive + QStringLiteral(".part")));

        // Change the library, then restore it.
        FDb->Dm->ExecTransaction(QStringLiteral("DELETE FROM Papers"));
        FDb->Dm->AddGroup(QStringLiteral("Later"), 0);
        RestoreLibrary(*FDb->Dm, FDb->Prompts, archive, FDb->Library);
        // The restore asked nothing and reported nothing through the fixture's prompts.
        QCOMPARE(FDb->Prompts.Messages(), QStringList());
        QCOMPARE(Titles(QStringLiteral(
                     "SELECT p.Title || '|' || j.Title || '|' || COALESCE(j.JType, 'J') || '|' || p.PY || '|' || "
                     "COALESCE(p.Added, '') || '|' || COALESCE(j.Comment, '') FROM Papers p "
                     "JOIN Journals j ON j.ID = p.JID ORDER BY p.Title")),
            papersBefore);
        QCOMPARE(Titles(QStringLiteral(
                     "SELECT g.Title || ':' || COALESCE(g.Code, 0) || ':' || COALESCE(p.Title, '') FROM Groups g "
                     "LEFT JOIN GroupList gl ON gl.GID = g.ID LEFT JOIN Papers p ON p.ID = gl.PID "
                     "ORDER BY g.Title, gl.Ord")),
            groupsBefore);
        QCOMPARE(StyleListText(*FDb->Dm), styleText);
        // The restore keeps the replaced database as "Database/varnel.bak" in the fixture folder.
        QVERIFY(QFileInfo::exists(FDb->Dir.filePath(QStringLiteral("Database/varnel.bak"))));
    }

    // Backup, empty, restore: every field of every paper comes back byte for byte, the files from the archive
    // (they are gone from the library folder in between), the groups and styles whose titles and templates begin
    // with a quote, and the containers with their comments.
    void everyFieldComesBack()
    {
        FillEveryField();
        const QStringList papers = PaperSnapshot();
        QCOMPARE(papers.size(), 9);
        const QString groups = GroupMemberListText(*FDb->Dm);
        // The group title "Hot" papers (with quotes) is written inside quotes with its inner
        // quotes doubled.
        QVERIFY(groups.startsWith(QStringLiteral("\"\"\"Hot\"\" papers\"")));
        const QString styles = StyleListText(*FDb->Dm);
        const QString journals = JournalListText(*FDb->Dm);
        QTemporaryDir dir;
        const QString archive = dir.filePath(QStringLiteral("library.vbk"));
        // No progress callback; true puts the stored files into the archive, read from the given
        // library folder.
        BackupLibrary(*FDb->Dm, archive, {}, true, FDb->Library);
        EmptyDatabase(*FDb->Dm);
        // The library folder is deleted, so any file content the snapshot shows after the restore
        // can only come from the archive.
        QVERIFY(QDir(FDb->Library).removeRecursively());
        RestoreLibrary(*FDb->Dm, FDb->Prompts, archive, FDb->Library);
        QCOMPARE(FDb->Prompts.Messages(), QStringList());
        QCOMPARE(PaperSnapshot(), papers);
        // The same lines; "Favorites" may come first now (its code was none, and the list gives it 0).
        QStringList groupLines = SplitLines(GroupMemberListText(*FDb->Dm)), groupsBefore = SplitLines(groups);
        groupLines.sort();
        groupsBefore.sort();
        QCOMPARE(groupLines, groupsBefore);
        QCOMPARE(StyleListText(*FDb->Dm), styles);
        QCOMPARE(JournalListText(*FDb->Dm), journals);
        // The restore's working folder beside the library, named with this process's id, is gone
        // once it has finished.
        QVERIFY(!QFileInfo::exists(FDb->Library + QStringLiteral(".restoring-%1").arg(QCoreApplication::applicationPid())));

        // Without the files the archive holds the library alone, and a restore finds the files where they are.
        const QString small = dir.filePath(QStringLiteral("small.vbk"));
        // false leaves the files out, so this archive is smaller than the first one.
        BackupLibrary(*FDb->Dm, small, {}, false, FDb->Library);
        QVERIFY(QFileInfo(small).size() < QFileInfo(archive).size());
        RestoreLibrary(*FDb->Dm, FDb->Prompts, small, FDb->Library);
        // The files the previous restore wrote are still in the library folder, and the snapshot
        // finds them there.
        QCOMPARE(PaperSnapshot(), papers);
    }

    // Every paper exported as RIS and imported into another library: every field a RIS record carries comes back.
    void exportAndImportGiveEveryFieldBack()
    {
        FillEveryField();
        QTemporaryDir dir;
        // The untitled paper is removed first, leaving eight to export, one file each.
        FDb->Dm->ExecTransaction(QStringLiteral("DELETE FROM Papers WHERE Title = ''"));
        QCOMPARE(ExportAllRIS(*FDb->Dm, dir.path()), 8);
        const QStringList files = QDir(dir.path()).entryList(QDir::Files, QDir::Name);
        QCOMPARE(files.size(), 8); // one file per paper: no name is shared
        TDatabaseFixture other;
        QVERIFY(other.Create());
        TRISImporter importer(*other.Dm);
        for (const QString &file : files)
            QCOMPARE(importer.Parse(ReadTextLines(dir.filePath(file)), true).Added, 1);
        const TPapers imported = other.AllPapers();
        QCOMPARE(imported.size(), std::size_t(8));
        const TPapers original = FDb->AllPapers();
        for (const auto &read : imported) {
            // Papers are matched by title, since the eight remaining titles are all different.
            const auto same = std::find_if(original.begin(), original.end(),
                [&](const auto &paper) { return paper->Title == read->Title; });
            QVERIFY2(same != original.end(), qPrintable(read->Title));
            const TPaperRecord &paper = **same;
            QCOMPARE(read->PType, paper.PType);
            QCOMPARE(read->SubTitle, paper.SubTitle);
            QCOMPARE(read->Year, paper.Year);
            QCOMPARE(read->Volume, paper.Volume);
            QCOMPARE(read->Issue, paper.Issue);
            // Start and end pages are compared as one range string.
            QCOMPARE(read->PS + u'-' + read->PE, paper.PS + u'-' + paper.PE);
            QCOMPARE(read->URL, paper.URL);
            QCOMPARE(read->DOI, paper.DOI);
            QCOMPARE(read->Abst, paper.Abst);
            QCOMPARE(read->Keywords, paper.Keywords);
            QCOMPARE(read->Added, paper.Added);
            QCOMPARE(read->AuthorList.size(), paper.AuthorList.size());
            for (qsizetype i = 0; i < paper.AuthorList.size(); ++i) {
                QCOMPARE(read->AuthorList[i].Last, paper.AuthorList[i].Last);
                QCOMPARE(read->AuthorList[i].First, paper.AuthorList[i].First);
            }
            QCOMPARE(read->JournalTitle(), paper.JournalTitle());
            // The container's type comes back from the RIS record as well as its title.
            QCOMPARE(read->Journal->JType, paper.Journal->JType);
        }
    }

    // Archives of older versions: two entries of one name (papers that shared a file name) restore as two
    // papers; the papers keep the file names their entries carry, so their groups and files are found.
    void olderArchivesRestore()
    {
        QTemporaryDir dir;
        const QString archive = dir.filePath(QStringLiteral("old.vbk"));
        // Lists are named with backslashes under "_Data". The two records' names differ only in
        // their last character until the bytes are rewritten below.
        QVERIFY(AddEntries(archive,
            {{"_Data\\templates.tlst", Fields({"Carbon", "J", "%fn"}).toUtf8() + "\r\n"},
                {"_Data\\GroupFolders.glst", Fields({"Favorites", "0"}).toUtf8() + "\r\n"},
                {"_Data\\Groups.glst", Fields({"Favorites", "0123456789ABCDEF0123456789ABCDEF"}).toUtf8() + "\r\n"},
                {"_Data\\Journals.glst", Fields({"PLOS ONE", "PLoS One", "", "", "", ""}).toUtf8() + "\r\n"},
                {"0123456789ABCDEF0123456789ABCDEF.ris",
                    "TY  - JOUR\r\nT1  - First\r\nJO  - PLOS ONE\r\nVL  - 7\r\nAB  - a\r\n\r\nb\r\nPY  - 2012\r\n"},
                {"0123456789ABCDEF0123456789ABCDEX.ris", "TY  - JOUR\r\nT1  - Second\r\nJO  - PLOS ONE\r\nPY  - 2012\r\n"}}));
        // libzip writes no two entries of one name: the second is renamed in the archive's bytes (names are in
        // no checksum).
        QByteArray bytes = ReadTestFile(archive);
        // A zip entry's name is stored twice, in its local header and in the central directory, so
        // the changed name appears twice.
        QCOMPARE(bytes.count("ABCDEX.ris"), 2);
        // Both entries now have the same name, as two papers that shared a file name would have in
        // such an archive.
        bytes.replace("ABCDEX.ris", "ABCDEF.ris");
        QVERIFY(WriteTestFile(archive, bytes));
        // A stored file placed under the journal title and volume 7 with the shared name; the
        // expected rows show "First" (volume 7) as local and "Second" as not.
        QVERIFY(WriteTestFile(FDb->Library + QStringLiteral("PLOS ONE/7/0123456789ABCDEF0123456789ABCDEF.pdf"), "%PDF"));
        RestoreLibrary(*FDb->Dm, FDb->Prompts, archive, FDb->Library);
        QCOMPARE(FDb->Prompts.Messages(), QStringList());
        // Both papers keep the shared file name. First's abstract, written in the record as "a", a
        // blank line and "b", reads back as "a\nb".
        QCOMPARE(Titles(QStringLiteral("SELECT Title || '|' || FileName || '|' || Local || '|' || Abstract FROM Papers "
                                       "ORDER BY ID")),
            (QStringList {QStringLiteral("First|0123456789ABCDEF0123456789ABCDEF|1|a\nb"),
                QStringLiteral("Second|0123456789ABCDEF0123456789ABCDEF|0|")}));
        // The Favorites list names the shared file, yet only First becomes a member.
        QCOMPARE(GroupPaperTitles(*FDb->Dm, FavoritesGroupID), QStringList {QStringLiteral("First")});
    }

    // A list missing from an archive is named; nothing changes.
    void missingListIsNamed()
    {
        FillLibrary();
        QTemporaryDir dir;
        const QString archive = dir.filePath(QStringLiteral("partial.vbk"));
        // The archive has a style list but no group list.
        QVERIFY(AddEntries(archive, {{"_Data\\templates.tlst", Fields({"Carbon", "J", "%fn"}).toUtf8() + "\r\n"}}));
        try {
            RestoreLibrary(*FDb->Dm, FDb->Prompts, archive, FDb->Library);
            QFAIL("the archive was restored");
        } catch (const EVarnelError &error) {
            // The error names the missing entry as it is written in the archive, backslash
            // included.
            QVERIFY2(error.Message().contains(QStringLiteral("\"_Data\\Groups.glst\"")), qPrintable(error.Message()));
        }
        // The three papers are still there, so the library was not replaced.
        QCOMPARE(FDb->Scalar(QStringLiteral("SELECT Count(*) FROM Papers")), 3);
    }

    // An archive's file entries name places inside the library folder and nothing else: one that climbs out, or
    // whose place no restored paper has, is not written anywhere.
    void archiveFilesStayInTheLibrary()
    {
        FillLibrary();
        QTemporaryDir dir;
        const QString archive = dir.filePath(QStringLiteral("files.vbk"));
        // A backup with its files, to which two file entries are then appended: one that climbs
        // out of "_Files", and one under a journal folder that no paper uses.
        BackupLibrary(*FDb->Dm, archive, {}, true, FDb->Library);
        QVERIFY(AddEntries(archive, {{"_Files\\..\\..\\escaped.pdf", "%PDF escaped"},
                                        {"_Files\\Wear\\NOBODY.pdf", "%PDF nobody"}}));
        RestoreLibrary(*FDb->Dm, FDb->Prompts, archive, FDb->Library);
        QVERIFY(!QFileInfo::exists(FDb->Dir.filePath(QStringLiteral("escaped.pdf"))));
        QVERIFY(!QFileInfo::exists(FDb->Library + QStringLiteral("Wear/NOBODY.pdf")));
        // The restore's working entries, hidden ones included, are gone from the library folder
        // afterwards.
        QCOMPARE(QDir(FDb->Library).entryList(QDir::Hidden | QDir::NoDotAndDotDot | QDir::AllEntries).filter(
                     QStringLiteral(".restoring")),
            QStringList());
    }

    // Neither a file that is no archive nor an archive without its lists touches the library.
    void restoreRefusesWhatIsNoBackup_data()
    {
        // Plain RIS text, a zip local header cut short after its first eight bytes, and an empty
        // file.
        QTest::addColumn<QByteArray>("content");
        QTest::newRow("text") << QByteArray("TY  - JOUR\r\nT1  - x\r\n");
        QTest::newRow("truncated zip") << QByteArray("PK\x03\x04\x14\x00\x00\x00", 8);
        QTest::newRow("empty") << QByteArray();
    }

    void restoreRefusesWhatIsNoBackup()
    {
        QFETCH(QByteArray, content);
        FillLibrary();
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("bad.vbk"));
        QVERIFY(WriteTestFile(file, content));
        // Each file is refused with an EVarnelError.
        QVERIFY_THROWS_EXCEPTION(EVarnelError, RestoreLibrary(*FDb->Dm, FDb->Prompts, file, FDb->Library));
        QCOMPARE(FDb->Scalar(QStringLiteral("SELECT Count(*) FROM Papers")), 3);
        // No "varnel.bak" exists, so the database was never replaced.
        QVERIFY(!QFileInfo::exists(FDb->Dir.filePath(QStringLiteral("Database/varnel.bak"))));
    }

    // Entry names are never paths: entries named to climb out of a folder, or absolute, are records like any
    // other and nothing is written outside the library; ten thousand entries of no meaning are passed over.
    void hostileEntryNames()
    {
        FillLibrary();
        QTemporaryDir dir;
        const QString archive = dir.filePath(QStringLiteral("hostile.vbk"));
        // A real backup, extended with records whose names climb out or are absolute, plus 10000
        // one-byte entries.
        BackupLibrary(*FDb->Dm, archive);
        QList<std::pair<QByteArray, QByteArray>> entries = {
            {"../escaped.ris", "TY  - JOUR\r\nT1  - Climbing\r\nJO  - Wear\r\nER  - \r\n"},
            {"/tmp/varnel-absolute.ris", "TY  - JOUR\r\nT1  - Absolute\r\nJO  - Wear\r\nER  - \r\n"},
            {"..\\..\\back.ris", "TY  - JOUR\r\nT1  - Backslashes\r\nJO  - Wear\r\nER  - \r\n"}};
        for (int i = 0; i < 10000; ++i)
            entries.append({"junk/" + QByteArray::number(i) + ".bin", "x"});
        QVERIFY(AddEntries(archive, entries));
        RestoreLibrary(*FDb->Dm, FDb->Prompts, archive, FDb->Library);
        // Three original papers plus the three odd-named records, which are read as records
        // because of their ".ris" ending; the junk entries add nothing.
        QCOMPARE(FDb->Scalar(QStringLiteral("SELECT Count(*) FROM Papers")), 6);
        // Checks the parent of the temporary folder, where "../" would point.
        QVERIFY(!QFileInfo::exists(dir.filePath(QStringLiteral("../escaped.ris"))));
        QVERIFY(!QFileInfo::exists(QStringLiteral("/tmp/varnel-absolute.ris")));
        // The temporary folder holds only the archive.
        QCOMPARE(QDir(dir.path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries), QStringList {QStringLiteral("hostile.vbk")});
    }

    // An entry larger than any library writes (a compression bomb) or a missing list is refused before the
    // library changes: the papers stay and no ".bak" is made.
    void unreadableArchiveChangesNothing_data()
    {
        QTest::addColumn<QByteArray>("name");
        QTest::addColumn<QByteArray>("content");
        // 65 << 20 is 68157440 bytes, 65 MiB of spaces, once as a record and once as the group
        // list.
        QTest::newRow("65 MB record") << QByteArray("big.ris") << QByteArray(65 << 20, ' ');
        QTest::newRow("65 MB group list") << QByteArray("_Data\\Groups.glst") << QByteArray(65 << 20, ' ');
    }

    void unreadableArchiveChangesNothing()
    {
        QFETCH(QByteArray, name);
        QFETCH(QByteArray, content);
        FillLibrary();
        QTemporaryDir dir;
        const QString archive = dir.filePath(QStringLiteral("bomb.vbk"));
        {
            // The archive comes from an empty library, so accepting it would leave no papers;
            // finding three afterwards shows it was refused.
            TDatabaseFixture other;
            QVERIFY(other.Create());
            BackupLibrary(*other.Dm, archive);
        }
        // The group list already in the archive is deleted first, so the oversized entry is the
        // only one with that name.
        if (name.startsWith("_Data")) {
            // The archive's own group list is replaced by the oversized one.
            int error = 0;
            zip_t *zip = zip_open(QFile::encodeName(archive).constData(), 0, &error);
            QVERIFY(zip);
            QVERIFY(zip_delete(zip, zip_uint64_t(zip_name_locate(zip, name.constData(), 0))) == 0);
            QVERIFY(zip_close(zip) == 0);
        }
        // Deflated, so 65 MiB of spaces shrink to a small archive.
        QVERIFY(AddEntries(archive, {{name, content}}, true));
        QVERIFY(QFileInfo(archive).size() < (1 << 20)); // it compresses to almost nothing
        try {
            RestoreLibrary(*FDb->Dm, FDb->Prompts, archive, FDb->Library);
            QFAIL("the archive was restored");
        } catch (const EVarnelError &error) {
            // The refusal names the size as the reason.
            QVERIFY2(error.Message().contains(QStringLiteral("too large")), qPrintable(error.Message()));
        }
        QCOMPARE(FDb->Scalar(QStringLiteral("SELECT Count(*) FROM Papers")), 3);
        // No "varnel.bak" was made, so the database was not swapped.
        QVERIFY(!QFileInfo::exists(FDb->Dir.filePath(QStringLiteral("Database/varnel.bak"))));
    }

    // A small archive that unpacks to hundreds of megabytes (every entry just below the bound) is read an entry at
    // a time: the restore's memory grows by about one entry, not by the whole.
    void archiveBombIsReadAnEntryAtATime()
    {
        FillLibrary();
        QTemporaryDir dir;
        const QString archive = dir.filePath(QStringLiteral("bomb.vbk"));
        BackupLibrary(*FDb->Dm, archive);
        QList<std::pair<QByteArray, QByteArray>> entries;
        // 24 entries of 15 << 20 bytes make 360 MiB unpacked, from an archive of less than 4 MiB.
        const QByteArray filler(15 << 20, 'a');
        for (int i = 0; i < 24; ++i)
            entries.append({"filler" + QByteArray::number(i) + ".ris", filler});
        QVERIFY(AddEntries(archive, entries, true));
        QVERIFY(QFileInfo(archive).size() < (4 << 20));
        rusage before {};
        getrusage(RUSAGE_SELF, &before);
        RestoreLibrary(*FDb->Dm, FDb->Prompts, archive, FDb->Library);
        rusage after {};
        getrusage(RUSAGE_SELF, &after);
        // On Linux ru_maxrss is in kilobytes, so 300 * 1024 is a 300 MiB bound; holding all 360
        // MiB at once would exceed it.
        QVERIFY2(after.ru_maxrss - before.ru_maxrss < 300 * 1024,
            qPrintable(QStringLiteral("%1 MB more").arg((after.ru_maxrss - before.ru_maxrss) / 1024)));
        // The filler entries hold no records, so the three papers of the backup come back.
        QCOMPARE(FDb->Scalar(QStringLiteral("SELECT Count(*) FROM Papers")), 3);
    }

    // A finished restore leaves no trace; one stopped half-way (its marker still beside the database) is told
    // at the next opening, naming the archive and the kept library.
    void interruptedRestoreIsTold()
    {
        FillLibrary();
        QTemporaryDir dir;
        const QString archive = dir.filePath(QStringLiteral("library.vbk"));
        BackupLibrary(*FDb->Dm, archive);
        RestoreLibrary(*FDb->Dm, FDb->Prompts, archive, FDb->Library);
        // A finished restore leaves no marker, so there is no notice.
        QCOMPARE(InterruptedRestoreNotice(FDb->DBFileName()), QString());
        // Writes the marker a stopped restore would leave: the database file name plus
        // ".restoring", holding the archive's path.
        QVERIFY(WriteTestFile(FDb->DBFileName() + QStringLiteral(".restoring"), archive.toUtf8()));
        const QString notice = InterruptedRestoreNotice(FDb->DBFileName());
        QVERIFY(notice.contains(archive));
        QVERIFY(notice.contains(FDb->Dir.filePath(QStringLiteral("Database/varnel.bak"))));

        // The copy the notice names is never written over: later replacements keep numbered copies, and a
        // restore that finishes ends the notice.
        const QByteArray original = ReadTestFile(FDb->Dir.filePath(QStringLiteral("Database/varnel.bak")));
        // EmptyDatabase returns the path of the copy it keeps. While the notice names
        // "varnel.bak", each copy goes to the next number: ".1", then ".2".
        QCOMPARE(EmptyDatabase(*FDb->Dm), FDb->Dir.filePath(QStringLiteral("Database/varnel.1.bak")));
        QCOMPARE(EmptyDatabase(*FDb->Dm), FDb->Dir.filePath(QStringLiteral("Database/varnel.2.bak")));
        QCOMPARE(ReadTestFile(FDb->Dir.filePath(QStringLiteral("Database/varnel.bak"))), original);
        // Emptying does not end the notice; only the finished restore below does.
        QVERIFY(!InterruptedRestoreNotice(FDb->DBFileName()).isEmpty());
        RestoreLibrary(*FDb->Dm, FDb->Prompts, archive, FDb->Library);
        QCOMPARE(InterruptedRestoreNotice(FDb->DBFileName()), QString());
        QCOMPARE(FDb->Scalar(QStringLiteral("SELECT Count(*) FROM Papers")), 3);
    }

    // A library without styles still writes its (empty) style list, and its archive restores.
    void restoreOfALibraryWithoutStyles()
    {
        FillLibrary();
        QTemporaryDir dir;
        TDatabaseFixture other;
        QVERIFY(other.Create());
        // All styles are deleted, so the backup writes an empty style list.
        other.Dm->ExecTransaction(QStringLiteral("DELETE FROM Templates"));
        const QString empty = dir.filePath(QStringLiteral("empty.vbk"));
        BackupLibrary(*other.Dm, empty);
        RestoreLibrary(*FDb->Dm, FDb->Prompts, empty, FDb->Library);
        QCOMPARE(FDb->Scalar(QStringLiteral("SELECT Count(*) FROM Papers")), 0);
        // The empty list replaced the styles, so the library has none.
        QCOMPARE(FDb->Scalar(QStringLiteral("SELECT Count(*) FROM Templates")), 0);
    }

    void failedBackupLeavesNoFile()
    {
        QTemporaryDir dir;
        // The folder "missing" does not exist, so the backup fails.
        const QString archive = dir.filePath(QStringLiteral("missing/library.vbk"));
        QVERIFY_THROWS_EXCEPTION(EVarnelError, BackupLibrary(*FDb->Dm, archive));
        // Nothing is left in the temporary folder, not even a part file.
        QVERIFY(QDir(dir.path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries).isEmpty());
        // An existing backup is replaced only by a complete one.
        const QString existing = dir.filePath(QStringLiteral("old.vbk"));
        QVERIFY(WriteTestFile(existing, "old"));
        BackupLibrary(*FDb->Dm, existing);
        // "PK" starts a zip file, so the old three bytes were replaced by a complete archive.
        QVERIFY(ReadTestFile(existing).startsWith("PK"));
    }

    // What a backup stopped half-way left beside its archive (its own part, the archive library's temporary
    // file, an older version's part) goes at the next backup into that folder; a part of a running backup stays.
    void leftoversOfStoppedBackupsGo()
    {
        QTemporaryDir dir;
        // Leftovers to remove: parts with a number other than this process's id, the same for
        // another archive's name, and parts without a number.
        const QStringList left = {QStringLiteral("library.vbk.4194304.part"), QStringLiteral("other.vbk.4194304.part.aB3dE9"),
            QStringLiteral("library.vbk.part"), QStringLiteral("library.vbk.part.Xy12Zq")};
        const QString running = QStringLiteral("nightly.vbk.%1.part").arg(QCoreApplication::applicationPid());
        // Also created: the running backup's part, named with this process's id, and an unrelated
        // ".part" file; both must stay.
        for (const QString &name : left + QStringList {running, QStringLiteral("download.part")})
            QVERIFY(WriteTestFile(dir.filePath(name), "PK"));
        BackupLibrary(*FDb->Dm, dir.filePath(QStringLiteral("library.vbk")));
        QStringList after = QDir(dir.path()).entryList(QDir::Files);
        after.sort();
        // Only the unrelated file, the new archive and the running backup's part remain.
        QCOMPARE(after, (QStringList {QStringLiteral("download.part"), QStringLiteral("library.vbk"), running}));
    }

    void emptyDatabase()
    {
        FillLibrary();
        EmptyDatabase(*FDb->Dm);
        // Emptying leaves the database open and usable.
        QVERIFY(FDb->Dm->Connected());
        QCOMPARE(FDb->Scalar(QStringLiteral("SELECT Count(*) FROM Papers")), 0);
        // Papers go, but styles stay: four of them.
        QCOMPARE(FDb->Scalar(QStringLiteral("SELECT Count(*) FROM Templates")), 4);
        TDatabaseFixture copy;
        // A second Dm opened on the copy EmptyDatabase kept, so its contents can be counted.
        copy.Dm = std::make_unique<TdmMain>(copy.Prompts, [] { return QString(); });
        copy.Dm->SetDBFileName(FDb->Dir.filePath(QStringLiteral("Database/varnel.bak")));
        QVERIFY(copy.Dm->Connect());
        // The kept copy still holds the three papers.
        QCOMPARE(copy.Scalar(QStringLiteral("SELECT Count(*) FROM Papers")), 3);
    }

    void syncLocalFiles()
    {
        FillLibrary();
        const TPapers papers = FDb->AllPapers();
        // Only the first paper gets a file.
        QVERIFY(WriteTestFile(PaperFullPath(FDb->Library, *papers[0]), "%PDF-1.4"));
        // The second paper is marked local but has no file.
        FDb->Dm->SetLocal(papers[1]->ID, true); // marked, but no file
        SyncLocalFiles(*FDb->Dm, FDb->Library);
        // After the sync, Local is 1 only where a file exists, and each paper's extension is still
        // "pdf".
        QCOMPARE(Titles(QStringLiteral("SELECT Local || Ext FROM Papers ORDER BY ID")),
            (QStringList {QStringLiteral("1.pdf"), QStringLiteral("0.pdf"), QStringLiteral("0.pdf")}));
    }
};

// Qt Test's main with a QCoreApplication and no GUI; the tests use
// QCoreApplication::applicationPid.
QTEST_GUILESS_MAIN(TestBackup)
#include "tst_backup.moc"
