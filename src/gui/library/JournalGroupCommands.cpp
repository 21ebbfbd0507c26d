// The main window's journal and group commands: the journal editor, groups and folders, papers in groups.

#include "editors/JournalEditor.h"
#include "library/DataModule.h"
#include "library/PaperInfoPanel.h"
#include "mainwindow/Commands.h"
#include "mainwindow/InfoPopup.h"
#include "mainwindow/MainWindow.h"
#include "mainwindow/Ribbon.h"
#include "shell/Config.h"
#include "shell/UserPrompts.h"
#include "viewer/PdfViewer.h"

#include <QMenu>
#include <QSet>
#include <QTreeView>

QMenu *TfrmMain::AddToGroupMenu(int page) const
{
    // Only the journals and search pages have this submenu, found by its object name. Every other
    // page gives nullptr.
    return page == pgJournals || page == pgSearch ? FPaperMenus[page]->findChild<QMenu *>(QStringLiteral("AddToGroup"))
                                                  : nullptr;
}

void TfrmMain::JournalAdd()
{
    QModelIndex node = FJournalsView->currentIndex();
    if (!node.isValid()) {
        FPrompts.ShowMessage(QStringLiteral("Please, select parent category first!"), TMessageKind::mkWarning);
        return;
    }
    // When a journal is focused, its parent is used instead. For example, a focused journal under
    // "Books" adds the new entry to "Books".
    if (node.parent().isValid())
        node = node.parent(); // a new entry goes into the focused journal's category
    const TJournalRecord *category = FJournals.Record(node);
    if (!category->AllowChild) {
        // Patents and dissertations hang right under their container; it takes no journals.
        FPrompts.ShowMessage(
            QStringLiteral(
                "\"%1\" holds its papers directly: choose \"Journals\", \"Books\" or \"Proceedings\" to add an entry.")
                .arg(category->Title),
            TMessageKind::mkWarning);
        return;
    }
    TJournalRecord journal;
    // An ID of -1 marks the record as new for UpdateJournal.
    journal.ID = -1;
    journal.JType = category->JType;
    TfrmJournal editor(FPrompts, this);
    editor.SetValues(journal);
    if (!RunJournalEditor(editor))
        return;
    editor.GetValues(journal);
    FDm.UpdateJournal(journal);
    BuildJournalTree();
    // The new journal is found again by its title, and -1 selects no paper.
    SelectJournalAndPaper(-1, FDm.GetJournalID(journal.Title));
}

void TfrmMain::JournalEdit()
{
    TJournalRecord *journal = FJournals.Record(FJournalsView->currentIndex());
    if (!journal || journal->Level == 0)
        return; // categories are not edited
    // The IDs and the old title are copied before the edit, because BuildJournalTree rebuilds the
    // records before the selection is restored.
    const int journalId = journal->ID;
    const int paperId = LastPaper ? LastPaper->ID : -1;
    const QString oldTitle = journal->Title;
    TfrmJournal editor(FPrompts, this);
    editor.SetValues(*journal);
    if (!RunJournalEditor(editor))
        return;
    editor.GetValues(*journal);
    FDm.UpdateJournal(*journal);
    // Paths are updated only when the title changed, and UpdatePaths is passed the old title.
    if (journal->Title != oldTitle) {
        const TCursorSaver busy;
        const TInfoPopupScope popup(QStringLiteral("Updating journal info ..."));
        ReleaseViewers(); // no file of the journal may be open while its folder moves
        FDm.UpdatePaths(FConfig.LibraryFolder(), oldTitle, *journal);
    }
    BuildJournalTree();
    SelectJournalAndPaper(paperId, journalId);
}

void TfrmMain::JournalDelete()
{
    const QModelIndexList selected = FJournalsView->selectionModel()->selectedRows();
    // Only the first selected row is deleted.
    const TJournalRecord *journal = selected.isEmpty() ? nullptr : FJournals.Record(selected.first());
    if (!journal)
        return;
    if (journal->Level == 0) {
        // "Patents" or "Dissertations" would take every patent or dissertation with them.
        FPrompts.ShowMessage(QStringLiteral("A category cannot be deleted."), TMessageKind::mkWarning);
        return;
    }
    if (!FPrompts.Ask(QStringLiteral("Delete selected Journal? All included papers will be deleted!")))
        return;
    FDm.DeleteJournal(journal->ID);
    // The journals page's list, viewer and info panel are emptied, so none of them still shows a
    // paper from the deleted journal.
    FPaperModels[pgJournals]->SetPapers({});
    FViewers[pgJournals]->Clear();
    FInfoPanels[pgJournals]->Clear();
    ReloadLibraryViews();
}

void TfrmMain::GroupAddFolder()
{
    const QString title = FPrompts.InputText(QStringLiteral("Adding a new folder"), QStringLiteral("Title"), QString());
    if (title.isEmpty())
        return;
    const int highest = FDm.CountGroupFolders();
    // CountGroupFolders gives a negative value when there are no folders, and the first folder
    // then gets GroupFolderBase. With a highest value of 2, the new folder gets GroupFolderBase
    // plus 2.
    FDm.AddGroup(title, highest < 0 ? GroupFolderBase : highest + GroupFolderBase);
    BuildGroupTree();
    FGroupsView->setCurrentIndex(LastInTreeOrder(FGroups));
}

void TfrmMain::GroupAdd()
{
    const QString title = FPrompts.InputText(QStringLiteral("Add new group"), QStringLiteral("Title"), QString());
    if (title.isEmpty())
        return;
    const TGroupRecord *focused = FGroups.Record(FGroupsView->currentIndex());
    // A focused folder gets the new group, with its code minus GroupFolderOffset as the parent.
    // BuildAddToGroupMenus adds the offset back to find the folder, so these two steps must stay
    // inverse. Any other focus places the group at code 0.
    FDm.AddGroup(title, focused && IsGroupFolder(*focused) ? focused->Code - GroupFolderOffset : 0);
    BuildGroupTree();
    FGroupsView->setCurrentIndex(LastInTreeOrder(FGroups));
}

void TfrmMain::GroupEdit()
{
    const QModelIndex node = FGroupsView->currentIndex();
    TGroupRecord *group = FGroups.Record(node);
    if (!group)
        return;
    const QString title
        = FPrompts.InputText(QStringLiteral("Edit Group's title "), QStringLiteral("New title"), group->Title);
    // An empty title or an unchanged title changes nothing.
    if (title.isEmpty() || title == group->Title)
        return;
    FDm.UpdateGroup(group->ID, title);
    // The record is renamed in place and only its node is repainted, with no tree rebuild. The
    // menus are rebuilt because their captions show the titles.
    group->Title = title;
    FGroupsView->update(node);
    BuildAddToGroupMenus();
}

void TfrmMain::GroupDelete()
{
    // Group index 1 is Favorites. This check uses FActiveGroupIndex, not the node focused in the
    // tree.
    if (FActiveGroupIndex == 1) {
        FPrompts.ShowMessage(QStringLiteral("Can't delete the Favorites!"), TMessageKind::mkWarning);
        return;
    }
    if (!FPrompts.Ask(QStringLiteral("Delete selected Folder/Group?")))
        return;
    FDm.DeleteGoup(FActiveGroupIndex);
    BuildGroupTree();
}

void TfrmMain::GroupClear()
{
    if (!FPrompts.Ask(QStringLiteral("Empty selected group?")))
        return;
    FDm.ClearGoup(FActiveGroupIndex);
    FPaperModels[pgGroups]->SetPapers({});
    FInfoPanels[pgGroups]->Clear();
}

void TfrmMain::MoveGroupToFolder(int targetCode)
{
    const TGroupRecord *group = FGroups.Record(FGroupsView->currentIndex());
    // Folders and group 1 are never moved.
    if (!group || IsGroupFolder(*group) || group->ID == 1)
        return;
    FDm.UpdateGroupFolder(group->ID, targetCode);
    BuildGroupTree();
}

void TfrmMain::BuildAddToGroupMenus()
{
    TGroups groups;
    FDm.GetGroups(groups);
    BuildAddToGroupMenus(groups);
}

void TfrmMain::BuildAddToGroupMenus(const TGroups &groups)
{
    const QList<QMenu *> menus = {FRibbon->FavoritesMenu(), AddToGroupMenu(pgJournals), AddToGroupMenu(pgSearch)};
    const QIcon folderIcon = TCommands::CommandIcon(QStringLiteral("folder-new"));
    // A folder opens a submenu only when it holds a group.
    QSet<int> filled;
    for (const auto &group : groups)
        if (!IsGroupFolder(*group) && group->ID != 1)
            filled.insert(group->Code + GroupFolderOffset);
    for (QMenu *menu : menus) {
        menu->clear();
        QHash<int, QMenu *> folders; // by folder code
        for (const auto &group : groups) {
            if (IsGroupFolder(*group)) {
                if (!filled.contains(group->Code)) {
                    QAction *empty = menu->addAction(folderIcon, MenuCaption(group->Title));
                    empty->setEnabled(false);
                    continue;
                }
                QMenu *folder = menu->addMenu(folderIcon, MenuCaption(group->Title));
                folder->setProperty("code", group->Code);
                folders.insert(group->Code, folder);
                continue;
            }
            if (group->ID == 1)
                continue; // "Favorites" has its own command
            // A group whose folder entry came earlier in the list goes into that submenu. Every
            // other group falls back to the top menu.
            QMenu *parent = folders.value(group->Code + GroupFolderOffset, menu);
            const int id = group->ID;
            QAction *entry = parent->addAction(MenuCaption(group->Title), this, [this, id] { AddCheckedToGroup(id); });
            entry->setData(id);
        }
        // A menu with no entries is disabled.
        menu->setEnabled(!menu->isEmpty());
    }
}

void TfrmMain::AddCheckedToGroup(int groupId)
{
    // Without an active paper list, nothing happens and no message is shown.
    if (!ActivePaperList())
        return;
    const TPaperRefs papers = CheckedPapers();
    if (papers.empty()) {
        FPrompts.ShowMessage(QStringLiteral("Select or check the papers to add to the group first."), TMessageKind::mkWarning);
        return;
    }
    FDm.AddToGroup(groupId, papers);
    const int lastId = papers.empty() ? 0 : papers.back()->ID;
    // The group is loaded and its list is shown, and then the last checked paper is selected.
    FDm.PreparePaperByGroup(groupId);
    LoadPaperList(pgGroups, false, true);
    if (lastId != 0)
        SelectGroupAndPaper(lastId, groupId);
}

void TfrmMain::DeleteCheckedFromGroup()
{
    if (!ActivePaperList())
        return;
    const TPaperRefs papers = CheckedPapers();
    if (papers.empty()) {
        FPrompts.ShowMessage(
            QStringLiteral("Select or check the papers to remove from the group first."), TMessageKind::mkWarning);
        return;
    }
    FDm.DeleteFromGroup(FActiveGroupIndex, papers);
    FDm.PreparePaperByGroup(FActiveGroupIndex);
    FInfoPanels[pgGroups]->Clear();
    LoadPaperList(pgGroups, false, true);
    // The order is saved from the reloaded list, so it holds only the papers that remain.
    FDm.UpdateOrder(FActiveGroupIndex, FPaperModels[pgGroups]->PapersInListOrder());
}

void TfrmMain::SortGroupOrder(int tag)
{
    if (FPages->currentIndex() != pgGroups)
        return;
    QTreeView *list = FPaperViews[pgGroups];
    TPaperListModel &model = *FPaperModels[pgGroups];
    const std::optional<int> first = FirstSelectedRow();
    if (!first)
        return;
    const int row = *first;
    const int last = model.rowCount() - 1;
    int to = row;
    // Tag 1 moves the paper to the top, 2 moves it up, 3 moves it down and 4 moves it to the
    // bottom. Take row 4 of 5 rows (last is 4): tag 3 sends it to 0, and tag 2 on row 0 keeps it
    // at 0.
    switch (tag) {
    case 1:
        to = 0;
        break;
    case 2:
        to = std::max(0, row - 1);
        break;
    case 3:
        to = row == last ? 0 : row + 1; // no next paper: to the top
        break;
    case 4:
        to = last;
        break;
    default:
        return;
    }
    model.MoveRow(row, to);
    list->setCurrentIndex(model.index(to, 0));
    FDm.UpdateOrder(FActiveGroupIndex, model.PapersInListOrder());
}

bool TfrmMain::CanDropOnGroupList(int row) const
{
    const QModelIndex focused = FPaperViews[pgGroups]->currentIndex();
    // The drop row must exist and differ from the focused row, which is the one that moves.
    return row >= 0 && row < FPaperModels[pgGroups]->rowCount() && focused.isValid() && focused.row() != row;
}

void TfrmMain::DropOnGroupList(int row)
{
    if (!CanDropOnGroupList(row))
        return;
    TPaperListModel &model = *FPaperModels[pgGroups];
    const int from = FPaperViews[pgGroups]->currentIndex().row();
    // Take the focused row 1 dropped on row 3: it goes to 3. Take row 5 dropped on row 2: it goes
    // to 3, just after row 2. The min keeps the target on the last row.
    const int to = from < row ? row : row + 1; // after the paper dropped on
    model.MoveRow(from, std::min(to, model.rowCount() - 1));
    FDm.UpdateOrder(FActiveGroupIndex, model.PapersInListOrder());
}

bool TfrmMain::CanDropOnGroup(const QModelIndex &group) const
{
    // A drop is refused on the current group, on an invalid index and on a node with no record.
    return group.isValid() && group != FGroupsView->currentIndex() && FGroups.Record(group);
}

void TfrmMain::DropOnGroup(const QModelIndex &group, bool copy)
{
    if (!CanDropOnGroup(group))
        return;
    QList<int> rows;
    for (const QModelIndex &row : FPaperViews[pgGroups]->selectionModel()->selectedRows())
        rows << row.row();
    const TPaperRefs papers = FPaperModels[pgGroups]->SelectedPapers(rows);
    const int target = FGroups.Record(group)->ID;
    // A copy only adds the papers to the target, so the current list is left as it was. A move
    // also reloads the list, which then leaves the moved papers out.
    if (copy) {
        FDm.AddToGroup(target, papers);
        return;
    }
    FDm.UpdateGroups(FActiveGroupIndex, target, papers);
    FDm.PreparePaperByGroup(FActiveGroupIndex);
    LoadPaperList(pgGroups, false, true);
}
