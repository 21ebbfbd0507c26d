// The main window's trees: the journals tree and the groups tree built from the library, and what choosing a
// node shows (the journal panel, the node's papers).

#include "library/DataModule.h"
#include "library/PaperInfoPanel.h"
#include "mainwindow/Commands.h"
#include "mainwindow/MainWindow.h"
#include "mainwindow/Ribbon.h"
#include "shell/Config.h"
#include "shell/Options.h"
#include "shell/TextUtils.h"
#include "viewer/PdfViewer.h"

#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QTabWidget>
#include <QTreeView>

// FLastJournal is cleared before Build because it points at a record owned by the old tree, which
// Build frees when it clears its roots.
void TfrmMain::BuildJournalTree()
{
    TJournals journals;
    FDm.GetJournals(journals);
    FLastJournal = nullptr;
    ShowJournalPanel(nullptr); // no journal of the old tree stays on show
    FJournals.Build(journals);
}

void TfrmMain::ShowJournalPanel(const TJournalRecord *journal)
{
    const TJournalRecord none;
    // A null journal shows a default record, so every field of the panel goes blank.
    const TJournalRecord &shown = journal ? *journal : none;
    FJournalTitle->setText(shown.Title);
    FJournalAbbrv->setText(shown.Abbrv);
    FJournalImpact->setText(shown.Impact);
    // The plain address is kept in the "address" property, while the label's text is an escaped
    // link built from it.
    FJournalUrl->setProperty("address", shown.URL);
    FJournalUrl->setText(
        shown.URL.isEmpty() ? QString() : QStringLiteral("<a href=\"%1\">%1</a>").arg(shown.URL.toHtmlEscaped()));
}

void TfrmMain::BuildGroupTree()
{
    TGroups groups;
    FDm.GetGroups(groups);
    FGroups.Build(groups);
    FGroupsView->expandAll();
    // "Move to Folder": "Root", then every folder.
    FMoveToFolder->clear();
    for (const auto &[caption, code] : FGroups.MoveTargets()) {
        // Each action captures its own copy of the code. The separator lands right after "Root",
        // the first entry of MoveTargets.
        FMoveToFolder->addAction(MenuCaption(caption), this, [this, code = code] { MoveGroupToFolder(code); });
        if (code == TGroupTreeModel::RootCode)
            FMoveToFolder->addSeparator();
    }
    BuildAddToGroupMenus(groups);
}

void TfrmMain::JournalSelected(const QModelIndex &index)
{
    const TJournalRecord *journal = FJournals.Record(index);
    // An index with no record, such as an invalid one, changes nothing.
    if (!journal)
        return;
    LastPaper = nullptr;
    FInfoPanels[pgJournals]->Clear();
    FViewers[pgJournals]->Clear();
    // The citation group is off only for the "Journals", "Books" and "Proceedings" categories:
    // they allow children and sit at level 0.
    FRibbon->SetGroupEnabled(FJournalGroup, journal->AllowChild);
    FRibbon->SetGroupEnabled(FCitationGroup, !journal->AllowChild || journal->Level == 1);
    FrgPaperState = FCitationGroup->isEnabled();
    // The paper query is prepared before LoadPaperList, which fills the journals page from it.
    FDm.PreparePaperJID(journal->ID);
    LoadPaperList(pgJournals, !OnLoading, false);
    ShowJournalPanel(journal);
    FLastJournal = journal;
    FConfig.GetOptions<TLastOptions>().SetLastJournal(journal->ID);
}

void TfrmMain::GroupSelected(const QModelIndex &index)
{
    const TGroupRecord *group = FGroups.Record(index);
    if (!group)
        return;
    FInfoPanels[pgGroups]->Clear();
    FViewers[pgGroups]->Clear();
    FDm.PreparePaperByGroup(group->ID);
    // The group's papers are prepared first, then loaded into the groups page.
    LoadPaperList(pgGroups, OnLoading, true);
    FActiveGroupIndex = group->ID;
    FConfig.GetOptions<TLastOptions>().SetLastGroup(group->ID);
}

void TfrmMain::SelectJournalAndPaper(int paperId, int journalId)
{
    FJournalsView->selectionModel()->clearSelection();
    // A category counts too: Patents and Dissertations are the containers 1 and 2.
    const QModelIndex found
        = FJournals.FindInTreeOrder([journalId](const TJournalRecord &journal) { return journal.ID == journalId; });
    ShowJournal(found);
    SelectPaperInList(pgJournals, paperId);
}

void TfrmMain::SelectGroupAndPaper(int paperId, int groupId)
{
    const QModelIndex group = FGroups.IndexOfGroup(groupId);
    // An unknown group leaves the tree as it is, but the paper is still sought in whatever list
    // the groups page shows.
    if (group.isValid()) {
        if (FGroupsView->currentIndex() == group)
            GroupSelected(group); // the selection runs also for the group already chosen
        else
            FGroupsView->setCurrentIndex(group);
    }
    SelectPaperInList(pgGroups, paperId);
}

void TfrmMain::ShowJournal(const QModelIndex &node)
{
    if (!node.isValid())
        return;
    if (FJournalsView->currentIndex() == node)
        JournalSelected(node); // the selection runs also for the journal already chosen
    else
        FJournalsView->setCurrentIndex(node); // runs the journal selection
    // Expanding the parent makes a journal node under a collapsed category visible.
    if (node.parent().isValid())
        FJournalsView->expand(node.parent());
}

void TfrmMain::FindJournal(const QString &text)
{
    if (text.isEmpty())
        return;
    // Both sides are upper-cased by AsciiUpper, so the match ignores case. The first hit in tree
    // order wins: "book" finds a journal under "Journals" whose title contains it before it
    // reaches the "Books" category.
    const QString upper = AsciiUpper(text);
    const QModelIndex node = FJournals.FindInTreeOrder(
        [&upper](const TJournalRecord &journal) { return AsciiUpper(journal.Title).contains(upper); });
    ShowJournal(node);
}
