/*
 * Writes and reads the four list formats: styles with their template fields, groups with their
 * codes, group membership by paper file name, and container details. Each ...Text function reads
 * records from TdmMain and builds one line per record through Line, which ends it with CR LF; each
 * import takes lines already split, parses them with ListFields and writes back through TdmMain.
 * ListLine puts the separator after every field, so a parsed line always ends in an empty field,
 * which the readers allow for. An empty group's line creates a group only when none of that title
 * exists, so importing the group folder list first keeps its codes.
 */
#include "ListFiles.h"

#include "library/DataModule.h"
#include "shell/PaperFiles.h"
#include "shell/VarnelError.h"

#include <QSet>

namespace {

// Written after every field, the last included, so splitting a written line gives one more field,
// an empty one, than were written.
const QChar Separator(4);

QString Line(const QStringList &fields)
{
    return ListLine(fields) + QStringLiteral("\r\n");
}

} // namespace

QString ListLine(const QStringList &fields)
{
    QString line;
    for (const QString &field : fields) {
        // A field that begins with a quote is written quoted, or reading would take it for a quoted string.
        if (field.startsWith(u'"'))
            line += u'"' + QString(field).replace(QStringLiteral("\""), QStringLiteral("\"\"")) + u'"' + Separator;
        else
            line += field + Separator;
    }
    return line;
}

// Splits on the separator, then unquotes each field that begins with a quote: a doubled quote
// becomes one, and the first lone quote ends the field, dropping anything after it. Example: the
// field "say ""hi""" x reads back as say "hi". A field that does not begin with a quote is kept as
// it stands, quotes included.
QStringList ListFields(const QString &line)
{
    QStringList fields = line.split(Separator);
    for (QString &field : fields) {
        if (!field.startsWith(u'"'))
            continue;
        QString text;
        for (qsizetype i = 1; i < field.size(); ++i) {
            if (field[i] == u'"') {
                if (i + 1 < field.size() && field[i + 1] == u'"') {
                    text += u'"';
                    ++i;
                    continue;
                }
                break;
            }
            text += field[i];
        }
        field = text;
    }
    return fields;
}

QString StyleListText(TdmMain &dm)
{
    TTemplates styles;
    dm.GetTemplates(styles);
    QString text;
    for (const auto &style : styles) {
        QStringList fields {style->Title};
        // Each template field becomes two list fields, its type character and its value;
        // ReadStyleList reads them back in pairs.
        for (const TTemplField &field : style->Fields)
            fields << QString(field.TType) << field.Value;
        text += Line(fields);
    }
    return text;
}

TTemplates ReadStyleList(const QStringList &lines)
{
    TTemplates styles;
    for (const QString &line : lines) {
        const QStringList fields = ListFields(line);
        // A blank line splits into one empty field and fails here; a title alone, written as title
        // plus separator, gives two fields and passes.
        if (fields.size() < 2 || fields[0].isEmpty())
            throw EVarnelError(QStringLiteral("Wrong template list line: \"%1\"").arg(line));
        // Only the first character of each type field is kept, a null QChar for an empty one.
        // Example: fields A, T, v and a final empty one give one pair, T with v, since the loop
        // stops at index 3, where 3 + 2 is not below 4.
        auto style = std::make_unique<TTemplateRecord>();
        style->Title = fields[0];
        // The list carries no style parameters, so each style gets these fixed values.
        style->AuthDelimeter = QStringLiteral(",");
        style->NumFormat = QStringLiteral("[%d]");
        style->EtAlLimit = 6;
        // Pairs from the second field on, while two fields remain before the final empty one.
        for (qsizetype i = 1; i + 2 < fields.size(); i += 2)
            style->Fields.append({0, fields[i].isEmpty() ? QChar() : fields[i].front(), fields[i + 1]});
        styles.push_back(std::move(style));
    }
    return styles;
}

void ReplaceStyles(TdmMain &dm, const TTemplates &styles)
{
    dm.ClearTemplates();
    dm.SetTemplates(styles);
}

void ImportStyleList(TdmMain &dm, const QStringList &lines)
{
    // ReadStyleList runs to the end before ReplaceStyles is called, so a line that throws leaves
    // the stored styles as they were.
    ReplaceStyles(dm, ReadStyleList(lines));
}

QString GroupFolderListText(TdmMain &dm)
{
    TGroups groups;
    dm.GetGroups(groups);
    QString text;
    for (const auto &group : groups)
        text += Line({group->Title, QString::number(group->Code)});
    return text;
}

void ImportGroupFolderList(TdmMain &dm, const QStringList &lines)
{
    for (const QString &line : lines) {
        const QStringList fields = ListFields(line);
        bool ok = false;
        // value(1) is empty when a line has no second field, so toInt fails and the line is
        // skipped, as is one with an empty title; split always gives at least one field, so
        // fields[0] exists.
        const int code = fields.value(1).toInt(&ok);
        if (!fields[0].isEmpty() && ok)
            dm.AddGroup(fields[0], code);
    }
}

QString GroupMemberListText(TdmMain &dm)
{
    TGroups groups;
    dm.GetGroups(groups);
    QString text;
    for (const auto &group : groups) {
        TPapers papers;
        dm.PreparePaperByGroup(group->ID);
        dm.GetPapers(papers, true);
        // An empty group still gets a line so that an import can create it again.
        if (papers.empty())
            text += Line({group->Title, QString()});
        for (const auto &paper : papers)
            text += Line({group->Title, paper->FileName.isEmpty() ? PaperFileName(*paper) : paper->FileName});
    }
    return text;
}

void ImportGroupMemberList(TdmMain &dm, const QStringList &lines)
{
    // An empty group's line creates the group only when it is missing: a folder (which holds groups, never
    // papers) keeps the code the group folder list gave it.
    TGroups groups;
    // Titles are compared case-folded, so a listed "Optics" matches a stored "OPTICS"; the set
    // holds only the groups stored before the import began.
    dm.GetGroups(groups);
    QSet<QString> existing;
    for (const auto &group : groups)
        existing.insert(group->Title.toCaseFolded());
    for (const QString &line : lines) {
        const QStringList fields = ListFields(line);
        // A blank line gives one empty field and is skipped.
        if (fields[0].isEmpty())
            continue;
        if (fields.value(1).isEmpty()) {
            if (!existing.contains(fields[0].toCaseFolded()))
                dm.AddGroup(fields[0], 0);
        } else {
            // The second field is the paper's file name, as GroupMemberListText writes it.
            dm.AddToGroupByName(fields[0], fields[1]);
        }
    }
}

QString JournalListText(TdmMain &dm)
{
    TJournals journals;
    dm.GetJournals(journals);
    QString text;
    for (const auto &journal : journals) {
        QString comment = journal->Comment;
        // CR LF is replaced before a lone LF; the other order would leave a CR before each "$$$".
        comment.replace(QStringLiteral("\r\n"), QStringLiteral("$$$"));
        comment.replace(u'\n', QStringLiteral("$$$")); // a line break of its own would end the line
        text += Line({journal->Title, journal->Abbrv, journal->City, journal->URL, journal->Impact, comment});
    }
    return text;
}

void ImportJournalList(TdmMain &dm, const QStringList &lines)
{
    for (const QString &line : lines) {
        if (line.isEmpty())
            continue;
        const QStringList fields = ListFields(line);
        TJournalRecord journal;
        journal.ID = -1;
        journal.Title = fields.value(0);
        journal.Abbrv = fields.value(1);
        journal.City = fields.value(2);
        journal.URL = fields.value(3);
        journal.Impact = fields.value(4);
        journal.Comment = fields.value(5);
        // Every "$$$" becomes CR LF, so a comment written with lone LF breaks comes back with CR
        // LF ones.
        journal.Comment.replace(QStringLiteral("$$$"), QStringLiteral("\r\n"));
        // A result of 0 is taken as no stored container, and the record is then typed J.
        const int existing = dm.GetJournalID(journal.Title);
        const PJournalRecord stored = existing ? dm.GetJournal(existing) : nullptr;
        journal.JType = stored ? stored->JType : QChar(u'J');
        // The lookup above runs even for an empty title, but only a titled record is written.
        if (!journal.Title.isEmpty())
            dm.UpdateJournal(journal);
    }
}
