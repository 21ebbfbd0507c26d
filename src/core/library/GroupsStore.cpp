// The data module's groups, group folders, group membership and citation styles.

#include "DataModule.h"
#include "SqlText.h"
#include "styles/TemplateExtra.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QMutexLocker>

using TLock = QMutexLocker<QRecursiveMutex>;

namespace {

// The fields of the open TemplFields result, in result order.
QList<TTemplField> ReadTemplFields(TQuery &query)
{
    QList<TTemplField> fields;
    for (query.First(); !query.Eof(); query.Next()) {
        const QString type = query.AsString(QStringLiteral("TTYPE"));
        // An empty TTYPE is read as type J; otherwise only its first character is kept.
        fields.append({query.AsInteger(QStringLiteral("ID")), type.isEmpty() ? QChar(u'J') : type.front(),
            query.AsString(QStringLiteral("TVALUE"))});
    }
    return fields;
}

} // namespace

// --- groups ---------------------------------------------------------------------------------------------------

void TdmMain::GetGroups(TGroups &list)
{
    // The lock is held while FQuery's rows are walked, because FQuery is shared and any other Open
    // under the same mutex would replace the result mid-loop.
    TLock lock(&FLock);
    list.clear();
    // Groups come with the highest Code first, and by ID within one Code.
    Open(QStringLiteral("SELECT * FROM Groups ORDER BY Code descending,ID"));
    for (FQuery.First(); !FQuery.Eof(); FQuery.Next()) {
        auto group = std::make_unique<TGroupRecord>();
        group->ID = FQuery.AsInteger(QStringLiteral("ID"));
        group->Title = FQuery.AsString(QStringLiteral("TITLE"));
        group->Code = FQuery.AsInteger(QStringLiteral("CODE"));
        const QString extra = FQuery.AsString(QStringLiteral("EXTRA"));
        // Without EXTRA the group keeps its default BibFile; text that is not a JSON object gives
        // an empty name.
        if (!extra.isEmpty())
            group->BibFile = QJsonDocument::fromJson(extra.toUtf8()).object().value(QStringLiteral("bibfile")).toString();
        list.push_back(std::move(group));
    }
}

void TdmMain::SetGroupBibFile(int id, const QString &file)
{
    // An empty file name stores NULL; "refs.bib" stores {"bibfile":"refs.bib"}.
    const QString extra = file.isEmpty()
        ? QString()
        : QString::fromUtf8(QJsonDocument(QJsonObject {{QStringLiteral("bibfile"), file}}).toJson(QJsonDocument::Compact));
    RunWrites([&] {
        Run(QStringLiteral("UPDATE Groups SET Extra = ? WHERE ID = ?"), {extra.isEmpty() ? QVariant() : QVariant(extra), id},
            true);
    });
}

void TdmMain::AddGroup(const QString &name, int code)
{
    // Matching on Title means adding an existing title only changes its Code, so no second group
    // of that name appears.
    ExecTransaction(QStringLiteral("UPDATE OR INSERT INTO Groups (Title, Code) Values (") + QuotedStr(name)
        + QStringLiteral(",%1) matching (Title)").arg(code));
}

void TdmMain::UpdateGroup(int id, const QString &title)
{
    ExecTransaction(
        QStringLiteral("UPDATE Groups SET Title = ") + QuotedStr(title) + QStringLiteral(" WHERE ID = %1").arg(id));
}

int TdmMain::CountGroupFolders()
{
    TLock lock(&FLock);
    // Only group folders have codes above GroupFolderOffset. After Last, the highest code less the
    // offset is taken as the count, which holds while folders are numbered 1 upward without gaps.
    Open(QStringLiteral("SELECT Code FROM Groups WHERE Code > %1 ORDER BY Code").arg(GroupFolderOffset));
    FQuery.Last();
    return FQuery.FirstAsInteger() - GroupFolderOffset;
}

void TdmMain::UpdateGroupFolder(int groupID, int code)
{
    // The offset is subtracted from code before it is stored.
    ExecTransaction(
        QStringLiteral("UPDATE Groups SET Code = %1 WHERE ID = %2").arg(code - GroupFolderOffset).arg(groupID));
}

void TdmMain::DeleteGoup(int id)
{
    ExecTransaction(QStringLiteral("DELETE FROM Groups WHERE ID = %1").arg(id));
}

void TdmMain::ClearGoup(int id)
{
    // Only the membership rows go; the group itself stays.
    ExecTransaction(QStringLiteral("DELETE FROM GroupList WHERE GID = %1").arg(id));
}

// --- membership -----------------------------------------------------------------------------------------------

bool TdmMain::InGroup(int gid, int pid)
{
    // Any matching GroupList row counts as membership.
    return Run(QStringLiteral("SELECT * FROM GroupList WHERE GID = ? and PID = ?"), {gid, pid}, false).RowCount() > 0;
}

void TdmMain::AddToGroup(int gid, const TPaperRefs &papers)
{
    TLock lock(&FLock);
    // The count is read before the writes, so new members are numbered after the existing ones: a
    // group of 3 gets ORD 4 and 5 for two new papers.
    int count = OpenInteger(QStringLiteral("SELECT Count(*) FROM GroupList WHERE GID = ?"), {gid});
    RunWrites([&] {
        for (const auto &paper : papers) {
            // Null entries and papers already in the group are skipped and do not move the count.
            if (!paper || InGroup(gid, paper->ID))
                continue;
            ++count;
            Run(QStringLiteral("INSERT INTO GroupList (GID, PID, ORD) Values (?, ?, ?)"), {gid, paper->ID, count},
                true);
        }
    });
}

void TdmMain::AddToGroupByName(const QString &group, const QString &paperFileName)
{
    TLock lock(&FLock);
    const QString findGroup = QStringLiteral("SELECT ID FROM Groups WHERE Title = ?");
    int gid = OpenInteger(findGroup, {group});
    int count = 0;
    // A gid of 0 is taken as no such group. The group is then made with code 0 and looked up
    // again, and count stays 0, so the paper gets ORD 1.
    if (gid != 0) {
        count = OpenInteger(QStringLiteral("SELECT Count(*) FROM GroupList WHERE GID = ?"), {gid});
    } else {
        AddGroup(group, 0);
        gid = OpenInteger(findGroup, {group});
    }
    const int pid = OpenInteger(QStringLiteral("SELECT ID FROM Papers WHERE FileName = ?"), {paperFileName});
    if (pid == 0)
        return; // the group exists now; a file name of no paper gives no member
    RunWrites([&] {
        // Matching on (GID, PID) means a paper already in the group gets a new ORD instead of a
        // second row.
        Run(QStringLiteral("UPDATE OR INSERT INTO GroupList (GID, PID, ORD) Values (?, ?, ?) matching(GID, PID)"),
            {gid, pid, count + 1}, true);
    });
}

void TdmMain::DeleteFromGroup(int gid, const TPaperRefs &papers)
{
    RunWrites([&] {
        for (const auto &paper : papers)
            if (paper)
                Exec(QStringLiteral("DELETE FROM GroupList WHERE GID = %1 and PID = %2").arg(gid).arg(paper->ID));
    });
}

void TdmMain::UpdateOrder(int gid, const TPaperRefs &papers)
{
    RunWrites([&] {
        // Each paper's Ord is written as it stands in its record.
        for (const auto &paper : papers)
            if (paper)
                Exec(QStringLiteral("UPDATE GroupList SET Ord = %1 WHERE GID = %2 AND PID = %3")
                         .arg(paper->Ord)
                         .arg(gid)
                         .arg(paper->ID));
    });
}

void TdmMain::UpdateGroups(int oldGID, int newGID, const TPaperRefs &papers)
{
    RunWrites([&] {
        for (const auto &paper : papers) {
            if (!paper)
                continue;
            // When the paper is already in the new group, its old row is deleted instead of moved,
            // so no (GID, PID) pair appears twice.
            if (InGroup(newGID, paper->ID))
                Exec(QStringLiteral("DELETE FROM GroupList WHERE GID = %1 and PID = %2").arg(oldGID).arg(paper->ID));
            else
                Exec(QStringLiteral("UPDATE GroupList SET GID = %1 WHERE GID = %2 AND PID = %3")
                         .arg(newGID)
                         .arg(oldGID)
                         .arg(paper->ID));
        }
    });
}

void TdmMain::PreparePaperByGroup(int gid)
{
    // The rows are left open in FQuery for the caller. Ord is added after the paper columns.
    Open(QStringLiteral(
        "SELECT p.*, gl.Ord FROM Papers p JOIN GroupList gl on gl.PID = p.ID WHERE gl.GID = %1 ORDER BY Ord")
             .arg(gid));
}

void TdmMain::PreparePaperByInGroupNo(int groupID, int no, TPapers &papers)
{
    TLock lock(&FLock);
    // This selects the member at position no, and GetPapers then reads it from FQuery.
    Open(QStringLiteral("SELECT * FROM Papers p JOIN GroupList gl on gl.PID = p.ID WHERE gl.GID = %1 AND gl.ORD = %2")
             .arg(groupID)
             .arg(no));
    GetPapers(papers, false);
}

// --- templates ------------------------------------------------------------------------------------------------

void TdmMain::GetTemplates(TTemplates &list)
{
    TLock lock(&FLock);
    list.clear();
    Open(QStringLiteral("SELECT * FROM Templates ORDER BY Title"));
    for (FQuery.First(); !FQuery.Eof(); FQuery.Next()) {
        auto style = std::make_unique<TTemplateRecord>();
        style->ID = FQuery.AsInteger(QStringLiteral("ID"));
        style->Title = FQuery.AsString(QStringLiteral("TITLE"));
        ReadTemplateExtra(FQuery.AsString(QStringLiteral("EXTRA")), *style);
        list.push_back(std::move(style));
    }
    // Fields are read in a second pass because each Open replaces the Templates result in the
    // shared FQuery.
    for (const auto &style : list) {
        Open(QStringLiteral("SELECT * FROM TemplFields WHERE TID = %1;").arg(style->ID));
        style->Fields = ReadTemplFields(FQuery);
    }
    FQuery.Close();
}

void TdmMain::GetTemplateByTitle(const QString &title, TTemplateRecord &style)
{
    TLock lock(&FLock);
    Open(QStringLiteral("SELECT * FROM Templates WHERE Title = ") + QuotedStr(title));
    FQuery.First();
    style.ID = FQuery.AsInteger(QStringLiteral("ID"));
    style.Title = FQuery.AsString(QStringLiteral("TITLE"));
    ReadTemplateExtra(FQuery.AsString(QStringLiteral("EXTRA")), style);
    Open(QStringLiteral("SELECT * FROM TemplFields WHERE TID = %1;").arg(style.ID));
    // A style with no fields keeps whatever Fields it already held.
    if (!FQuery.IsEmpty())
        style.Fields = ReadTemplFields(FQuery);
    FQuery.Close();
}

void TdmMain::SetTemplates(const TTemplates &templates)
{
    TLock lock(&FLock);
    for (const auto &style : templates) {
        // A null entry ends the loop, so later entries are not written.
        if (!style)
            break;
        ExecTransaction(QStringLiteral("UPDATE OR INSERT INTO Templates (ID, Title, Extra) Values (%1, ").arg(style->ID)
            + QuotedStr(style->Title) + QStringLiteral(", ") + QuotedStr(TemplateExtraText(*style))
            + QStringLiteral(") matching(ID);"));
        int tid = style->ID;
        // A new style has ID 0, so the ID the insert gave it is found by its Title.
        if (tid == 0) {
            tid = OpenInteger(QStringLiteral("SELECT id FROM Templates WHERE Title = ?"), {style->Title});
        }
        for (const TTemplField &field : style->Fields)
            ExecTransaction(
                QStringLiteral("UPDATE OR INSERT INTO TemplFields (ID, TID, TType, TValue) Values (%1, %2, ")
                    .arg(field.ID)
                    .arg(tid)
                + QuotedChar(field.TType) + QStringLiteral(", ") + QuotedStr(field.Value)
                + QStringLiteral(") matching(ID, TID);"));
    }
    FQuery.Close();
}

void TdmMain::DeleteTemplate(int id)
{
    ExecTransaction(QStringLiteral("DELETE FROM Templates WHERE ID = %1").arg(id));
}

void TdmMain::DeleteTemplField(int id)
{
    ExecTransaction(QStringLiteral("DELETE FROM TemplFields WHERE ID = %1").arg(id));
}

void TdmMain::ClearTemplates()
{
    TLock lock(&FLock);
    ExecTransaction(QStringLiteral("DELETE FROM Templates"));
    // Both generators are reset to 0 under one lock, so new template and field IDs start again at
    // 1.
    ExecTransaction(QStringLiteral("SET GENERATOR GEN_TEMPLFIELDS_ID TO 0;"));
    ExecTransaction(QStringLiteral("SET GENERATOR GEN_TEMPLATES_ID TO 0;"));
}
