/*
 * Tests the main window's journal and group commands against a real library from the fixture, with
 * the journal editor and prompts answered in code. initTestCase adds one journal, "Carbon", with
 * three papers and shows the window. The slots then run in declaration order and build on each
 * other: renameJournal turns "Carbon" into "Carbon Letters", groupsAndFolders creates the folders
 * and groups that papersInAGroup and dragAndDrop use, and dragAndDrop refills "Chapter 1" after
 * papersInAGroup empties it. Each prompt answer is queued on FPrompts before the command that asks
 * for it.
 */
#include "LibraryFixture.h"
#include "TestFiles.h"
#include "editors/JournalEditor.h"
#include "library/DataModule.h"
#include "library/PaperInfoPanel.h"
#include "mainwindow/Commands.h"
#include "mainwindow/MainWindow.h"
#include "mainwindow/Ribbon.h"
#include "shell/Config.h"
#include "shell/PaperFiles.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeView>

// Journal and group commands of the real window on a real library, the journal editor answered by the test.
class TestJournalGroups : public QObject, private TLibraryFixture
{
    Q_OBJECT

    std::unique_ptr<TfrmMain> FWindow;
    // ID of the journal that initTestCase creates; it stays 0 until then.
    int FCarbon = 0;
    // IDs returned by AddPaper, in creation order.
    QList<int> FPapers;

    // Stores a journal-type ('J') paper in volume 7 under the given journal and returns paper.ID
    // as the record holds it after UpdatePaper.
    int AddPaper(int jid, const QString &title)
    {
        TPaperRecord paper;
        paper.JID = jid;
        paper.PType = u'J';
        paper.Title = title;
        paper.Volume = QStringLiteral("7");
        // The single author's last field is the title's first word, so "Gamma layers" gives
        // "Gamma".
        paper.AuthorList = {{0, QStringLiteral("A."), title.section(u' ', 0, 0)}};
        FDm->UpdatePaper(paper);
        return paper.ID;
    }

    // Returns a copy of the first stored group whose title matches exactly. With no match it
    // returns a default-built record, so a check on its Code or ID sees the default values.
    TGroupRecord Group(const QString &title)
    {
        TGroups groups;
        FDm->GetGroups(groups);
        for (const auto &group : groups)
            if (group->Title == title)
                return *group;
        return {};
    }

    // Searches the whole groups tree, folders included, from the first top-level node and stops at
    // one exact hit. value(0) gives an invalid index when nothing matches, and that index has no
    // parent.
    QModelIndex GroupNode(const QString &title)
    {
        return FWindow->GroupsTree()
            ->model()
            ->match(FWindow->GroupsTree()->model()->index(0, 0), Qt::DisplayRole, title, 1,
                Qt::MatchExactly | Qt::MatchRecursive)
            .value(0);
    }

    // Titles in the order the groups page's list shows them. This is the view order, which the
    // stored Ord values are checked against separately.
    QStringList GroupOrder()
    {
        QStringList titles;
        TPaperListModel &model = FWindow->PaperModel(TfrmMain::pgGroups);
        for (int row = 0; row < model.rowCount(); ++row)
            titles << model.Paper(row)->Title;
        return titles;
    }

    // Splits on '|', so "A|B" becomes {"A", "B"}.
    static QStringList Titles(const char *titles) { return QString::fromUtf8(titles).split(u'|'); }

    // Fires a window action by its command name, as a button or menu entry would.
    void Trigger(const char *command) { FWindow->Commands()[command]->trigger(); }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(OpenLibrary());
        FCarbon = AddJournal(QStringLiteral("Carbon"));
        for (const char *title : {"Alpha films", "Beta coatings", "Gamma layers"})
            FPapers << AddPaper(FCarbon, QString::fromLatin1(title));
        FWindow = std::make_unique<TfrmMain>(*FConfig, *FDm, FPrompts);
        FWindow->Start(true);
        // The exposed window gives the views real geometry, which dragAndDrop needs to aim its
        // drops at item centres.
        FWindow->show(); // drops find their node by its place on the screen
        QVERIFY(QTest::qWaitForWindowExposed(FWindow.get()));
    }

    void cleanupTestCase() { FWindow.reset(); }

    // The journal editor: its look follows the type, the type never changes, and "Ok" needs a title.
    void journalEditor_data()
    {
        // Each row gives a journal type, the title label and caption the editor shows for it, and
        // whether the Impact, City and Abbrv fields are enabled.
        QTest::addColumn<QChar>("type");
        QTest::addColumn<QString>("label");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<bool>("impact");
        QTest::addColumn<bool>("city");
        QTest::addColumn<bool>("abbreviation");
        // A journal has impact and abbreviation but no city. A publisher has only a city. A
        // conference has a city and an abbreviation.
        QTest::newRow("journal") << QChar(u'J') << QStringLiteral("Journal title") << QStringLiteral("New/Edit Journal")
                                 << true << false << true;
        QTest::newRow("publisher") << QChar(u'P') << QStringLiteral("Publisher") << QStringLiteral("New/Edit Publisher")
                                   << false << true << false;
        QTest::newRow("conference") << QChar(u'C') << QStringLiteral("Conference name")
                                    << QStringLiteral("New/Edit Conference") << false << true << true;
    }

    void journalEditor()
    {
        QFETCH(QChar, type);
        QFETCH(QString, label);
        QFETCH(QString, caption);
        QFETCH(bool, impact);
        QFETCH(bool, city);
        QFETCH(bool, abbreviation);
        // The editor gets the fixture's prompts, so its validation message is recorded instead of
        // shown.
        TfrmJournal editor(FPrompts);
        TJournalRecord journal;
        journal.JType = type;
        journal.Title = QStringLiteral("Old");
        editor.SetValues(journal);
        QCOMPARE(editor.TitleLabel()->text(), label);
        QCOMPARE(editor.windowTitle(), caption);
        QCOMPARE(editor.Field(QStringLiteral("Impact"))->isEnabled(), impact);
        QCOMPARE(editor.Field(QStringLiteral("City"))->isEnabled(), city);
        QCOMPARE(editor.Field(QStringLiteral("Abbrv"))->isEnabled(), abbreviation);
        // The type selector is disabled for every type, so editing cannot change JType.
        QVERIFY(!editor.Types()->isEnabled());

        editor.show();
        editor.Field(QStringLiteral("Title"))->clear();
        // Old messages are cleared so that Messages() holds only what this accept produces.
        FPrompts.Shown.clear();
        // With the title cleared, accept must refuse: the dialog stays visible and one message is
        // recorded.
        editor.accept();
        QVERIFY(editor.isVisible()); // stays open
        QCOMPARE(FPrompts.Messages(), QStringList {QStringLiteral("Please fill requred fields!")});
        editor.Field(QStringLiteral("Title"))->setText(QStringLiteral("New"));
        editor.accept();
        QCOMPARE(editor.result(), int(QDialog::Accepted));
        editor.GetValues(journal);
        QCOMPARE(journal.Title, QStringLiteral("New"));
        // GetValues returns the type that SetValues set, because the disabled selector could not
        // change it.
        QCOMPARE(journal.JType, type);
    }

    // "New" with a journal of "Books" focused adds a publisher and selects it; categories refuse what would
    // touch them as a whole.
    void journalCommands()
    {
        FWindow->Pages()->setCurrentIndex(TfrmMain::pgJournals);
        QTreeView *tree = FWindow->JournalsTree();
        QAbstractItemModel *journals = tree->model();
        // Top-level rows are the categories. Row 1 is "Books", and row 3 is "Patents" below.
        tree->setCurrentIndex(journals->index(1, 0)); // "Books"
        // Stands in for running the editor: it fills the title, accepts, and reports whether the
        // dialog ended as Accepted.
        FWindow->RunJournalEditor = [](TfrmJournal &editor) {
            editor.Field(QStringLiteral("Title"))->setText(QStringLiteral("Springer"));
            editor.accept();
            return editor.result() == QDialog::Accepted;
        };
        Trigger("JournalAdd");
        QCOMPARE(tree->currentIndex().data().toString(), QStringLiteral("Springer"));
        // The new journal lands under the "Books" category (row 1) and becomes the current node.
        QCOMPARE(tree->currentIndex().parent().row(), 1);
        // The record's type is 'P', taken from the category that was focused when "New" ran.
        QCOMPARE(FDm->GetJournal(FDm->GetJournalID(QStringLiteral("Springer")))->JType, QChar(u'P'));

        // A second one from the publisher itself goes into the same category.
        FWindow->RunJournalEditor = [](TfrmJournal &editor) {
            editor.Field(QStringLiteral("Title"))->setText(QStringLiteral("Elsevier"));
            editor.accept();
            return true;
        };
        Trigger("JournalAdd");
        QCOMPARE(tree->currentIndex().data().toString(), QStringLiteral("Elsevier"));
        QCOMPARE(tree->currentIndex().parent().row(), 1);

        // "Patents" disables the journal commands; were "New" reached there anyway it is refused.
        FPrompts.Shown.clear();
        tree->setCurrentIndex(journals->index(3, 0)); // "Patents"
        // The action is disabled here, and the direct call below checks that JournalAdd also
        // refuses on its own with a message.
        QVERIFY(!FWindow->Commands()["JournalAdd"]->isEnabled());
        FWindow->JournalAdd();
        QVERIFY(FPrompts.Messages().value(0).contains(QStringLiteral("\"Patents\" holds its papers directly")));
        // A category is never deleted with its contents.
        tree->setCurrentIndex(journals->index(0, 0)); // "Journals"
        // The selection is set as well as the current index, so the delete command sees only the
        // category.
        tree->selectionModel()->select(journals->index(0, 0), QItemSelectionModel::ClearAndSelect);
        Trigger("JournalDelete");
        QCOMPARE(FPrompts.Messages().value(1), QStringLiteral("A category cannot be deleted."));
        // Two messages in total, the "Patents" one and the category one, shows that no delete
        // confirmation was added.
        QCOMPARE(FPrompts.Shown.size(), 2); // no question was asked

        // Deleting a journal asks first; No keeps it.
        FWindow->JournalFinder()->setText(QStringLiteral("Elsevier"));
        // The first confirmation is answered No, and the journal must still have an ID.
        FPrompts.SetNextAnswer(false);
        Trigger("JournalDelete");
        QVERIFY(FDm->GetJournalID(QStringLiteral("Elsevier")) > 0);
        FPrompts.SetNextAnswer(true);
        Trigger("JournalDelete");
        // Once Yes is answered, the title no longer resolves and GetJournalID gives 0.
        QCOMPARE(FDm->GetJournalID(QStringLiteral("Elsevier")), 0);
    }

    // Renaming a journal moves its papers' files with it and keeps the shown paper.
    void renameJournal()
    {
        FWindow->JournalFinder()->setText(QStringLiteral("Carbon"));
        TPaperListModel &model = FWindow->PaperModel(TfrmMain::pgJournals);
        // The second paper of "Carbon" is made the shown paper, and its file must follow the
        // rename.
        FWindow->PaperList(TfrmMain::pgJournals)->setCurrentIndex(model.index(1, 0));
        TPaperRecord &shown = *model.Paper(1);
        // The path is computed before the edit, while the paper still belongs to the old journal
        // name.
        const QString oldFile = PaperFullPath(FConfig->LibraryFolder(), shown);
        QVERIFY(WriteTestFile(oldFile, "%PDF-1.4 beta"));
        // The paper is marked as having a local file, so the rename has a file on disk to move.
        FDm->SetLocal(shown.ID, true);
        // The ID is kept by value for the check after the edit. That check reads the list model
        // again rather than the reference taken before.
        const int shownId = shown.ID;
        FWindow->RunJournalEditor = [](TfrmJournal &editor) {
            editor.Field(QStringLiteral("Title"))->setText(QStringLiteral("Carbon Letters"));
            editor.accept();
            return true;
        };
        Trigger("JournalEdit");
        QCOMPARE(FWindow->JournalsTree()->currentIndex().data().toString(), QStringLiteral("Carbon Letters"));
        TPaperListModel &after = FWindow->PaperModel(TfrmMain::pgJournals);
        const int row = FWindow->PaperList(TfrmMain::pgJournals)->currentIndex().row();
        QCOMPARE(after.Paper(row)->ID, shownId);
        const QString newFile = PaperFullPath(FConfig->LibraryFolder(), *after.Paper(row));
        // The paper's path after the rename runs through a folder named after the new journal
        // title.
        QVERIFY(newFile.contains(QStringLiteral("/Carbon Letters/")));
        QCOMPARE(ReadTestFile(newFile), QByteArray("%PDF-1.4 beta"));
        // The file was moved, not copied: the old path is gone.
        QVERIFY(!QFileInfo::exists(oldFile));
    }

    // Folders and groups: the codes, the selection after adding, "Move to Folder" and "Favorites".
    void groupsAndFolders()
    {
        FWindow->Pages()->setCurrentIndex(TfrmMain::pgGroups);
        // The queued text answers the name prompt of the next command.
        FPrompts.SetNextInput(QStringLiteral("Thesis"));
        Trigger("actGroupAddFolder");
        QCOMPARE(Group(QStringLiteral("Thesis")).Code, GroupFolderBase);
        // Adding a folder does not make it the current node.
        QVERIFY(FWindow->GroupsTree()->currentIndex().data().toString() != QStringLiteral("Thesis"));

        FWindow->GroupsTree()->setCurrentIndex(GroupNode(QStringLiteral("Thesis")));
        FPrompts.SetNextInput(QStringLiteral("Chapter 1"));
        Trigger("GroupAdd");
        // A group's Code ties it to a folder. "Thesis" has GroupFolderBase and its group gets 1,
        // while "Reviews" has GroupFolderBase + 1 and its group gets 2. Code 0 means the root.
        QCOMPARE(Group(QStringLiteral("Chapter 1")).Code, 1);
        QCOMPARE(GroupNode(QStringLiteral("Chapter 1")).parent(), GroupNode(QStringLiteral("Thesis")));

        FPrompts.SetNextInput(QStringLiteral("Reviews"));
        Trigger("actGroupAddFolder");
        QCOMPARE(Group(QStringLiteral("Reviews")).Code, GroupFolderBase + 1);
        FWindow->GroupsTree()->setCurrentIndex(GroupNode(QStringLiteral("Reviews")));
        FPrompts.SetNextInput(QStringLiteral("Old reviews"));
        Trigger("GroupAdd");
        QCOMPARE(Group(QStringLiteral("Old reviews")).Code, 2);

        // Cancelled input: nothing.
        const int before = FWindow->GroupsTree()->model()->rowCount();
        Trigger("GroupAdd");
        QCOMPARE(FWindow->GroupsTree()->model()->rowCount(), before);

        // "Root" takes a group out of its folder; it is then shown after the folders.
        FWindow->GroupsTree()->setCurrentIndex(GroupNode(QStringLiteral("Chapter 1")));
        QMenu *move = FWindow->MoveToFolderMenu();
        QCOMPARE(move->actions().first()->text(), QStringLiteral("Root"));
        // "Root" is the first entry of the Move to Folder menu. It sets the group's Code to 0 and
        // moves it to the top level.
        move->actions().first()->trigger();
        QCOMPARE(Group(QStringLiteral("Chapter 1")).Code, 0);
        const QModelIndex chapter = GroupNode(QStringLiteral("Chapter 1"));
        QVERIFY(!chapter.parent().isValid());
        // Root groups come after the folders, so "Chapter 1" sorts below "Reviews".
        QVERIFY(chapter.row() > GroupNode(QStringLiteral("Reviews")).row());

        // The add-to-group menus hold the folders with their groups, never "Favorites"; the search page's too.
        for (int page : {int(TfrmMain::pgJournals), int(TfrmMain::pgSearch)}) {
            QMenu *menu = FWindow->AddToGroupMenu(page);
            QVERIFY(menu->isEnabled());
            QStringList top;
            for (QAction *entry : menu->actions())
                top << entry->text();
            QVERIFY(top.contains(QStringLiteral("Thesis")) && top.contains(QStringLiteral("Chapter 1")));
            QVERIFY(!top.contains(QStringLiteral("Favorites")));
            // The folder with a group ("Reviews" holding "Old reviews") appears as a submenu of
            // the add-to-group menu.
            QMenu *reviews = menu->findChild<QMenu *>();
            QVERIFY(reviews);
        }

        // "Favorites" is never deleted.
        FWindow->GroupsTree()->setCurrentIndex(GroupNode(QStringLiteral("Favorites")));
        FPrompts.Shown.clear();
        Trigger("GroupDelete");
        QCOMPARE(FPrompts.Messages(), QStringList {QStringLiteral("Can't delete the Favorites!")});
        // The delete was refused, and "Favorites" keeps ID 1.
        QCOMPARE(Group(QStringLiteral("Favorites")).ID, 1);
    }

    // Papers into a group and their order: First, Up, Down (the last one wraps to the top), Last; removing.
    void papersInAGroup()
    {
        FWindow->Pages()->setCurrentIndex(TfrmMain::pgJournals);
        FWindow->JournalFinder()->setText(QStringLiteral("Carbon"));
        TPaperListModel &journal = FWindow->PaperModel(TfrmMain::pgJournals);
        QTreeView *list = FWindow->PaperList(TfrmMain::pgJournals);
        // No paper is selected, so only the check marks decide which papers are added.
        list->clearSelection();
        for (int row = 0; row < 3; ++row)
            journal.setData(journal.index(row, journal.ColumnOfTag(90)), Qt::Checked, Qt::CheckStateRole);
        const int group = Group(QStringLiteral("Chapter 1")).ID;
        QAction *entry = nullptr;
        for (QAction *action : FWindow->AddToGroupMenu(TfrmMain::pgJournals)->actions())
            if (action->text() == QStringLiteral("Chapter 1"))
                entry = action;
        QVERIFY(entry);
        entry->trigger();
        QCOMPARE(FWindow->Pages()->currentIndex(), int(TfrmMain::pgJournals)); // the page stays
        // After adding, the groups tree's current node is the target group, while the page stays
        // on journals.
        QCOMPARE(FWindow->GroupsTree()->currentIndex().data().toString(), QStringLiteral("Chapter 1"));
        QCOMPARE(GroupOrder(), Titles("Alpha films|Beta coatings|Gamma layers"));

        FWindow->Pages()->setCurrentIndex(TfrmMain::pgGroups);
        QTreeView *groupList = FWindow->PaperList(TfrmMain::pgGroups);
        // Makes row `row` of the groups page's list the focused paper, which the order commands
        // act on.
        const auto select
            = [&](int row) { groupList->setCurrentIndex(FWindow->PaperModel(TfrmMain::pgGroups).index(row, 0)); };
        // Reads the group back from the database in stored order as "Ord Title", for example "1
        // Beta coatings", so renumbering is checked as well as display order.
        const auto stored = [&] {
            TPapers papers;
            FDm->PreparePaperByGroup(group);
            FDm->GetPapers(papers, true);
            QStringList titles;
            for (const auto &paper : papers)
                titles << QString::number(paper->Ord) + u' ' + paper->Title;
            return titles;
        };
        select(0);
        // Up on the first paper does not wrap, so the order stays the same.
        Trigger("GroupUp"); // the first stays first
        QCOMPARE(GroupOrder(), Titles("Alpha films|Beta coatings|Gamma layers"));
        Trigger("GroupLast");
        QCOMPARE(GroupOrder(), Titles("Beta coatings|Gamma layers|Alpha films"));
        QCOMPARE(stored(), Titles("1 Beta coatings|2 Gamma layers|3 Alpha films"));
        // After GroupLast the order is Beta, Gamma, Alpha, and row 2 is Alpha. Down on the last
        // row wraps it to the top, giving Alpha, Beta, Gamma.
        select(2);
        Trigger("GroupDown"); // the last wraps to the top
        QCOMPARE(GroupOrder(), Titles("Alpha films|Beta coatings|Gamma layers"));
        select(2);
        // Row 2 is now Gamma. First moves it to the top, giving Gamma, Alpha, Beta, with Ord 1 to
        // 3.
        Trigger("GroupFirst");
        QCOMPARE(stored(), Titles("1 Gamma layers|2 Alpha films|3 Beta coatings"));

        // Removing the checked paper renumbers the rest.
        FWindow->PaperModel(TfrmMain::pgGroups)
            .setData(FWindow->PaperModel(TfrmMain::pgGroups)
                         .index(1, FWindow->PaperModel(TfrmMain::pgGroups).ColumnOfTag(90)),
                Qt::Checked, Qt::CheckStateRole);
        // Row 1 (Alpha) is checked and the selection cleared, so only the check chooses what is
        // removed. Gamma and Beta are then renumbered 1 and 2.
        groupList->clearSelection();
        Trigger("actPaperDeleteFromGroup");
        QCOMPARE(stored(), Titles("1 Gamma layers|2 Beta coatings"));

        // Clearing asks; Yes empties the group, the papers stay in the library.
        FPrompts.SetNextAnswer(true);
        // Yes answers the clear question. The group's links go, and both the stored list and the
        // view end up empty.
        Trigger("GroupClear");
        QVERIFY(stored().isEmpty());
        QCOMPARE(FWindow->PaperModel(TfrmMain::pgGroups).rowCount(), 0);
    }

    // Dragging: within the list the focused paper goes after the one dropped on; onto another group the
    // selected papers move, or with Ctrl are copied and stay. The drops go through the views as a user's do.
    void dragAndDrop()
    {
        const int chapter = Group(QStringLiteral("Chapter 1")).ID;
        const int reviews = Group(QStringLiteral("Old reviews")).ID;
        TPapers papers;
        FDm->PreparePaperJID(FDm->GetJournalID(QStringLiteral("Carbon Letters")));
        FDm->GetPapers(papers, false);
        // Papers are sorted by title before AddToGroup, so "Chapter 1", left empty by
        // papersInAGroup, starts as Alpha, Beta, Gamma.
        std::sort(papers.begin(), papers.end(), [](const auto &a, const auto &b) { return a->Title < b->Title; });
        FDm->AddToGroup(chapter, papers);
        FWindow->Pages()->setCurrentIndex(TfrmMain::pgGroups);
        FWindow->SelectGroupAndPaper(0, chapter);
        QCOMPARE(GroupOrder(), Titles("Alpha films|Beta coatings|Gamma layers"));
        QTreeView *list = FWindow->PaperList(TfrmMain::pgGroups);
        TPaperListModel &model = FWindow->PaperModel(TfrmMain::pgGroups);
        // Simulates a user drop. The list's selected indexes become mime data, then DragEnter and
        // Drop are sent to the target view's viewport at the centre of the target item. The result
        // is whether the Drop was accepted, and the modifiers decide between copy and move.
        const auto drop = [&](QTreeView *view, const QModelIndex &at, Qt::KeyboardModifiers modifiers) {
            QModelIndexList dragged = list->selectionModel()->selectedIndexes();
            std::unique_ptr<QMimeData> data(model.mimeData(dragged));
            const QPointF place(view->visualRect(at).center());
            QDragEnterEvent enter(place.toPoint(), Qt::CopyAction, data.get(), Qt::LeftButton, modifiers);
            QCoreApplication::sendEvent(view->viewport(), &enter);
            QDropEvent event(place, Qt::CopyAction, data.get(), Qt::LeftButton, modifiers, QEvent::Drop);
            QCoreApplication::sendEvent(view->viewport(), &event);
            return event.isAccepted();
        };

        list->setCurrentIndex(model.index(0, 0));
        // Alpha is focused. A drop onto its own row is refused.
        QVERIFY(!drop(list, model.index(0, 0), Qt::NoModifier)); // not onto itself
        // Dropped on row 2 (Gamma), Alpha goes after it, giving Beta, Gamma, Alpha. The database
        // renumbers from Ord 1.
        QVERIFY(drop(list, model.index(2, 0), Qt::NoModifier));
        QCOMPARE(GroupOrder(), Titles("Beta coatings|Gamma layers|Alpha films"));
        TPapers stored;
        FDm->PreparePaperByGroup(chapter);
        FDm->GetPapers(stored, true);
        QCOMPARE(stored.front()->Title, QStringLiteral("Beta coatings"));
        QCOMPARE(stored.front()->Ord, 1);

        // Two papers onto another group: with Ctrl they stay here too, without they leave.
        list->clearSelection();
        list->selectionModel()->select(model.index(0, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
        list->selectionModel()->select(model.index(1, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
        QTreeView *groups = FWindow->GroupsTree();
        // A drop onto the group already shown in the list is refused.
        QVERIFY(!drop(groups, groups->currentIndex(), Qt::NoModifier)); // not onto the group shown
        // With Ctrl, Beta and Gamma are copied: the list keeps its 3 rows and "Old reviews" gets 2
        // papers.
        QVERIFY(drop(groups, GroupNode(QStringLiteral("Old reviews")), Qt::ControlModifier));
        QCOMPARE(model.rowCount(), 3);
        TPapers copied;
        FDm->PreparePaperByGroup(reviews);
        FDm->GetPapers(copied, true);
        QCOMPARE(copied.size(), size_t(2));
        // Rows 0 and 1 are selected again before the move.
        list->selectionModel()->select(model.index(0, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
        list->selectionModel()->select(model.index(1, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
        // Without Ctrl, the drop onto "Thesis" moves the two papers, and only Alpha is left in
        // "Chapter 1".
        QVERIFY(drop(groups, GroupNode(QStringLiteral("Thesis")), Qt::NoModifier));
        QCOMPARE(GroupOrder(), Titles("Alpha films"));
    }
};

// Supplies main, which creates the application object and runs the slots in declaration order, so
// each slot sees the state left by the one before it.
QTEST_MAIN(TestJournalGroups)
#include "tst_journalgroups.moc"
