#include "DatabaseFixture.h"
#include "HeadlessWriter.h"
#include "TestFiles.h"
#include "WriterDocument.h"
#include "csl/CslStyle.h"
#include "shell/VarnelError.h"
#include "styles/Templater.h"
#include "wordlink/CitationSource.h"
#include "wordlink/WordHelper.h"

#include <QMap>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <tuple>

// The word-link operations on a real LibreOffice Writer: a headless soffice listening on a loopback port with a
// throwaway profile, started for this suite and stopped at the end. The library holds five
// papers of "Wear" in the group "Cited", in their order.
class TestWriter : public QObject
{
    Q_OBJECT

    std::unique_ptr<THeadlessWriter> FOffice;
    TWriterConnection *FWriter = nullptr;
    std::unique_ptr<TDatabaseFixture> FDb;
    TPapers FPapers;
    int FGroup = 0;
    TTemplateRecord FStyle;
    TTemplater FTemplater;
    QElapsedTimer FClock;

    TPaperRecord *Paper(int index) { return FPapers[std::size_t(index)].get(); }

    // The reference line of a paper as the reader sees it: the style's bold switches gone.
    QString Plain(const QString &line)
    {
        QString plain = line;
        plain.remove(QStringLiteral("\\b0"));
        plain.remove(QStringLiteral("\\b "));
        return plain;
    }

    QStringList Tags(TWriterDocument &document)
    {
        QStringList tags;
        for (int index = 1; index <= document.FieldCount(); ++index)
            tags << CitationTag(document.FieldCode(index));
        return tags;
    }

private Q_SLOTS:
    void initTestCase()
    {
        FClock.start();
        FOffice = std::make_unique<THeadlessWriter>();
        FWriter = &FOffice->Connection();
        qInfo("soffice listening after %lld ms", FClock.elapsed());

        FDb = std::make_unique<TDatabaseFixture>();
        QVERIFY(FDb->Create());
        const int wear = FDb->AddJournal(QStringLiteral("Wear"));
        for (int i = 1; i <= 5; ++i) {
            const int id = FDb->AddPaper(wear, QStringLiteral("Paper %1").arg(i), QString(),
                {{0, QStringLiteral("Ivan"), QStringLiteral("Ivanov")}}, u'J', QString::number(10 * i));
            TPapers loaded = FDb->LoadPaper(id);
            FPapers.push_back(std::move(loaded.front()));
        }
        FGroup = AddTestGroup(*FDb->Dm, QStringLiteral("Cited"));
        FDb->Dm->AddToGroup(FGroup, PaperRefs(FPapers));
        FDb->Dm->GetTemplateByTitle(QStringLiteral("Carbon"), FStyle);
        QCOMPARE(FTemplater.SetTemplate(&FStyle), TErrorType::ErFine);
    }

    void cleanupTestCase()
    {
        FWriter = nullptr;
        FOffice.reset();
        FPapers.clear();
        FDb.reset();
        qInfo("the Writer suite took %lld ms", FClock.elapsed());
    }

    // Nothing listening: the user is told that Writer is not running and how to start it.
    void notRunning()
    {
        const QString connection = THeadlessWriter::FreeLoopbackConnection();
        try {
            TWriterConnection writer(connection);
            QFAIL("connected to nothing");
        } catch (const EVarnelError &error) {
            QVERIFY2(error.Message().startsWith(QStringLiteral("Error. LibreOffice Writer is not running!")),
                qPrintable(error.Message()));
            QVERIFY(error.Message().contains(QStringLiteral("soffice --accept=\"") + connection));
        }
    }

    // Two citations of one paper and one of another: two sources, three fields numbered by first citation; the
    // reference list pasted at the cursor lists each paper once with the style's bold volume; then the
    // citations become text and adjacent ones merge.
    void citeListAndText()
    {
        std::unique_ptr<TWriterDocument> document = FWriter->NewDocument();
        TWordHelper helper(*document, *FDb->Dm, FDb->Prompts);
        helper.FTemplater = &FTemplater;
        document->TypeText(QStringLiteral("Friction "));
        helper.AddCitations({Paper(0)}, true);
        document->TypeText(QStringLiteral(" and wear "));
        helper.AddCitations({Paper(0), Paper(1)}, false);
        document->TypeText(QStringLiteral(" or "));
        helper.AddCitations({Paper(0)}, true);
        document->TypeText(QStringLiteral(" "));
        helper.AddCitations({Paper(1)}, false);
        QCOMPARE(document->FieldCount(), 5);
        QCOMPARE(document->SourceCount(), 2);
        QCOMPARE(helper.FindCitation(Paper(1)->FileName), 2);
        QCOMPARE(Tags(*document), (QStringList {Paper(0)->FileName, Paper(0)->FileName, Paper(1)->FileName,
                                      Paper(0)->FileName, Paper(1)->FileName}));
        QCOMPARE(document->Text(), QStringLiteral("Friction [1] and wear [1][2] or [1] [2]"));

        document->GoToEnd();
        document->TypeText(QStringLiteral("\n"));
        helper.PrepareReferenses();
        const QString first = Plain(FTemplater.ParseString(*Paper(0), 1));
        const QString second = Plain(FTemplater.ParseString(*Paper(1), 2));
        QVERIFY(first.startsWith(QStringLiteral("[1] Ivanov")));
        const QStringList lines = document->Text().split(u'\n');
        QCOMPARE(lines.value(0), QStringLiteral("Friction [1] and wear [1][2] or [1] [2]"));
        QCOMPARE(lines.value(1), first);
        QCOMPARE(lines.value(2), second);
        QCOMPARE(document->BoldTexts(), (QStringList {QStringLiteral("10"), QStringLiteral("20")}));

        helper.ConvertToText();
        QCOMPARE(document->FieldCount(), 0);
        QCOMPARE(document->Text().split(u'\n').value(0), QStringLiteral("Friction [1] and wear [1][2] or [1, 2]"));
        document->Close();
    }

    // "[1] [2]" and "[3-5]" become citations of the group's papers at those places; extracting the cited
    // papers fills another group in order of first citation.
    void bracketsToCitationsAndGroup()
    {
        std::unique_ptr<TWriterDocument> document = FWriter->NewDocument();
        TWordHelper helper(*document, *FDb->Dm, FDb->Prompts);
        document->TypeText(QStringLiteral("Shown in [1] [2] and later [3-5]."));
        helper.ConvertToObjects(FGroup);
        QStringList expected;
        for (const auto &paper : FPapers)
            expected << paper->FileName;
        QCOMPARE(Tags(*document), expected);
        QCOMPARE(document->Text(), QStringLiteral("Shown in [1] [2] and later [3][4][5]."));

        const int extracted = AddTestGroup(*FDb->Dm, QStringLiteral("Extracted"));
        helper.ObjectsToGroup(extracted);
        const QStringList titles = GroupPaperTitles(*FDb->Dm, extracted);
        QCOMPARE(titles.size(), 5);
        QCOMPARE(titles.first(), QStringLiteral("Paper 1"));
        QCOMPARE(titles.last(), QStringLiteral("Paper 5"));
        document->Close();
    }

    // Citations in every part of a manuscript: the body, a table cell and a table nested in a cell, a footnote,
    // an endnote, a frame and the page header. Each is found; the reference list numbers each paper as the text
    // shows it; "Extract to group" takes every cited paper in that order; "Convert to text" leaves each number
    // where its citation stood, in whatever text that was.
    void citationsEverywhere()
    {
        std::unique_ptr<TWriterDocument> document = FWriter->NewDocument();
        TWordHelper helper(*document, *FDb->Dm, FDb->Prompts);
        helper.FTemplater = &FTemplater;
        const auto cite = [&](int paper) { helper.AddCitations({Paper(paper)}, true); };
        document->TypeText(QStringLiteral("Body "));
        cite(0);
        document->InsertNote(false);
        document->TypeText(QStringLiteral("Footnote "));
        cite(1);
        document->GoToEnd();
        document->TypeText(QStringLiteral(" then a table:\n"));
        document->InsertTable(2, 2);
        document->TypeText(QStringLiteral("Cell "));
        cite(2);
        document->GoToCell(QStringLiteral("B2"));
        document->InsertTable(1, 1);
        document->TypeText(QStringLiteral("Nested "));
        cite(3);
        document->GoToEnd();
        document->TypeText(QStringLiteral("After "));
        document->InsertNote(true);
        document->TypeText(QStringLiteral("Endnote "));
        cite(4);
        document->GoToEnd();
        document->InsertFrame();
        document->TypeText(QStringLiteral("Frame "));
        cite(0);
        document->GoToHeader();
        document->TypeText(QStringLiteral("Header "));
        cite(1);
        document->GoToEnd();
        helper.UpdateReferences();

        // Seven citations of five papers, each paper one number, the numbers 1 to 5.
        QMap<QString, QString> shownOf;
        int citations = 0;
        for (int index = 1; index <= document->FieldCount(); ++index) {
            if (document->FieldType(index) != CitationFieldType)
                continue;
            ++citations;
            const QString tag = CitationTag(document->FieldCode(index));
            const QString shown = document->FieldResult(index);
            QVERIFY2(shownOf.value(tag, shown) == shown, qPrintable(tag));
            shownOf.insert(tag, shown);
        }
        QCOMPARE(citations, 7);
        QCOMPARE(shownOf.size(), 5);
        QStringList numbers = shownOf.values();
        numbers.sort();
        QCOMPARE(numbers, (QStringList {QStringLiteral("[1]"), QStringLiteral("[2]"), QStringLiteral("[3]"),
                              QStringLiteral("[4]"), QStringLiteral("[5]")}));
        const auto numberOf = [&](int paper) { return shownOf.value(Paper(paper)->FileName).mid(1).chopped(1).toInt(); };

        // The list: line n is the paper the text shows as [n].
        document->TypeText(QStringLiteral("\n"));
        helper.PrepareReferenses();
        const QString body = document->Text();
        for (int paper = 0; paper < 5; ++paper)
            QVERIFY2(body.contains(Plain(FTemplater.ParseString(*Paper(paper), numberOf(paper)))),
                qPrintable(QStringLiteral("paper %1 as [%2] in\n%3").arg(paper).arg(numberOf(paper)).arg(body)));

        const int extracted = AddTestGroup(*FDb->Dm, QStringLiteral("Everywhere"));
        FDb->Prompts.Shown.clear();
        helper.ObjectsToGroup(extracted);
        QCOMPARE(FDb->Prompts.Messages(), QStringList());
        const QStringList titles = GroupPaperTitles(*FDb->Dm, extracted);
        QCOMPARE(titles.size(), 5);
        for (int paper = 0; paper < 5; ++paper)
            QCOMPARE(titles.value(numberOf(paper) - 1), Paper(paper)->Title);

        // Every citation becomes its number where it stood: none is left in any text, the body and the nested
        // cell read their numbers.
        helper.ConvertToText();
        QCOMPARE(document->FieldCount(), 0);
        QVERIFY(document->Text().startsWith(QStringLiteral("Body [%1]").arg(numberOf(0))));
        document->GoToHeader();
        QCOMPARE(document->TextHere(), QStringLiteral("Header [%1]").arg(numberOf(1)));
        document->Close();
    }

    // Bracketed numbers typed in table cells become citations there, and citations in cells become text there.
    void bracketsInTables()
    {
        std::unique_ptr<TWriterDocument> document = FWriter->NewDocument();
        TWordHelper helper(*document, *FDb->Dm, FDb->Prompts);
        document->TypeText(QStringLiteral("See the table\n"));
        document->InsertTable(1, 2);
        document->TypeText(QStringLiteral("First [1]"));
        document->GoToCell(QStringLiteral("B1"));
        document->TypeText(QStringLiteral("Second [2, 3]"));
        helper.ConvertToObjects(FGroup);
        QCOMPARE(Tags(*document), (QStringList {Paper(0)->FileName, Paper(1)->FileName, Paper(2)->FileName}));
        document->GoToCell(QStringLiteral("B1"));
        QCOMPARE(document->TextHere(), QStringLiteral("Second [2][3]"));
        helper.ConvertToText();
        QCOMPARE(document->FieldCount(), 0);
        document->GoToCell(QStringLiteral("A1"));
        QCOMPARE(document->TextHere(), QStringLiteral("First [1]"));
        document->GoToCell(QStringLiteral("B1"));
        QCOMPARE(document->TextHere(), QStringLiteral("Second [2][3]")); // only "] [" reads ", "
        document->Close();
    }

    // A manuscript sent as .docx: saved from .odt as .docx after a refresh (Writer writes entry numbers where
    // the tags were), opened, worked on and saved as .docx again. Its citations are still the papers: the
    // group, the list and a new citation of a paper cited before (the same number) all follow them.
    void docxRoundTrip()
    {
        QTemporaryDir folder;
        const QString odt = folder.filePath(QStringLiteral("paper.odt"));
        const QString docx = folder.filePath(QStringLiteral("paper.docx"));
        {
            std::unique_ptr<TWriterDocument> document = FWriter->NewDocument();
            TWordHelper helper(*document, *FDb->Dm, FDb->Prompts);
            document->TypeText(QStringLiteral("Known "));
            helper.AddCitations({Paper(4), Paper(1)}, true);
            document->InsertTable(1, 1);
            helper.AddCitations({Paper(2)}, false);
            document->SaveAs(odt);
            document->SaveAs(docx);
            document->Close();
        }
        for (int round = 0; round < 2; ++round) {
            std::unique_ptr<TWriterDocument> document = FWriter->OpenDocument(docx);
            QCOMPARE(Tags(*document), (QStringList {Paper(4)->FileName, Paper(1)->FileName, Paper(2)->FileName}));
            TWordHelper helper(*document, *FDb->Dm, FDb->Prompts);
            helper.FTemplater = &FTemplater;
            const int group = AddTestGroup(*FDb->Dm, QStringLiteral("From docx %1").arg(round));
            FDb->Prompts.Shown.clear();
            helper.ObjectsToGroup(group);
            QCOMPARE(FDb->Prompts.Messages(), QStringList());
            QCOMPARE(GroupPaperTitles(*FDb->Dm, group),
                (QStringList {Paper(4)->Title, Paper(1)->Title, Paper(2)->Title}));
            document->GoToEnd();
            helper.AddCitations({Paper(1)}, false);
            QCOMPARE(document->FieldResult(document->FieldCount()), QStringLiteral("[2]"));
            document->TypeText(QStringLiteral("\n"));
            helper.PrepareReferenses();
            QVERIFY(document->Text().contains(Plain(FTemplater.ParseString(*Paper(1), 2))));
            QVERIFY(!document->Text().contains(QStringLiteral("CITATION NOT FOUND")));
            // The next round opens what this one saved; the citation added here is one more to find.
            helper.ConvertToText(); // not saved: only to see that nothing is left behind
            QCOMPARE(document->FieldCount(), 0);
            document->Close();
            if (round == 0) {
                std::unique_ptr<TWriterDocument> again = FWriter->OpenDocument(docx);
                again->SaveAs(docx);
                again->Close();
            }
        }
        // Today's form, the tag as the field's identifier, is read as before: the .odt written above.
        std::unique_ptr<TWriterDocument> document = FWriter->OpenDocument(odt);
        QCOMPARE(Tags(*document), (QStringList {Paper(4)->FileName, Paper(1)->FileName, Paper(2)->FileName}));
        document->Close();
    }

    // Two hundred citations over two hundred paragraphs: each one numbered as its paper, the list of the five
    // papers in number order, and every one turned into its number.
    void twoHundredCitations()
    {
        std::unique_ptr<TWriterDocument> document = FWriter->NewDocument();
        TWordHelper helper(*document, *FDb->Dm, FDb->Prompts);
        helper.FTemplater = &FTemplater;
        for (int i = 0; i < 200; ++i) {
            document->TypeText(QStringLiteral("Paragraph %1 cites ").arg(i + 1));
            helper.AddCitations({Paper((i * 3) % 5)}, true);
            document->TypeText(QStringLiteral(".\n"));
        }
        helper.UpdateReferences();
        const std::vector<TCitationField> citations = document->Citations();
        QCOMPARE(int(citations.size()), 200);
        // Papers in order of first citation: 0, 3, 1, 4, 2.
        const int numberOfPaper[] = {1, 3, 5, 2, 4};
        for (const TCitationField &citation : citations) {
            int paper = 0;
            while (Paper(paper)->FileName != citation.Tag)
                ++paper;
            QCOMPARE(citation.Shown, QStringLiteral("[%1]").arg(numberOfPaper[paper]));
        }
        helper.PrepareReferenses();
        const QStringList lines = document->Text().split(u'\n');
        for (int paper = 0; paper < 5; ++paper)
            QCOMPARE(lines.value(199 + numberOfPaper[paper]), Plain(FTemplater.ParseString(*Paper(paper), numberOfPaper[paper])));
        helper.ConvertToText();
        QCOMPARE(document->FieldCount(), 0);
        const QStringList converted = document->Text().split(u'\n');
        QCOMPARE(converted.value(0), QStringLiteral("Paragraph 1 cites [1]."));
        QCOMPARE(converted.value(198), QStringLiteral("Paragraph 199 cites [%1].").arg(numberOfPaper[(198 * 3) % 5]));
        document->Close();
    }

    // varnel-cli writer on document files in a Writer of its own (.docx and .odt saved in place in their own
    // formats), and on the current document of the suite's Writer through --connection.
    void commandLine()
    {
        QTemporaryDir folder;
        const auto tool = [&](const QStringList &arguments) {
            QProcess process;
            process.start(QStringLiteral(VARNEL_CLI_BINARY),
                QStringList {QStringLiteral("--data-dir"), folder.filePath(QStringLiteral("data"))} + arguments);
            process.waitForStarted();
            process.closeWriteChannel();
            if (!process.waitForFinished(120000))
                process.kill();
            return std::tuple {process.exitCode(), QString::fromUtf8(process.readAllStandardOutput()),
                QString::fromUtf8(process.readAllStandardError())};
        };
        QProcess import;
        import.start(QStringLiteral(VARNEL_CLI_BINARY), {QStringLiteral("--data-dir"),
            folder.filePath(QStringLiteral("data")), QStringLiteral("import"), QStringLiteral("-")});
        import.write("TY  - JOUR\r\nT1  - Written up\r\nJO  - Wear\r\nAU  - Smith, J\r\nPY  - 2001\r\nVL  - 3\r\nER  - \r\n"
                     "TY  - JOUR\r\nT1  - Cited second\r\nJO  - Wear\r\nAU  - Jones, K\r\nPY  - 2002\r\nVL  - 4\r\nER  - \r\n");
        import.closeWriteChannel();
        QVERIFY(import.waitForFinished(60000));
        QCOMPARE(import.exitCode(), 0);

        for (const QString &name : {QStringLiteral("manuscript.docx"), QStringLiteral("manuscript.odt")}) {
            const QString file = folder.filePath(name);
            {
                std::unique_ptr<TWriterDocument> document = FWriter->NewDocument();
                document->TypeText(QStringLiteral("My manuscript."));
                document->SaveAs(file);
                document->Close();
            }
            auto [code, out, err] = tool({QStringLiteral("writer"), QStringLiteral("cite"), QStringLiteral("--id"),
                QStringLiteral("2"), QStringLiteral("1"), QStringLiteral("--document"), file});
            QCOMPARE(code, 0);
            QCOMPARE(out, QStringLiteral("Cited: 2\n"));
            std::tie(code, out, err) = tool({QStringLiteral("writer"), QStringLiteral("bibliography"),
                QStringLiteral("--document"), file});
            QVERIFY2(code == 0, qPrintable(err));
            std::tie(code, out, err) = tool({QStringLiteral("writer"), QStringLiteral("extract"), QStringLiteral("--group"),
                QStringLiteral("Manuscript ") + name, QStringLiteral("--document"), file});
            QCOMPARE(code, 0);
            QCOMPARE(out, QStringLiteral("2\tCited second\n1\tWritten up\n"));
            {
                // (.docx keeps the numbers but not Writer's brackets around them: refreshed, they are back.)
                std::unique_ptr<TWriterDocument> document = FWriter->OpenDocument(file);
                document->UpdateFields();
                const QString text = document->Text();
                QVERIFY2(text.startsWith(QStringLiteral("My manuscript.[1][2]")), qPrintable(text));
                QVERIFY2(text.contains(QStringLiteral("[1] K. Jones")) && text.contains(QStringLiteral("[2] J. Smith")),
                    qPrintable(text));
                document->Close();
            }
            std::tie(code, out, err) = tool({QStringLiteral("writer"), QStringLiteral("to-text"), QStringLiteral("--document"), file});
            QCOMPARE(code, 0);
            std::unique_ptr<TWriterDocument> document = FWriter->OpenDocument(file);
            QCOMPARE(document->FieldCount(), 0);
            QVERIFY2(document->Text().startsWith(QStringLiteral("My manuscript.[1][2]")), qPrintable(document->Text()));
            document->Close();
        }

        // The running Writer's current document, and the errors of a wrong command line or a missing file.
        std::unique_ptr<TWriterDocument> current = FWriter->NewDocument();
        auto [code, out, err] = tool({QStringLiteral("writer"), QStringLiteral("cite"), QStringLiteral("--id"),
            QStringLiteral("1"), QStringLiteral("--connection"), FOffice->ConnectionString()});
        QVERIFY2(code == 0, qPrintable(err));
        QCOMPARE(current->FieldCount(), 1);
        QCOMPARE(current->FieldResult(1), QStringLiteral("[1]"));
        current->Close();
        std::tie(code, out, err) = tool({QStringLiteral("writer"), QStringLiteral("extract")});
        QCOMPARE(code, 2);
        QVERIFY2(err.contains(QStringLiteral("writer extract takes --group NAME")), qPrintable(err));
        std::tie(code, out, err) = tool({QStringLiteral("writer"), QStringLiteral("refresh"), QStringLiteral("--document"),
            folder.filePath(QStringLiteral("missing.docx"))});
        QCOMPARE(code, 1);
        QVERIFY2(err.contains(QStringLiteral("There is no document")), qPrintable(err));
    }

    // Saved by Writer as .odt and opened again, a document keeps its citations: the fields, their tags and
    // sources, understood again by the operations.
    void savedAndReopened()
    {
        QTemporaryDir folder;
        const QString file = folder.filePath(QStringLiteral("cited.odt"));
        {
            std::unique_ptr<TWriterDocument> document = FWriter->NewDocument();
            TWordHelper helper(*document, *FDb->Dm, FDb->Prompts);
            document->TypeText(QStringLiteral("See "));
            helper.AddCitations({Paper(2), Paper(3), Paper(2)}, false);
            document->SaveAs(file);
            document->Close();
        }
        std::unique_ptr<TWriterDocument> reopened = FWriter->OpenDocument(file);
        QCOMPARE(Tags(*reopened), (QStringList {Paper(2)->FileName, Paper(3)->FileName, Paper(2)->FileName}));
        QCOMPARE(reopened->SourceCount(), 2);
        QVERIFY(reopened->SourceXml(1).contains(QStringLiteral("<b:Title>Paper 3</b:Title>")));
        TWordHelper helper(*reopened, *FDb->Dm, FDb->Prompts);
        helper.UpdateReferences();
        QCOMPARE(reopened->Text(), QStringLiteral("See [1][2][1]"));
        reopened->Close();
    }

    // With a CSL style the citations show its in-text form and keep their tags through .odt and .docx; another
    // style re-renders them, and the template style numbers them again.
    void cslStyles()
    {
        QTemporaryDir folder;
        const auto style = [&folder](const char *name, const char *citation) {
            return WriteTestCslStyle(folder.path(), QString::fromLatin1(name), QString::fromLatin1(citation),
                QStringLiteral(R"x(<layout><text variable="title"/></layout>)x"));
        };
        TCslStyle titled, numbered;
        QString error;
        QVERIFY2(titled.Load(style("titled", R"x(<layout prefix="(" suffix=")"><names variable="author"><name form="short"/></names><text variable="title" prefix=", "/></layout>)x"),
                     QString(), QString(), QStringLiteral("en-US"), &error),
            qPrintable(error));
        QVERIFY2(numbered.Load(style("numbered", R"x(<layout vertical-align="sup"><text variable="citation-number"/></layout>)x"),
                     QString(), QString(), QStringLiteral("en-US"), &error),
            qPrintable(error));
        const QString odt = folder.filePath(QStringLiteral("styled.odt"));
        const QString docx = folder.filePath(QStringLiteral("styled.docx"));
        const QStringList tags {Paper(2)->FileName, Paper(3)->FileName, Paper(2)->FileName};
        {
            std::unique_ptr<TWriterDocument> document = FWriter->NewDocument();
            TWordHelper helper(*document, *FDb->Dm, FDb->Prompts);
            helper.FCsl = &titled;
            document->TypeText(QStringLiteral("See "));
            helper.AddCitations({Paper(2)}, true);
            document->TypeText(QStringLiteral(" and "));
            helper.AddCitations({Paper(3), Paper(2)}, false);
            QCOMPARE(document->Text(), QStringLiteral("See (Ivanov, Paper 3) and (Ivanov, Paper 4)(Ivanov, Paper 3)"));
            QCOMPARE(Tags(*document), tags);
            document->SaveAs(odt);
            document->SaveAs(docx);
            document->Close();
        }
        for (const QString &file : {odt, docx}) {
            std::unique_ptr<TWriterDocument> document = FWriter->OpenDocument(file);
            QCOMPARE(Tags(*document), tags);
            TWordHelper helper(*document, *FDb->Dm, FDb->Prompts);
            helper.FTemplater = &FTemplater;
            helper.FCsl = &numbered;
            helper.UpdateReferences();
            QCOMPARE(document->Text(), QStringLiteral("See 1 and 21"));
            QCOMPARE(document->RaisedTexts(), (QStringList {QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("1")}));
            document->GoToEnd();
            document->TypeText(QStringLiteral("\n"));
            helper.PrepareReferenses();
            QCOMPARE(document->Text().split(u'\n').mid(1, 2), (QStringList {QStringLiteral("Paper 3"), QStringLiteral("Paper 4")}));
            helper.FCsl = nullptr;
            helper.UpdateReferences();
            QCOMPARE(document->Text().split(u'\n').value(0), QStringLiteral("See [1] and [2][1]"));
            QCOMPARE(document->RaisedTexts().join(u'|'), QString());
            QCOMPARE(Tags(*document), tags);
            document->Close();
        }
    }
};

QTEST_GUILESS_MAIN(TestWriter)
#include "tst_writer.moc"
