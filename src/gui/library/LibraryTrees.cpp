/*
 * Fills the journals and groups tree models from the library's records, and looks nodes up in them
 * by test or by ID. Each Build resets the model, clears the roots and adds roots and then
 * children; every node owns a copy of its record, so record pointers taken earlier do not outlive
 * the next Build. Journal categories are made here with fixed IDs, and a group finds its folder by
 * code. Lookups scan each root before that root's children and return indexes built through the
 * base index(). NodeInTreeOrder and LastInTreeOrder walk any item model, at any depth.
 */
#include "library/LibraryTrees.h"

#include "mainwindow/Commands.h"

#include <QFont>

namespace {

// Builds a level-0 record standing for a category root.
TJournalRecord Category(const char *title, QChar type, bool allowChild, int id)
{
    TJournalRecord category;
    category.Title = QString::fromLatin1(title);
    category.JType = type;
    category.AllowChild = allowChild;
    category.ID = id;
    category.Level = 0;
    return category;
}

} // namespace

void TJournalTreeModel::Build(const TJournals &journals)
{
    beginResetModel();
    FRoots.clear();
    // The first three categories carry ID 0 and take children; Patents and Dissertations carry IDs
    // 1 and 2 and take none.
    TNode *journalsNode = AddRoot(Category("Journals", u'J', true, 0));
    TNode *books = AddRoot(Category("Books", u'P', true, 0));
    TNode *proceedings = AddRoot(Category("Proceedings", u'C', true, 0));
    AddRoot(Category("Patents", u'A', false, 1));
    AddRoot(Category("Dissertations", u'D', false, 2));
    for (const auto &journal : journals) {
        // Records with IDs below 3 become no journal nodes, so IDs 1 and 2 appear only as the
        // Patents and Dissertations roots.
        if (!journal || journal->ID < 3)
            continue;
        TJournalRecord copy = *journal;
        copy.AllowChild = true;
        copy.Level = 1;
        // Type 'P' goes under Books and 'C' under Proceedings; every other type, 'A' and 'D'
        // included, goes under Journals.
        TNode *category = copy.JType == u'P' ? books : copy.JType == u'C' ? proceedings : journalsNode;
        AddChild(category, copy);
    }
    endResetModel();
}

QModelIndex TJournalTreeModel::FindInTreeOrder(const std::function<bool(const TJournalRecord &)> &test) const
{
    for (std::size_t root = 0; root < FRoots.size(); ++root) {
        // A root is tested before its children; when no node passes, the result is an invalid
        // index.
        if (test(*FRoots[root]->Record))
            return index(int(root), 0);
        for (std::size_t child = 0; child < FRoots[root]->Children.size(); ++child)
            if (test(*FRoots[root]->Children[child]->Record))
                return index(int(child), 0, index(int(root), 0));
    }
    return {};
}

QModelIndex TJournalTreeModel::IndexOfJournal(int id) const
{
    // The level test leaves out the level-0 categories, and records 1 and 2 were never added as
    // journals, so IndexOfJournal(1) gives an invalid index.
    return FindInTreeOrder([id](const TJournalRecord &journal) { return journal.Level == 1 && journal.ID == id; });
}

QVariant TJournalTreeModel::data(const QModelIndex &index, int role) const
{
    const TJournalRecord *journal = Record(index);
    return journal && role == Qt::DisplayRole ? QVariant(journal->Title) : QVariant();
}

void TGroupTreeModel::Build(const TGroups &groups)
{
    beginResetModel();
    FRoots.clear();
    FMoveTargets = {{QStringLiteral("Root"), RootCode}};
    // Groups come folders first (code descending): a group's folder is already there when it comes.
    for (const auto &group : groups) {
        if (!group)
            continue;
        if (IsGroupFolder(*group)) {
            FMoveTargets.append({group->Title, group->Code});
            AddRoot(*group);
            continue;
        }
        const auto folder = std::find_if(FRoots.begin(), FRoots.end(),
            [&group](const auto &node) { return node->Record->Code == group->Code + RootCode; });
        if (folder != FRoots.end())
            AddChild(folder->get(), *group);
        else
            AddRoot(*group);
    }
    endResetModel();
}

QModelIndex TGroupTreeModel::IndexOfGroup(int id) const
{
    for (std::size_t root = 0; root < FRoots.size(); ++root) {
        if (FRoots[root]->Record->ID == id)
            return index(int(root), 0);
        for (std::size_t child = 0; child < FRoots[root]->Children.size(); ++child)
            if (FRoots[root]->Children[child]->Record->ID == id)
                return index(int(child), 0, index(int(root), 0));
    }
    return {};
}

QVariant TGroupTreeModel::data(const QModelIndex &index, int role) const
{
    const TGroupRecord *group = Record(index);
    if (!group)
        return {};
    // A group without a .bib file gets neither tooltip nor icon, and only folders are bold.
    if (role == Qt::DisplayRole)
        return group->Title;
    // A group bound to a .bib file says so.
    if (role == Qt::ToolTipRole && !group->BibFile.isEmpty())
        return QStringLiteral("Kept current in %1").arg(group->BibFile);
    if (role == Qt::DecorationRole && !group->BibFile.isEmpty())
        return TCommands::CommandIcon(QStringLiteral("document-export"));
    if (role == Qt::FontRole && IsGroupFolder(*group)) {
        QFont bold;
        bold.setBold(true);
        return bold;
    }
    return {};
}

// The node after or before this one when every node is visited parent first, expanded or not.
QModelIndex NodeInTreeOrder(const QAbstractItemModel &model, const QModelIndex &node, bool next)
{
    // From no node, the next node is the first root and the previous one is none.
    if (!node.isValid())
        return next ? model.index(0, 0) : QModelIndex();
    // Next goes to the first child if there is one; otherwise it climbs to the nearest node,
    // itself included, that has a following sibling. With roots A (children a1, a2) and B, the
    // node after a2 is B.
    if (next) {
        if (model.rowCount(node) > 0)
            return model.index(0, 0, node);
        for (QModelIndex at = node; at.isValid(); at = at.parent())
            if (at.row() + 1 < model.rowCount(at.parent()))
                return model.index(at.row() + 1, 0, at.parent());
        return {};
    }
    // Previous gives the parent of a first row, or else the deepest last descendant of the
    // previous sibling: before B comes a2, and before A comes an invalid index.
    if (node.row() == 0)
        return node.parent();
    QModelIndex at = model.index(node.row() - 1, 0, node.parent());
    while (model.rowCount(at) > 0)
        at = model.index(model.rowCount(at) - 1, 0, at);
    return at;
}

// The last node when every node is visited parent first.
QModelIndex LastInTreeOrder(const QAbstractItemModel &model)
{
    QModelIndex last;
    // Descends through the last row at each level until a node has no children; an empty model
    // gives an invalid index.
    for (int rows = model.rowCount(); rows > 0; rows = model.rowCount(last))
        last = model.index(rows - 1, 0, last);
    return last;
}
