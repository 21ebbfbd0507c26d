/*
 * Tests three item models: the journal tree, the group tree and the download list. Each test
 * attaches QAbstractItemModelTester in QtTest mode, so any break in the model's structure or
 * signals fails the test. It then feeds records in the order the data layer's getters return them
 * and checks the rows, roles and lookups that result.
 */
#include "downloads/DownloadListModel.h"
#include "library/LibraryTrees.h"

#include <QAbstractItemModelTester>
#include <QColor>
#include <QFont>
#include <QTest>

namespace {

// Sets only ID, Title and JType; every other field keeps its default.
std::unique_ptr<TJournalRecord> Journal(int id, const QString &title, QChar type)
{
    auto journal = std::make_unique<TJournalRecord>();
    journal->ID = id;
    journal->Title = title;
    journal->JType = type;
    return journal;
}

std::unique_ptr<TGroupRecord> Group(int id, int code, const QString &title)
{
    // Aggregate order is ID, code, title; the last member is left empty.
    return std::make_unique<TGroupRecord>(TGroupRecord{id, code, title, {}});
}

// Reads the column 0 display text of each row under parent; the default parent is the top level.
QStringList Titles(const QAbstractItemModel &model, const QModelIndex &parent = {})
{
    QStringList titles;
    for (int row = 0; row < model.rowCount(parent); ++row)
        titles << model.index(row, 0, parent).data().toString();
    return titles;
}

} // namespace

class TestLibraryTrees : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void journalsTree()
    {
        TJournalTreeModel model;
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        // Input is sorted by title, yet the top level always shows these five categories in a
        // fixed order. Type 'J' and the unknown 'X' land under Journals, and 'P' lands under
        // Books.
        TJournals journals; // as GetJournals gives them: by title
        journals.push_back(Journal(4, QStringLiteral("Carbon"), u'J'));
        journals.push_back(Journal(2, QStringLiteral("Dissertations"), u'J'));
        journals.push_back(Journal(6, QStringLiteral("Elsevier"), u'P'));
        journals.push_back(Journal(7, QStringLiteral("Odd Type"), u'X'));
        journals.push_back(Journal(1, QStringLiteral("Patents"), u'J'));
        journals.push_back(Journal(5, QStringLiteral("Wear"), u'J'));
        model.Build(journals);
        QCOMPARE(Titles(model), (QStringList{QStringLiteral("Journals"), QStringLiteral("Books"), QStringLiteral("Proceedings"),
                                             QStringLiteral("Patents"), QStringLiteral("Dissertations")}));
        QCOMPARE(Titles(model, model.index(0, 0)),
                 (QStringList{QStringLiteral("Carbon"), QStringLiteral("Odd Type"), QStringLiteral("Wear")}));
        QCOMPARE(Titles(model, model.index(1, 0)), QStringList{QStringLiteral("Elsevier")});
        QCOMPARE(model.rowCount(model.index(3, 0)), 0);
        QCOMPARE(model.rowCount(model.index(4, 0)), 0);
        // Patents (ID 1) and Dissertations (ID 2) become category rows themselves rather than
        // children. The Patents row carries ID 1, AllowChild false, JType 'A' and Level 0.
        const TJournalRecord *patents = model.Record(model.index(3, 0));
        QVERIFY(patents && patents->ID == 1 && !patents->AllowChild && patents->JType == u'A' && patents->Level == 0);
        const QModelIndex wear = model.IndexOfJournal(5);
        QCOMPARE(wear.data().toString(), QStringLiteral("Wear"));
        QVERIFY(model.Record(wear)->AllowChild && model.Record(wear)->Level == 1);
        // IndexOfJournal only finds level 1 journal nodes, so the category row for ID 1 gives an
        // invalid index.
        QVERIFY(!model.IndexOfJournal(1).isValid()); // a category, never a journal node
    }

    void groupsTree()
    {
        TGroupTreeModel model;
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        // The two folder codes sit next to each other, folderA being one above folderB.
        const int folderA = TGroupTreeModel::FolderBase + 1, folderB = TGroupTreeModel::FolderBase;
        TGroups groups; // as GetGroups gives them: by code descending, then ID
        groups.push_back(Group(5, folderA, QStringLiteral("Projects")));
        groups.push_back(Group(4, folderB, QStringLiteral("Teaching")));
        // Grant's code is folderA minus RootCode, and it ends up as the only child of Projects
        // (code folderA). A child's code is therefore its folder's code minus RootCode.
        groups.push_back(Group(7, folderA - TGroupTreeModel::RootCode, QStringLiteral("Grant")));
        // Code 77 matches no folder, so "Lost folder" stays at the top level, in row 2.
        groups.push_back(Group(8, 77, QStringLiteral("Lost folder")));
        groups.push_back(Group(1, 0, QStringLiteral("Favorites")));
        model.Build(groups);
        QCOMPARE(Titles(model), (QStringList{QStringLiteral("Projects"), QStringLiteral("Teaching"), QStringLiteral("Lost folder"),
                                             QStringLiteral("Favorites")}));
        QCOMPARE(Titles(model, model.index(0, 0)), QStringList{QStringLiteral("Grant")});
        // Folder rows are bold, while the plain group Favorites returns no font at all.
        QVERIFY(model.index(0, 0).data(Qt::FontRole).value<QFont>().bold());
        QVERIFY(!model.index(3, 0).data(Qt::FontRole).isValid());
        QCOMPARE(model.IndexOfGroup(7).parent(), model.index(0, 0));
        // The move targets are Root plus the two folders: 3 entries, with Root first under
        // RootCode and then folderA.
        QCOMPARE(model.MoveTargets().size(), 3);
        QCOMPARE(model.MoveTargets().front(), (std::pair<QString, int>{QStringLiteral("Root"), TGroupTreeModel::RootCode}));
        QCOMPARE(model.MoveTargets()[1].second, folderA);
    }

    void downloadList()
    {
        TDownloadQueue queue;
        // The model reads the queue directly, so queue changes show up without rebuilding the
        // model.
        TDownloadListModel model(queue);
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        TPaperRecord paper;
        paper.ID = 3;
        paper.Title = QStringLiteral("Friction");
        queue.Add(paper, QString());
        QCOMPARE(model.rowCount(), 1);
        QCOMPARE(model.index(0, 1).data().toString(), QStringLiteral("Friction"));
        QCOMPARE(model.index(0, 3).data().toString(), QStringLiteral("Waiting"));
        // A waiting entry has no colour; dsRun turns the row green (checked on column 0), and
        // dsError turns it red (checked on the status column).
        QVERIFY(!model.index(0, 3).data(Qt::ForegroundRole).isValid());
        queue.SetEntryState(3, TDownloadState::dsRun);
        QCOMPARE(model.index(0, 3).data().toString(), QStringLiteral("Download"));
        QCOMPARE(model.index(0, 0).data(Qt::ForegroundRole).value<QColor>(), QColor(0, 128, 0));
        queue.SetEntryState(3, TDownloadState::dsError);
        QCOMPARE(model.index(0, 3).data(Qt::ForegroundRole).value<QColor>(), QColor(255, 0, 0));
        QCOMPARE(model.headerData(2, Qt::Horizontal, Qt::DisplayRole).toString(), QStringLiteral("Size"));
        // Clearing the queue removes every row, and the tester checks the removal signals.
        queue.Clear();
        QCOMPARE(model.rowCount(), 0);
    }
};

QTEST_MAIN(TestLibraryTrees)
#include "tst_librarytrees.moc"
