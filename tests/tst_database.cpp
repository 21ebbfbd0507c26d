/*
 * Tests the library database layer: script splitting, a new library's seed data, the change log,
 * upgrades of older libraries, letter case in lookups, triggers, failure reporting, structure
 * checks, ID selection, server names and two processes on one file. Most tests build a
 * TDatabaseFixture, call Create, then drive its Dm (a TdmMain) and check the outcome with Scalar
 * queries and the messages collected in Prompts. Tests of an older library first drop or alter
 * objects of a fresh one, Disconnect, and reopen with OpenLibrary so that the upgrade runs on
 * opening. The change-log tests write through a second TdmMain on the same file and read with
 * ChangesSince on the first.
 */
#include "TestFiles.h"
#include "DatabaseFixture.h"
#include "library/SqlText.h"
#include "library/StatementScript.h"
#include "shell/VarnelError.h"

#include <QFile>
#include <QProcess>
#include <QStringEncoder>
#include <QTest>

class TestDatabase : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // The rows show how SplitScriptText splits: a line starting with the separator ends a
    // statement and the rest of that line is ignored, full-line comments and blank lines are
    // dropped, every kept line ends in CR LF, the last statement needs no separator, and empty
    // statements are not returned.
    void splitScriptText_data()
    {
        QTest::addColumn<QString>("script");
        QTest::addColumn<QStringList>("statements");
        QTest::newRow("separators, comments, blanks")
            << QStringLiteral("/* header */\nCREATE TABLE A (X INTEGER);\n--@@ rest ignored\n\n   \nCREATE TABLE B\n(Y INTEGER);\n")
            << QStringList{QStringLiteral("CREATE TABLE A (X INTEGER);\r\n"), QStringLiteral("CREATE TABLE B\r\n(Y INTEGER);\r\n")};
        QTest::newRow("comment line inside a trigger body is dropped")
            << QStringLiteral("CREATE TRIGGER T\nAS\nBEGIN\n  /* why */\n  x = 1;\nEND\n--@@")
            << QStringList{QStringLiteral("CREATE TRIGGER T\r\nAS\r\nBEGIN\r\n  x = 1;\r\nEND\r\n")};
        QTest::newRow("consecutive separators yield nothing")
            << QStringLiteral("--@@\n--@@\nSELECT 1 FROM RDB$DATABASE\n--@@\n--@@\n")
            << QStringList{QStringLiteral("SELECT 1 FROM RDB$DATABASE\r\n")};
        // The separator counts only at the start of a line; indented, it stays in the statement as
        // text.
        QTest::newRow("indented separator is text") << QStringLiteral("A\n --@@\nB")
                                                    << QStringList{QStringLiteral("A\r\n --@@\r\nB\r\n")};
        // Input already in CR LF gives the same statements as LF input, with no doubled CR.
        QTest::newRow("CR LF lines") << QStringLiteral("A\r\n--@@\r\nB\r\n") << QStringList{QStringLiteral("A\r\n"), QStringLiteral("B\r\n")};
        QTest::newRow("empty") << QString() << QStringList{};
    }

    void splitScriptText()
    {
        QFETCH(QString, script);
        QFETCH(QStringList, statements);
        QCOMPARE(SplitScriptText(script), statements);
    }

    // SplitScriptFile reads the encoding from the byte order mark: no mark and the UTF-8 mark both
    // read as UTF-8, the UTF-16 little-endian mark as UTF-16, and the ß in the text shows the
    // decoding was right. A missing file throws EVarnelError.
    void splitScriptFileFollowsItsByteOrderMark()
    {
        QTemporaryDir dir;
        const QString text = QStringLiteral("UPDATE X SET T = 'Straße';\n--@@\nB\n");
        const QStringList expected{QStringLiteral("UPDATE X SET T = 'Straße';\r\n"), QStringLiteral("B\r\n")};
        const QString plain = dir.filePath(QStringLiteral("plain.sql"));
        QVERIFY(WriteTestFile(plain, text.toUtf8()));
        QCOMPARE(SplitScriptFile(plain), expected);
        const QString utf8Bom = dir.filePath(QStringLiteral("bom8.sql"));
        QVERIFY(WriteTestFile(utf8Bom, "\xEF\xBB\xBF" + text.toUtf8()));
        QCOMPARE(SplitScriptFile(utf8Bom), expected);
        const QString utf16 = dir.filePath(QStringLiteral("bom16.sql"));
        QStringEncoder encoder(QStringConverter::Utf16LE, QStringConverter::Flag::WriteBom);
        QVERIFY(WriteTestFile(utf16, encoder.encode(text)));
        QCOMPARE(SplitScriptFile(utf16), expected);
        QVERIFY_THROWS_EXCEPTION(EVarnelError, SplitScriptFile(dir.filePath(QStringLiteral("missing.sql"))));
    }

    void newDatabaseHoldsTheSeedData()
    {
        TDatabaseFixture db;
        QVERIFY(db.Create());
        QVERIFY(db.Prompts.Shown.isEmpty());
        // A fresh library holds one group, Favorites with ID 1, two journals, Patents with ID 1
        // and Dissertations with ID 2, and four styles in Templates.
        QCOMPARE(db.Scalar(QStringLiteral("SELECT ID FROM Groups WHERE Title = 'Favorites'")), 1);
        QCOMPARE(db.Scalar(QStringLiteral("SELECT Count(*) FROM Groups")), 1);
        QCOMPARE(db.Dm->GetJournalID(QStringLiteral("Patents")), 1);
        QCOMPARE(db.Dm->GetJournalID(QStringLiteral("Dissertations")), 2);
        QCOMPARE(db.Scalar(QStringLiteral("SELECT Count(*) FROM Templates")), 4);
        // Each seeded style formats every publication type.
        QCOMPARE(db.Scalar(QStringLiteral("SELECT Count(*) FROM TemplFields")), 24);
        // Counting distinct TID || TType values equal to the row count shows that no style has two
        // rows for one type: 24 rows over 4 styles is 6 types each.
        QCOMPARE(db.Scalar(QStringLiteral("SELECT Count(DISTINCT TID || TType) FROM TemplFields")), 24);
        // A new library is written at the program's current version, so it needs no upgrade on its
        // next open.
        QCOMPARE(db.Dm->StoredLibraryVersion(), TdmMain::LibraryVersion);
        QCOMPARE(db.Scalar(QStringLiteral("SELECT ID FROM Templates WHERE Title = 'Carbon'")), 4);
        db.Dm->Open(QStringLiteral("SELECT TValue FROM TemplFields WHERE TID = 4 AND TType = 'J'"));
        db.Dm->Query().First();
        // The Carbon style's J template is compared character for character, backslashes included.
        QCOMPARE(db.Dm->Query().AsString(0), QStringLiteral("%ld. %pt. %jd %jy; \\b %jv\\b0[(%ji)]:%ps-%pe."));
        QCOMPARE(db.Scalar(QStringLiteral("SELECT Count(*) FROM Templates WHERE Extra IS NULL")), 4);
        QCOMPARE(db.Scalar(QStringLiteral("SELECT MON$PAGE_SIZE FROM MON$DATABASE")), TdmMain::PageSize);
        TStatRecord stats;
        db.Dm->GetStats(stats);
        QCOMPARE(stats.Journals, 2);
        QCOMPARE(stats.Papers, 0);
    }

    // The change log: what another connection wrote or deleted after a change number, papers (their authors
    // too), journals, groups and memberships; a membership given again is no deletion; asked again from the
    // number returned, nothing.
    void changeLog()
    {
        TDatabaseFixture db;
        QVERIFY(db.Create());
        TRecordingPrompts otherPrompts;
        // A second TdmMain on the same file acts as the other connection; its writes are what
        // ChangesSince on db.Dm must report.
        TdmMain other(otherPrompts, [] { return QString(); });
        other.SetDBFileName(db.DBFileName());
        QVERIFY(other.Connect());
        const quint64 start = db.Dm->LastChange(); // the seed data came before the log
        QVERIFY(db.Dm->ChangesSince(start).Empty());

        const int wear = AddTestJournal(other, QStringLiteral("Wear"));
        TPaperRecord paper;
        paper.JID = wear;
        paper.PType = u'J';
        paper.Title = QStringLiteral("Thin films");
        paper.AuthorList = {{0, QStringLiteral("Ivan"), QStringLiteral("Ivanov")}};
        const int id = other.UpdatePaper(paper);
        const int group = AddTestGroup(other, QStringLiteral("Cited"));
        other.AddToGroup(group, TPaperRefs {&paper});
        // Each list holds the IDs written since start: the paper appears once in Papers though its
        // author row was written in the same call.
        TdmMain::TLibraryChanges changes = db.Dm->ChangesSince(start);
        QCOMPARE(changes.Papers, QList<int> {id});
        QCOMPARE(changes.Journals, QList<int> {wear});
        QCOMPARE(changes.Groups, QList<int> {group});
        QCOMPARE(changes.Memberships, (QList<QPair<int, int>> {{group, id}}));
        QVERIFY(changes.DeletedPapers.isEmpty() && changes.DeletedMemberships.isEmpty());
        // Last is the newest change number, the same as the writing connection sees; reading again
        // from it gives nothing, so a caller keeps it for its next read.
        QCOMPARE(changes.Last, other.LastChange());
        QVERIFY(db.Dm->ChangesSince(changes.Last).Empty());

        // An author renamed by itself stamps the paper.
        quint64 last = changes.Last;
        // The raw update touches only Authors, yet the paper shows in Papers while journals and
        // memberships stay empty.
        other.ExecTransaction(QStringLiteral("UPDATE Authors SET \"LAST\" = 'Ivanoff' WHERE PID = %1").arg(id));
        changes = db.Dm->ChangesSince(last);
        QCOMPARE(changes.Papers, QList<int> {id});
        QVERIFY(changes.Journals.isEmpty() && changes.Memberships.isEmpty());

        // Out of the group and back: no deletion; out again: one.
        last = changes.Last;
        // Deleting and adding back within one interval reports the membership as changed, not
        // deleted.
        other.DeleteFromGroup(group, TPaperRefs {&paper});
        other.AddToGroup(group, TPaperRefs {&paper});
        changes = db.Dm->ChangesSince(last);
        QCOMPARE(changes.Memberships, (QList<QPair<int, int>> {{group, id}}));
        QVERIFY(changes.DeletedMemberships.isEmpty());
        last = changes.Last;
        other.DeleteFromGroup(group, TPaperRefs {&paper});
        changes = db.Dm->ChangesSince(last);
        QCOMPARE(changes.DeletedMemberships, (QList<QPair<int, int>> {{group, id}}));

        // The journal deleted takes its papers and their memberships with it.
        other.AddToGroup(group, TPaperRefs {&paper});
        // last is taken after the membership is added again, so that write is left out of the next
        // read and only the effects of the journal's deletion show.
        last = db.Dm->LastChange();
        // Deleting the journal reports the journal, its paper and the paper's membership as
        // deletions and none of them as changes.
        other.DeleteJournal(wear);
        changes = db.Dm->ChangesSince(last);
        QCOMPARE(changes.DeletedJournals, QList<int> {wear});
        QCOMPARE(changes.DeletedPapers, QList<int> {id});
        QCOMPARE(changes.DeletedMemberships, (QList<QPair<int, int>> {{group, id}}));
        QVERIFY(changes.Papers.isEmpty() && changes.Memberships.isEmpty());
        // The group's deletion shows only in DeletedGroups.
        other.DeleteGoup(group);
        QCOMPARE(db.Dm->ChangesSince(changes.Last).DeletedGroups, QList<int> {group});
    }

    // A library of version 3 gets the change log when it is opened.
    void changeLogAddedToAnOlderLibrary()
    {
        TDatabaseFixture db;
        QVERIFY(db.Create());
        // Dropping the log's triggers, table, indexes, ChangeNo columns and sequence, and
        // restarting GEN_VARNEL_VERSION at 3, makes a fresh library look like one of version 3, as
        // the check below confirms.
        for (const char *statement : {"DROP TRIGGER PAPERS_CHANGED", "DROP TRIGGER JOURNALS_CHANGED", "DROP TRIGGER GROUPS_CHANGED",
                 "DROP TRIGGER GROUPLIST_CHANGED", "DROP TRIGGER AUTHORS_CHANGED", "DROP TRIGGER PAPERS_GONE",
                 "DROP TRIGGER JOURNALS_GONE", "DROP TRIGGER GROUPS_GONE", "DROP TRIGGER GROUPLIST_GONE",
                 "DROP TABLE DELETED_ROWS", "DROP INDEX PAPERS_CHANGENO", "DROP INDEX JOURNALS_CHANGENO",
                 "DROP INDEX GROUPS_CHANGENO", "DROP INDEX GROUPLIST_CHANGENO", "ALTER TABLE Papers DROP ChangeNo",
                 "ALTER TABLE Journals DROP ChangeNo", "ALTER TABLE Groups DROP ChangeNo", "ALTER TABLE GroupList DROP ChangeNo",
                 "DROP SEQUENCE GEN_CHANGES", "ALTER SEQUENCE GEN_VARNEL_VERSION RESTART WITH 3"})
            db.Dm->ExecTransaction(QString::fromLatin1(statement));
        QCOMPARE(db.Dm->StoredLibraryVersion(), 3);
        QCOMPARE(db.Scalar(QStringLiteral("SELECT Count(*) FROM RDB$RELATIONS WHERE RDB$RELATION_NAME = 'DELETED_ROWS'")), 0);
        db.Dm->Disconnect();
        // Reopened with no update script, the library is brought to LibraryVersion on opening.
        QVERIFY(db.Dm->OpenLibrary(db.DBFileName(), QString(), false));
        QCOMPARE(db.Dm->StoredLibraryVersion(), 0 + TdmMain::LibraryVersion);
        const quint64 before = db.Dm->LastChange();
        // A paper added and then deleted after the upgrade reaches the log both times, so the
        // upgrade put the change log in place.
        const int id = db.AddPaper(db.AddJournal(QStringLiteral("Wear")), QStringLiteral("After the upgrade"));
        QCOMPARE(db.Dm->ChangesSince(before).Papers, QList<int> {id});
        db.Dm->DeletePaper(id);
        QCOMPARE(db.Dm->ChangesSince(before).DeletedPapers, QList<int> {id});
    }

    // A library of an older version opened: the match keys of its papers are filled, the seeded styles the user
    // left as they were get their further templates, a style the user changed keeps its own, and the upgrade
    // runs once.
    void olderLibraryIsUpgraded()
    {
        TDatabaseFixture db;
        QVERIFY(db.Create());
        // The statements remove the version sequence and the match-key columns with their indexes,
        // delete the seeded C, D and P templates, edit style 2's J template as a user would, and
        // add two papers with no keys, one with a DOI in link form and upper case.
        for (const char *statement :
            {"DROP SEQUENCE GEN_VARNEL_VERSION", "DROP INDEX PAPERS_DOIKEY", "DROP INDEX PAPERS_TITLEKEY",
                "DROP INDEX PAPERS_FILENAME", "DROP INDEX PAPERS_CITEKEY",
                "ALTER TABLE Papers DROP DoiKey, DROP TitleKey, DROP CiteKey",
                "INSERT INTO Papers (JID, Title, FileName) VALUES (1, 'The patent', 'W1')",
                "DELETE FROM TemplFields WHERE TType IN ('C', 'D', 'P')",
                "UPDATE TemplFields SET TValue = '%fn (%jy)' WHERE TID = 2 AND TType = 'J'",
                "INSERT INTO Papers (JID, Title, DOI, FileName) VALUES (1, 'A Patent.', 'https://doi.org/10.1000/ABC', "
                "'OLD')"})
            db.Dm->ExecTransaction(QString::fromLatin1(statement));
        db.Dm->Disconnect();
        QVERIFY(db.Dm->OpenLibrary(db.DBFileName(), QString(), false));
        QCOMPARE(db.Dm->StoredLibraryVersion(), 0 + TdmMain::LibraryVersion);
        QCOMPARE(db.Dm->PapersWithDoi(QStringLiteral("10.1000/abc")).size(), 1);
        QCOMPARE(db.Dm->PapersWithTitle(QStringLiteral("a patent")).size(), 1);
        // Every paper got a citation key from the pattern, unique: the second "anonpatent" is "anonpatenta".
        db.Dm->Open(QStringLiteral("SELECT Title, CiteKey FROM Papers ORDER BY ID"));
        QStringList keys;
        for (db.Dm->Query().First(); !db.Dm->Query().Eof(); db.Dm->Query().Next())
            keys << db.Dm->Query().AsString(0) + u'=' + db.Dm->Query().AsString(1);
        // Ordering by ID shows the earlier paper keeps the plain key and the later one takes the
        // suffix.
        QCOMPARE(keys, QStringList({QStringLiteral("The patent=anonpatent"), QStringLiteral("A Patent.=anonpatenta")}));
        // Style 2, whose J template was edited, keeps only its three remaining rows; styles 1, 3
        // and 4 get the three deleted types back and reach six each.
        QCOMPARE(db.Scalar(QStringLiteral("SELECT Count(*) FROM TemplFields WHERE TID = 2")), 3);
        for (const int style : {1, 3, 4})
            QCOMPARE(db.Scalar(QStringLiteral("SELECT Count(*) FROM TemplFields WHERE TID = %1").arg(style)), 6);
        // Once upgraded it is left alone: a template the user then deletes does not come back.
        db.Dm->ExecTransaction(QStringLiteral("DELETE FROM TemplFields WHERE TID = 1 AND TType = 'P'"));
        db.Dm->Disconnect();
        QVERIFY(db.Dm->OpenLibrary(db.DBFileName(), QString(), false));
        // Five rows after the second open: the upgrade did not run again to restore the deleted P
        // template.
        QCOMPARE(db.Scalar(QStringLiteral("SELECT Count(*) FROM TemplFields WHERE TID = 1")), 5);
        // The whole upgrade, both opens included, showed no message.
        QVERIFY(db.Prompts.Shown.isEmpty());
    }

    void textsCompareWithoutLetterCaseButKeepAccents()
    {
        TDatabaseFixture db;
        QVERIFY(db.Create());
        const int id = db.AddJournal(QStringLiteral("Äbc Straße"));
        QVERIFY(id > 2);
        // Lookups ignore letter case, accented letters included (Ä and ä, ß kept), but do not drop
        // accents: 'Abc Straße' does not find 'Äbc Straße' and gives 0.
        QCOMPARE(db.Dm->GetJournalID(QStringLiteral("äBC STRAßE")), id);
        QCOMPARE(db.Dm->GetJournalID(QStringLiteral("Abc Straße")), 0);
        const int paper = db.AddPaper(id, QStringLiteral("Ŝtudy of Œuvres"));
        // A plain SQL equality behaves the same, with ŝ against Ŝ and œ against Œ, so the rule
        // holds in the database itself and not only in GetJournalID.
        QCOMPARE(db.Scalar(QStringLiteral("SELECT ID FROM Papers WHERE Title = 'ŝTUDY OF œUVRES'")), paper);
    }

    void triggersGiveTheIdsAndCascade()
    {
        TDatabaseFixture db;
        QVERIFY(db.Create());
        db.Dm->ExecTransaction(QStringLiteral("INSERT INTO Papers (ID, JID, Title) VALUES (5, 1, 'Supplied ID')"));
        // The insert asks for ID 5 and gets ID 1: the trigger assigns the ID whatever the
        // statement supplies.
        QCOMPARE(db.Scalar(QStringLiteral("SELECT ID FROM Papers WHERE Title = 'Supplied ID'")), 1);

        const int journal = db.AddJournal(QStringLiteral("Carbon"));
        const int a = db.AddPaper(journal, QStringLiteral("A"), {}, {{0, QStringLiteral("I."), QStringLiteral("Ivanov")}});
        const int b = db.AddPaper(journal, QStringLiteral("B"), {}, {{0, QStringLiteral("P."), QStringLiteral("Petrov")}});
        const int other = db.AddPaper(1, QStringLiteral("Patent"), {}, {{0, QStringLiteral("S."), QStringLiteral("Sidorov")}});
        TPapers members;
        for (int id : {a, b, other}) {
            members.push_back(std::make_unique<TPaperRecord>());
            members.back()->ID = id;
        }
        // All three papers join group 1, Favorites, each with its one author.
        db.Dm->AddToGroup(1, members);
        db.Dm->DeleteJournal(journal);
        // Deleting the journal removed its two papers, their authors and their memberships; only
        // the patent in journal 1, with its one author and membership, remains.
        QCOMPARE(db.Scalar(QStringLiteral("SELECT Count(*) FROM Papers WHERE JID = %1").arg(journal)), 0);
        QCOMPARE(db.Scalar(QStringLiteral("SELECT Count(*) FROM Authors")), 1);
        QCOMPARE(db.Scalar(QStringLiteral("SELECT Count(*) FROM GroupList")), 1);
        QCOMPARE(db.Scalar(QStringLiteral("SELECT PID FROM GroupList")), other);
        // Journal 1 holds the patents: deleting it removes every one of them.
        db.Dm->DeleteJournal(1);
        QCOMPARE(db.Scalar(QStringLiteral("SELECT Count(*) FROM Papers")), 0);
        QCOMPARE(db.Scalar(QStringLiteral("SELECT Count(*) FROM GroupList")), 0);
    }

    void readAndWriteFailures()
    {
        TDatabaseFixture db;
        QVERIFY(db.Create());
        // A failing read returns 0, shows the structure-mismatch message once and leaves the query
        // at its end, so a caller reading it finds no rows.
        QCOMPARE(db.Dm->Open(QStringLiteral("SELECT * FROM NoSuchTable")), 0);
        QCOMPARE(db.Prompts.Messages(), QStringList{QStringLiteral("Database Structure mismatch. Run \"Database update\" from ")});
        QVERIFY(db.Dm->Query().Eof());
        // A failing write is rolled back with everything before it in the same transaction, and not reported.
        db.Dm->ExecTransaction(QStringLiteral("INSERT INTO Groups (Title) VALUES (NULL)"));
        // Shown still holds only the earlier message, so the failed write added none.
        QCOMPARE(db.Prompts.Shown.size(), 1);
        // Groups still has only the seeded row.
        QCOMPARE(db.Scalar(QStringLiteral("SELECT Count(*) FROM Groups")), 1);
        // Exec, unlike ExecTransaction, throws EVarnelError when the statement fails.
        QVERIFY_THROWS_EXCEPTION(EVarnelError, db.Dm->Exec(QStringLiteral("DELETE FROM NoSuchTable")));
    }

    void checkDBStructureAndUpdate()
    {
        TDatabaseFixture db;
        QVERIFY(db.Create());
        // CheckDBStructure returns true when the structure is out of date: false for a fresh
        // library, true once Papers.Added is dropped.
        QVERIFY(!db.Dm->CheckDBStructure());
        db.Dm->ExecTransaction(QStringLiteral("ALTER TABLE Papers DROP Added"));
        QVERIFY(db.Dm->CheckDBStructure());
        db.Dm->Disconnect();

        // Outdated and no update script: the user is told.
        QVERIFY(db.Dm->OpenLibrary(db.DBFileName(), db.Dir.filePath(QStringLiteral("update.sql")), false));
        QVERIFY(db.Prompts.Messages().contains(QStringLiteral("Update of the database structure is required! Visit the program web-site")));

        // With a script each statement stands alone: the failing one does not undo the others.
        QVERIFY(WriteTestFile(db.Dir.filePath(QStringLiteral("update.sql")),
                 "\xEF\xBB\xBF/* structure 2 */\nALTER TABLE Papers ADD Added DATE;\n--@@\nALTER TABLE NoSuchTable ADD X INTEGER;\n--@@\n"
                 "INSERT INTO Groups (Title) VALUES ('Über');\n"));
        // Shown is cleared so that the next check sees only what this open adds.
        db.Prompts.Shown.clear();
        QVERIFY(db.Dm->OpenLibrary(db.DBFileName(), db.Dir.filePath(QStringLiteral("update.sql")), false));
        QVERIFY(db.Prompts.Shown.isEmpty());
        // The failure showed no message, the Added column is back, and the insert after the
        // failing statement ran; 'über' finds 'Über' by the letter-case rule above.
        QVERIFY(!db.Dm->CheckDBStructure());
        QCOMPARE(db.Scalar(QStringLiteral("SELECT Count(*) FROM Groups WHERE Title = 'über'")), 1);
        // UpdateDB throws EVarnelError for a script that does not exist.
        QVERIFY_THROWS_EXCEPTION(EVarnelError, db.Dm->UpdateDB(db.Dir.filePath(QStringLiteral("missing.sql"))));
    }

    void openLibraryCreatesOrRefuses()
    {
        TDatabaseFixture db;
        // The fixture's Dm is replaced and Create is not called, so no database file exists before
        // the open below.
        db.Dm = std::make_unique<TdmMain>(db.Prompts, [] { return QStringLiteral("/tmp/"); });
        // No file yet: a new library is created with its folder.
        QVERIFY(db.Dm->OpenLibrary(db.DBFileName(), QString(), false));
        QCOMPARE(db.Dm->GetJournalID(QStringLiteral("Patents")), 1);
        db.Dm->Disconnect();
        // A file that is no database is not connected, and nothing is shown for it here.
        const QString junk = db.Dir.filePath(QStringLiteral("junk.gdb"));
        // A file of 16384 'x' bytes stands where a library is expected, but is no database.
        QVERIFY(WriteTestFile(junk, QByteArray(16384, 'x')));
        QVERIFY(!db.Dm->OpenLibrary(junk, QString(), false));
        QVERIFY(!db.Dm->Connected());
        QVERIFY(db.Prompts.Shown.isEmpty());
        // With no connection, a read returns 0.
        QCOMPARE(db.Dm->Open(QStringLiteral("SELECT * FROM Papers")), 0);
        // A database that cannot be created is reported.
        db.Dm->SetDBFileName(junk + QStringLiteral("/inside.gdb"));
        QVERIFY(!db.Dm->CreateDatabase());
        QVERIFY(db.Prompts.Messages().contains(QStringLiteral("Can't create database file !")));
    }

    void selectIds_data()
    {
        // The run holds 1500 even IDs from 100 to 3098; 3100 is added in the row itself.
        QList<int> run;
        for (int id = 100; id < 3100; id += 2)
            run << id;
        QList<int> everyThird;
        for (int id = 0; id < 300; id += 3)
            everyThird << id;
        QTest::addColumn<QList<int>>("ids");
        QTest::addColumn<QString>("runs");
        QTest::addColumn<QList<int>>("listed");
        // A run of close IDs is read as one range however the list is ordered or repeated: gaps of
        // 2 join 100 to 3100 into one range, while 3, 5 and 3103, 3 past the run, stay listed,
        // sorted.
        QTest::newRow("run of close IDs, unsorted and repeated")
            << (QList<int>{5, 3} + run + QList<int>{100, 3100, 3103}) << QStringLiteral("100-3100") << QList<int>{3, 5, 3103};
        // A gap of 3 ends any run, so every ID here is listed.
        QTest::newRow("IDs 3 apart are looked up") << everyThird << QString() << everyThird;
        // Even without gaps, a run of 15 IDs stays listed, so a range needs more.
        QTest::newRow("15 consecutive IDs are too few for a range")
            << QList<int>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15} << QString()
            << QList<int>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15};
        QTest::newRow("none") << QList<int>{} << QString() << QList<int>{};
    }

    // Which IDs a list reads by ranges and which one by one.
    void selectIds()
    {
        QFETCH(QList<int>, ids);
        QFETCH(QString, runs);
        QFETCH(QList<int>, listed);
        const TIdSelection selection = SelectIds(ids);
        QStringList ranges;
        // Runs are printed as first-last and joined by spaces, so an empty string means no ranges.
        for (const auto &[first, last] : selection.Runs)
            ranges << QStringLiteral("%1-%2").arg(first).arg(last);
        QCOMPARE(ranges.join(u' '), runs);
        QCOMPARE(selection.Listed, listed);
    }

    void serverNames_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("server");
        // Names of the host:path and host/port:path forms, an address included, count as server
        // names; a path starting with / does not, even with a colon further in.
        QTest::newRow("host") << QStringLiteral("dbhost:/srv/lib.fdb") << true;
        QTest::newRow("host and port") << QStringLiteral("dbhost/3051:/srv/lib.fdb") << true;
        QTest::newRow("address") << QStringLiteral("127.0.0.1:/srv/lib.fdb") << true;
        QTest::newRow("local path") << QStringLiteral("/home/u/.local/share/Varnel/Database/varnel.gdb") << false;
        QTest::newRow("local path with colon") << QStringLiteral("/data/a:b/varnel.gdb") << false;
    }

    void serverNames()
    {
        QFETCH(QString, name);
        QFETCH(bool, server);
        QCOMPARE(TdmMain::IsServerName(name), server);
    }

    // The desktop program and the command-line tool work on one library at the same time, however each was
    // started: from a desktop session (its runtime folder), or from cron (none, another temporary folder).
    void twoProcessesShareOneLibrary_data()
    {
        QTest::addColumn<bool>("ownRuntimeFolder");
        QTest::addColumn<bool>("noRuntimeFolder");
        QTest::newRow("the same environment") << false << false;
        QTest::newRow("a session's runtime folder") << true << false;
        QTest::newRow("a cron job's environment") << false << true;
    }

    void twoProcessesShareOneLibrary()
    {
        QFETCH(bool, ownRuntimeFolder);
        QFETCH(bool, noRuntimeFolder);
        TDatabaseFixture db;
        QVERIFY(db.Create());
        const int journal = db.AddJournal(QStringLiteral("Shared"));
        QCOMPARE(db.Scalar(QStringLiteral("SELECT Count(*) FROM Papers")), 0);

        QProcess peer;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        if (ownRuntimeFolder) {
            const QString runtime = db.Dir.filePath(QStringLiteral("runtime"));
            QVERIFY(QDir().mkpath(runtime));
            // The peer's runtime folder is the session kind, open to its owner only.
            QVERIFY(QFile::setPermissions(runtime, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner));
            environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime);
        }
        if (noRuntimeFolder) {
            environment.remove(QStringLiteral("XDG_RUNTIME_DIR"));
            // Without XDG_RUNTIME_DIR the peer is given a temporary folder other than this
            // process's.
            environment.insert(QStringLiteral("TMPDIR"), db.Dir.path());
        }
        peer.setProcessEnvironment(environment);
        // The peer program opens the library while this process stays attached and, given the
        // journal ID, writes a paper to it; journals=3 counts the two seeded journals and Shared.
        peer.start(QStringLiteral(VARNEL_DB_PEER), {db.DBFileName(), QString::number(journal)});
        QVERIFY(peer.waitForFinished(60000));
        // The peer's standard error becomes the failure message.
        QVERIFY2(peer.exitCode() == 0, peer.readAllStandardError().constData());
        QCOMPARE(peer.readAllStandardOutput().trimmed(), QByteArray("journals=3"));

        // This process, still attached, sees the other's paper and can write beside it.
        QCOMPARE(db.Scalar(QStringLiteral("SELECT Count(*) FROM Papers WHERE JID = %1").arg(journal)), 1);
        // This process can still write after the peer, so the peer left the file usable for both.
        QVERIFY(db.AddPaper(journal, QStringLiteral("From the program")) > 0);
        QCOMPARE(db.Scalar(QStringLiteral("SELECT Count(*) FROM Papers")), 2);
    }
};

QTEST_GUILESS_MAIN(TestDatabase)
#include "tst_database.moc"
