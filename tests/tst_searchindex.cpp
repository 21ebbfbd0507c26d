/*
 * Checks the full-text index against real libraries made by TDatabaseFixture. One shared index
 * over four papers serves the data-driven query, accent and ranking tests. The change-log,
 * verification, PDF-text and interrupted-build tests each make their own library and index in a
 * temporary folder. Each index is opened for writing before CatchUp fills it from the data module;
 * Matching, Search and PaperCount then read the result. Found turns matched paper ids back into
 * the labels given to Add, so expected results read as short sorted lists.
 */
#include "DatabaseFixture.h"
#include "TestPdfs.h"
#include "exchange/Backup.h"
#include "search/SearchIndex.h"
#include "search/SearchText.h"
#include "shell/PaperFiles.h"

#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>

// The search index over a real library: the query language, accents, the index kept current through the
// library's change log (edits, deletions, a journal renamed, another process), PDF text, and a build that stops
// half way and goes on.
class TestSearchIndex : public QObject
{
    Q_OBJECT

    TDatabaseFixture FDb;
    // Holds the shared index for the whole run; FIndex is declared after it and so is destroyed
    // first, before the folder goes.
    QTemporaryDir FIndexDir;
    // Made in initTestCase once the four papers exist, so every data row queries the same library.
    std::unique_ptr<TSearchIndex> FIndex;
    QHash<QString, int> FPapers; // by label

    // Adds a journal paper and records its id under label, returning that id.
    int Add(const QString &label, const QString &journal, const QString &abbrv, const QString &title,
        const TAuthorList &authors, int year, const QString &keywords, const QString &abstract,
        const QString &doi = QString(), const QString &key = QString())
    {
        // A journal is looked up by title and created only when the lookup gives 0. Only then is
        // abbrv stored, so a later paper in an existing journal passing an empty abbreviation
        // leaves the first one's in place.
        int jid = FDb.Dm->GetJournalID(journal);
        if (!jid) {
            jid = FDb.AddJournal(journal);
            TJournalRecord record = *FDb.Dm->GetJournal(jid);
            record.Abbrv = abbrv;
            FDb.Dm->UpdateJournal(record);
        }
        TPaperRecord paper;
        paper.JID = jid;
        paper.Journal = FDb.Dm->GetJournal(jid);
        paper.PType = u'J';
        paper.Title = title;
        paper.AuthorList = authors;
        paper.Year = year;
        paper.Keywords = keywords;
        paper.Abst = abstract;
        paper.DOI = doi;
        paper.CiteKey = key;
        // The id UpdatePaper returns is the one the index reports, so it is the value FPapers
        // keeps.
        const int id = FDb.Dm->UpdatePaper(paper);
        FPapers.insert(label, id);
        return id;
    }

    // The labels of the papers a query finds, sorted.
    static QStringList Found(TSearchIndex &index, const QHash<QString, int> &papers, const QString &query, bool partial = false)
    {
        QStringList labels;
        for (const int id : index.Matching(query, partial))
            labels << papers.key(id, QString::number(id));
        // Sorted so that the order Matching returns plays no part in the comparison.
        labels.sort();
        return labels;
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(FDb.Create());
        Add(QStringLiteral("film"), QStringLiteral("Applied Surface Science"), QStringLiteral("Appl. Surf. Sci."),
            QStringLiteral("Thin oxide films on silicon"), {{0, QStringLiteral("Hans"), QStringLiteral("Müller")}}, 2012,
            QStringLiteral("ellipsometry"), QStringLiteral("We grew crystals of zinc oxide by sputtering."),
            QStringLiteral("10.1016/J.APSUSC.2012.01.001"), QStringLiteral("Muller2012Films"));
        Add(QStringLiteral("graphene"), QStringLiteral("Nano Letters"), QStringLiteral("Nano Lett."),
            QStringLiteral("Graphene transistors"), {{0, QStringLiteral("Ana"), QStringLiteral("Ruiz")}}, 2009,
            QStringLiteral("electronics"), QStringLiteral("Mobility of carriers in graphene."));
        Add(QStringLiteral("stress"), QStringLiteral("Applied Surface Science"), QString(),
            QStringLiteral("Residual stress in thin coatings"), {{0, QStringLiteral("John"), QStringLiteral("Mueller")}}, 2015,
            QString(), QStringLiteral("The film thickness changes the stress."));
        Add(QStringLiteral("nordic"), QStringLiteral("Nano Letters"), QString(),
            QStringLiteral("Ørsted and the København group"), {{0, QStringLiteral("Søren"), QStringLiteral("Kierkegård")}},
            2020, QString(), QString());
        FIndex = std::make_unique<TSearchIndex>(FIndexDir.filePath(QStringLiteral("index")));
        QVERIFY(FIndex->OpenForWriting());
        // A fresh index has nothing to go on from, so the first catch-up rebuilds and indexes all
        // four papers.
        const TSearchIndex::TCatchUp built = FIndex->CatchUp(*FDb.Dm);
        QVERIFY(built.Rebuilt);
        QCOMPARE(built.Indexed, 4);
        QCOMPARE(FIndex->PaperCount(), 4);
    }

    void foldAccents_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("folded");
        QTest::newRow("umlaut") << QStringLiteral("Müller") << QStringLiteral("Muller");
        QTest::newRow("acute and cedilla") << QStringLiteral("Façade Éclair") << QStringLiteral("Facade Eclair");
        // These letters have no accent to drop; the expected text turns each into plain Latin
        // letters, with ß and Æ becoming two.
        QTest::newRow("letters of their own") << QStringLiteral("Straße Ørsted Łódź Æsir") << QStringLiteral("Strasse Orsted Lodz AEsir");
        // Folding changes no case, so an upper-case OR stays the operator.
        QTest::newRow("operators keep their case") << QStringLiteral("Müller OR Ruiz") << QStringLiteral("Muller OR Ruiz");
        // The ligature is a single character and folds into the two letters f and i.
        QTest::newRow("ligature") << QStringLiteral("ﬁlm") << QStringLiteral("film");
    }
    void foldAccents()
    {
        QFETCH(QString, text);
        QFETCH(QString, folded);
        QCOMPARE(FoldAccents(text), folded);
    }

    void queries_data()
    {
        QTest::addColumn<QString>("query");
        QTest::addColumn<bool>("partial");
        QTest::addColumn<QStringList>("expected");
        // Partial defaults to false, so only rows that say otherwise test a query whose last word
        // is still being typed.
        const auto row = [](const char *name, const QString &query, const QStringList &expected, bool partial = false) {
            QTest::newRow(name) << query << partial << expected;
        };
        const QString film = QStringLiteral("film"), graphene = QStringLiteral("graphene"),
                      stress = QStringLiteral("stress"), nordic = QStringLiteral("nordic");
        row("plain accents", QStringLiteral("muller"), {film});
        row("accented query", QStringLiteral("Müller"), {film});
        row("upper case", QStringLiteral("MÜLLER"), {film});
        row("own letters", QStringLiteral("kobenhavn orsted kierkegard"), {nordic});
        row("author field", QStringLiteral("author:muller"), {film});
        // A field limits a word to one part of the record: muller occurs only among the first
        // paper's authors.
        row("title field misses an author", QStringLiteral("title:muller"), {});
        // Words match by stem: films reaches the first paper's title and the word film in the
        // stress paper's abstract.
        row("stems", QStringLiteral("films"), {film, stress});
        row("stem of the abstract", QStringLiteral("crystal"), {film});
        row("phrase", QStringLiteral("\"thin oxide\""), {film});
        // A phrase needs its words in order, so the same two words reversed find nothing.
        row("phrase in the wrong order", QStringLiteral("\"oxide thin\""), {});
        row("AND by default", QStringLiteral("thin coatings"), {stress});
        row("OR", QStringLiteral("oxide OR graphene"), {film, graphene});
        // NOT and a leading minus both drop papers containing the word: of the two papers with
        // thin in the title, only the coatings one stays.
        row("NOT", QStringLiteral("thin NOT oxide"), {stress});
        row("minus", QStringLiteral("thin -oxide"), {stress});
        row("prefix", QStringLiteral("graph*"), {graphene});
        // Without partial, grap is a whole word that no paper has, and since words are ANDed the
        // query finds nothing.
        row("still typing", QStringLiteral("thin grap"), {}, false);
        // With partial the last word is taken as a start, so transis reaches transistors.
        row("still typing, partial", QStringLiteral("graphene transis"), {graphene}, true);
        row("year", QStringLiteral("year:2012"), {film});
        // Both ends are included: 2012 and 2015 fall inside the range, while 2009 and 2020 do not.
        row("year range", QStringLiteral("year:2010..2016"), {film, stress});
        row("year range and a word", QStringLiteral("year:2010..2016 oxide"), {film});
        row("DOI", QStringLiteral("doi:10.1016/j.apsusc.2012.01.001"), {film});
        // The DOI was stored in capitals and matches whatever the case of the query.
        row("DOI in capitals", QStringLiteral("doi:10.1016/J.APSUSC.2012.01.001"), {film});
        row("key", QStringLiteral("key:muller2012films"), {film});
        row("journal", QStringLiteral("journal:applied"), {film, stress});
        // Both papers of the journal whose stored abbreviation contains Lett. are found.
        row("journal abbreviation", QStringLiteral("journal:lett"), {graphene, nordic});
        row("keywords", QStringLiteral("keywords:ellipsometry"), {film});
        row("abstract", QStringLiteral("abstract:mobility"), {graphene});
        row("nothing", QStringLiteral("nosuchword"), {});
        // A quote left open does not make the query fail; the paper with both words is still
        // found.
        row("unbalanced quote", QStringLiteral("\"thin oxide"), {film});
    }
    void queries()
    {
        QFETCH(QString, query);
        QFETCH(bool, partial);
        QFETCH(QStringList, expected);
        QCOMPARE(Found(*FIndex, FPapers, query, partial), expected);
    }

    void rankedHitsWithPassages()
    {
        QString error;
        // The last argument receives any query error; an empty string means the search ran.
        const QList<TSearchHit> hits = FIndex->Search(QStringLiteral("stress"), 10, false, &error);
        QVERIFY(error.isEmpty());
        QCOMPARE(hits.size(), 1);
        QCOMPARE(hits[0].PaperID, FPapers.value(QStringLiteral("stress")));
        // The snippet is the passage of the abstract around the hit, printed when the check fails.
        QVERIFY2(hits[0].Snippet.contains(QStringLiteral("thickness changes the stress")), qPrintable(hits[0].Snippet));
        // A word in the title weighs more than one in the abstract alone.
        const QList<TSearchHit> films = FIndex->Search(QStringLiteral("film"), 10);
        QCOMPARE(films.size(), 2);
        QCOMPARE(films[0].PaperID, FPapers.value(QStringLiteral("film")));
        QVERIFY(films[0].Weight > films[1].Weight);
        // The limit caps the hits: two papers match film, but only one is returned.
        QCOMPARE(FIndex->Search(QStringLiteral("film"), 1).size(), 1);
    }

    // Every change reaches the index with the next catch-up, and a catch-up with nothing new does nothing.
    void keptCurrent()
    {
        // A library of its own, so its edits leave the shared index untouched.
        TDatabaseFixture db;
        QVERIFY(db.Create());
        const int jid = db.AddJournal(QStringLiteral("Journal of Brewing"));
        const int first = db.AddPaper(jid, QStringLiteral("Hops and barley"), QString(), {{0, QStringLiteral("A"), QStringLiteral("Brewer")}});
        const int second = db.AddPaper(jid, QStringLiteral("Yeast strains"));
        QTemporaryDir dir;
        TSearchIndex index(dir.filePath(QStringLiteral("index")));
        QVERIFY(index.OpenForWriting());
        QVERIFY(index.CatchUp(*db.Dm).Rebuilt);
        const QHash<QString, int> papers {{QStringLiteral("first"), first}, {QStringLiteral("second"), second}};
        const auto found = [&](const QString &query) { return Found(index, papers, query); };
        QCOMPARE(found(QStringLiteral("barley")), QStringList {QStringLiteral("first")});
        // Nothing changed since the build, so no paper is indexed again.
        QCOMPARE(index.CatchUp(*db.Dm).Indexed, 0);

        // A title edited.
        TPapers loaded = db.LoadPaper(first);
        loaded[0]->Title = QStringLiteral("Hops and wheat");
        db.Dm->UpdatePaper(*loaded[0]);
        // An edit is applied in place: no rebuild, one paper indexed again, and the old title word
        // no longer matches.
        TSearchIndex::TCatchUp caught = index.CatchUp(*db.Dm);
        QVERIFY(!caught.Rebuilt);
        QCOMPARE(caught.Indexed, 1);
        QCOMPARE(found(QStringLiteral("barley")), QStringList());
        QCOMPARE(found(QStringLiteral("wheat")), QStringList {QStringLiteral("first")});
        QCOMPARE(index.CatchUp(*db.Dm).Indexed, 0);

        // An author added: the paper is found by the new name.
        loaded[0]->AuthorList.append({0, QStringLiteral("Zoë"), QStringLiteral("Maltster")});
        db.Dm->UpdatePaper(*loaded[0]);
        // loaded still holds the edited title, so this update keeps it and adds the author.
        index.CatchUp(*db.Dm);
        QCOMPARE(found(QStringLiteral("author:maltster")), QStringList {QStringLiteral("first")});

        // The journal renamed: its papers are found by its new title.
        TJournalRecord journal = *db.Dm->GetJournal(jid);
        journal.Title = QStringLiteral("Fermentation Letters");
        db.Dm->UpdateJournal(journal);
        // The journal's title is indexed with each of its papers, so renaming it has to reach
        // both.
        index.CatchUp(*db.Dm);
        QCOMPARE(found(QStringLiteral("journal:fermentation")), (QStringList {QStringLiteral("first"), QStringLiteral("second")}));
        QCOMPARE(found(QStringLiteral("journal:brewing")), QStringList());

        // Another process adds a paper.
        QProcess peer;
        // Runs the program whose path VARNEL_DB_PEER gives, with the database file and journal id
        // as arguments; it must finish within a minute and exit with 0, and the paper it writes is
        // the one indexed next.
        peer.start(QStringLiteral(VARNEL_DB_PEER), {db.DBFileName(), QString::number(jid)});
        QVERIFY(peer.waitForFinished(60000));
        QCOMPARE(peer.exitCode(), 0);
        caught = index.CatchUp(*db.Dm);
        QCOMPARE(caught.Indexed, 1);
        QCOMPARE(found(QStringLiteral("\"other process\"")).size(), 1);

        // A paper deleted.
        db.Dm->DeletePaper(second);
        caught = index.CatchUp(*db.Dm);
        // Two papers remain: first, and the one the other process added.
        QCOMPARE(caught.Removed, 1);
        QCOMPARE(found(QStringLiteral("yeast")), QStringList());
        QCOMPARE(index.PaperCount(), 2);
        // A deletion already applied is not counted a second time.
        QCOMPARE(index.CatchUp(*db.Dm).Removed, 0);

        // Emptied (a new library in the old one's place): the index starts again.
        EmptyDatabase(*db.Dm); // raises when it cannot
        // An emptied library is reported as a rebuild, and the index ends with no papers.
        caught = index.CatchUp(*db.Dm);
        QVERIFY(caught.Rebuilt);
        QCOMPARE(index.PaperCount(), 0);
        QCOMPARE(found(QStringLiteral("wheat")), QStringList());

        // The index of another library is built again for that one.
        TDatabaseFixture other;
        QVERIFY(other.Create());
        other.AddPaper(other.AddJournal(QStringLiteral("Elsewhere")), QStringLiteral("Distillation"));
        // Given another library's data module, the index rebuilds for that library: the old words
        // are gone and the new paper is found.
        caught = index.CatchUp(*other.Dm);
        QVERIFY(caught.Rebuilt);
        QCOMPARE(index.PaperCount(), 1);
        QCOMPARE(found(QStringLiteral("wheat")), QStringList());
        QCOMPARE(found(QStringLiteral("distillation")).size(), 1);

        // A reader in this process or another sees what the writer committed.
        TSearchIndex reader(dir.filePath(QStringLiteral("index")));
        // A second index object on the same folder can search without opening for writing. Opening
        // for writing fails while the first one holds the index, and the error text says another
        // process has it.
        QCOMPARE(reader.Matching(QStringLiteral("distillation")).size(), 1);
        QString error;
        QVERIFY(!reader.OpenForWriting(&error));
        QVERIFY2(error.contains(QStringLiteral("another Varnel process")), qPrintable(error));
    }

    // Another process's transaction that wrote a paper before others' changes were seen, and committed after:
    // its number is below the last one seen, so the log alone misses it; the verification finds it.
    void verifyFindsWhatTheLogMissed()
    {
        TDatabaseFixture db;
        QVERIFY(db.Create());
        const int jid = db.AddJournal(QStringLiteral("Journal of Brewing"));
        const int late = db.AddPaper(jid, QStringLiteral("Lager yeasts"));
        QList<int> others;
        for (int i = 0; i < 80; ++i)
            others << db.AddPaper(jid, QStringLiteral("Ale number %1").arg(i));
        QTemporaryDir dir;
        TSearchIndex index(dir.filePath(QStringLiteral("index")));
        QVERIFY(index.OpenForWriting());
        index.CatchUp(*db.Dm);

        // A second data module on the same database file; its open batch keeps the title change
        // uncommitted while the fixture's connection commits the others.
        TRecordingPrompts prompts;
        TdmMain slow(prompts, [&db] { return db.Library; });
        slow.SetDBFileName(db.DBFileName());
        QVERIFY(slow.Connect());
        {
            TdmMain::TBatch batch(slow);
            TPapers papers;
            slow.GetPapersById({late}, papers);
            QCOMPARE(papers.size(), std::size_t(1));
            papers[0]->Title = QStringLiteral("Bottom-fermenting yeasts");
            slow.UpdatePaper(*papers[0]); // numbered now, committed below
            for (const int id : others) { // more changes than the catch-up asks again, committed at once
                TPapers other = db.LoadPaper(id);
                other[0]->Keywords = QStringLiteral("hops");
                db.Dm->UpdatePaper(*other[0]);
            }
            // During the batch the catch-up sees only the 80 committed changes; the title edit is
            // not visible yet.
            QCOMPARE(index.CatchUp(*db.Dm).Indexed, 80);
            batch.Commit();
        }
        index.CatchUp(*db.Dm);
        QVERIFY(index.Matching(QStringLiteral("bottom")).isEmpty()); // the log's limit
        // Verify finds and reindexes the single paper the log missed: its new title matches and
        // its old one does not, and a second Verify finds nothing left to do.
        const TSearchIndex::TCatchUp mended = index.Verify(*db.Dm);
        QCOMPARE(mended.Indexed, 1);
        QCOMPARE(index.Matching(QStringLiteral("bottom fermenting")), QList<int> {late});
        QVERIFY(index.Matching(QStringLiteral("lager")).isEmpty());
        QCOMPARE(index.Verify(*db.Dm).Indexed, 0);
    }

    // The text of a paper's PDF: read after its metadata, kept while other fields change, read again when the file
    // changes, gone when the file is.
    void pdfText()
    {
        TDatabaseFixture db;
        QVERIFY(db.Create());
        const int id = db.AddPaper(db.AddJournal(QStringLiteral("Journal of Brewing")), QStringLiteral("Old recipes"));
        TPapers loaded = db.LoadPaper(id);
        TPaperRecord &paper = *loaded[0];
        // The PDF is written at the path PaperPath gives for this paper, after its folder is made.
        const QString path = PaperPath(db.Library, paper);
        QVERIFY(QDir().mkpath(QFileInfo(path).absolutePath()));
        QVERIFY(WriteTestPdf(path, {QStringLiteral("Introduction"), QStringLiteral("The zymurgy of ancient breweries in Flanders.")}));
        // Marking the paper local is what makes the next catch-up queue its text.
        db.Dm->SetLocal(id, true);

        QTemporaryDir dir;
        TSearchIndex index(dir.filePath(QStringLiteral("index")));
        QVERIFY(index.OpenForWriting());
        // CatchUp only queues the text; its words are not found until IndexTexts reads the file,
        // counts the one text read and leaves none pending.
        QCOMPARE(index.CatchUp(*db.Dm).TextsPending, 1);
        QVERIFY(index.Matching(QStringLiteral("zymurgy")).isEmpty());
        QCOMPARE(index.IndexTexts(*db.Dm), 1);
        QCOMPARE(index.TextsPending(), 0);
        // Text has its own field: text: finds its words, and an unprefixed query finds two text
        // words together.
        QCOMPARE(index.Matching(QStringLiteral("text:zymurgy")), QList<int> {id});
        QCOMPARE(index.Matching(QStringLiteral("zymurgy flanders")), QList<int> {id});
        // Field prefixes keep text and metadata apart in both directions.
        QVERIFY(index.Matching(QStringLiteral("title:zymurgy")).isEmpty());
        QVERIFY(index.Matching(QStringLiteral("text:recipes")).isEmpty());
        const QList<TSearchHit> hits = index.Search(QStringLiteral("breweries"), 5);
        QCOMPARE(hits.size(), 1);
        QVERIFY2(hits[0].Snippet.contains(QStringLiteral("zymurgy of ancient breweries")), qPrintable(hits[0].Snippet));

        loaded = db.LoadPaper(id);
        loaded[0]->Title = QStringLiteral("Older recipes");
        db.Dm->UpdatePaper(*loaded[0]);
        // A metadata edit keeps the text already read; nothing is queued, and one query can join a
        // text word with the new title word.
        QCOMPARE(index.CatchUp(*db.Dm).TextsPending, 0);
        QCOMPARE(index.Matching(QStringLiteral("zymurgy older")), QList<int> {id});

        // The title gave the file a new name.
        const QString renamed = PaperPath(db.Library, *db.LoadPaper(id)[0]);
        QVERIFY(renamed != path);
        // The file now lies under the renamed path. It is replaced by a PDF with other text, and
        // marking it local again queues a fresh read.
        QVERIFY(QFile::remove(renamed));
        QVERIFY(WriteTestPdf(renamed, {QStringLiteral("A treatise on oenology and cellar practice.")}));
        db.Dm->SetLocal(id, true);
        QCOMPARE(index.CatchUp(*db.Dm).TextsPending, 1);
        QCOMPARE(index.IndexTexts(*db.Dm), 1);
        QCOMPARE(index.Matching(QStringLiteral("oenology")), QList<int> {id});
        // The new text replaces the old, and nothing of the first PDF still matches.
        QVERIFY(index.Matching(QStringLiteral("zymurgy")).isEmpty());

        // Marking the file gone drops its text but keeps the paper's metadata searchable.
        db.Dm->SetLocal(id, false);
        QCOMPARE(index.CatchUp(*db.Dm).TextsPending, 0);
        QVERIFY(index.Matching(QStringLiteral("oenology")).isEmpty());
        QCOMPARE(index.Matching(QStringLiteral("older")), QList<int> {id});
    }

    // A first build stopped after its first slice goes on from there, and changes made meanwhile are not lost.
    void stoppedBuildGoesOn()
    {
        TDatabaseFixture db;
        QVERIFY(db.Create());
        const int jid = db.AddJournal(QStringLiteral("Big Journal"));
        {
            // The 2500 papers are written together in one batch before the index exists.
            TdmMain::TBatch batch(*db.Dm);
            for (int i = 0; i < 2500; ++i)
                db.AddPaper(jid, QStringLiteral("Paper number %1").arg(i));
            batch.Commit();
        }
        QTemporaryDir dir;
        TSearchIndex index(dir.filePath(QStringLiteral("index")));
        QVERIFY(index.OpenForWriting());
        std::atomic<bool> stop {false};
        int reported = 0;
        // The callback raises stop on its first call, and the build halts after its first slice:
        // done reads 2000 of 2500, and the index holds those 2000.
        index.CatchUp(*db.Dm, [&](int done, int total) {
            reported = done;
            QCOMPARE(total, 2500);
            stop = true;
        }, &stop);
        QCOMPARE(reported, 2000);
        QCOMPARE(index.PaperCount(), 2000);
        const int last = db.AddPaper(jid, QStringLiteral("Written while the index was built"));
        // The next catch-up goes on without a rebuild and takes the 500 papers left plus the new
        // one: 2000 + 500 + 1 = 2501.
        const TSearchIndex::TCatchUp rest = index.CatchUp(*db.Dm);
        QVERIFY(!rest.Rebuilt);
        QCOMPARE(index.PaperCount(), 2501);
        QCOMPARE(index.Matching(QStringLiteral("\"while the index\"")), QList<int> {last});
    }
};

// Makes a main that runs the private slots in declaration order, with initTestCase first.
QTEST_MAIN(TestSearchIndex)
#include "tst_searchindex.moc"
