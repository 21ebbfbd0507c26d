// The data module's journals, papers and authors.

#include "DataModule.h"
#include "PaperKeys.h"
#include "SqlText.h"
#include "shell/FileUtils.h"
#include "shell/PaperFiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QMutexLocker>
#include <QSet>
#include <QThread>

#include <algorithm>

using TLock = QMutexLocker<QRecursiveMutex>;

namespace {

std::unique_ptr<TJournalRecord> ReadJournal(const TQuery &query)
{
    auto journal = std::make_unique<TJournalRecord>();
    journal->ID = query.AsInteger(QStringLiteral("ID"));
    journal->Title = query.AsString(QStringLiteral("TITLE"));
    journal->Abbrv = query.AsString(QStringLiteral("ABBRV"));
    journal->City = query.AsString(QStringLiteral("CITY"));
    journal->URL = query.AsString(QStringLiteral("URL"));
    journal->Impact = query.AsString(QStringLiteral("IMPACT"));
    journal->Comment = query.AsString(QStringLiteral("COMMENT"));
    const QString type = query.AsString(QStringLiteral("JTYPE"));
    journal->JType = type.isEmpty() ? QChar(u'J') : type.front();
    if (query.HasField(QStringLiteral("CHANGENO")))
        journal->Change = quint64(query.AsInt64(query.FieldIndex(QStringLiteral("CHANGENO"))));
    return journal;
}

// Most authors per statement: keeps the block's text well below the engine's 64 KiB statement limit.
constexpr qsizetype AuthorsPerBlock = 50;

// One statement for a run of a new paper's authors, in list order: each one updates the paper's authors of its
// name (without letter case, as UPDATE OR INSERT ... matching(PID, First, Last) would) or is added. The plan
// is fixed to the paper's index: an engine left to choose may walk every author of the same name.
// Parameters: the paper's ID, then first and last name of each author.
QString AuthorsBlock(qsizetype count)
{
    QString params = QStringLiteral("P TYPE OF COLUMN AUTHORS.PID = ?");
    QString body;
    for (qsizetype i = 0; i < count; ++i) {
        params += QStringLiteral(", F%1 TYPE OF COLUMN AUTHORS.\"FIRST\" = ?, L%1 TYPE OF COLUMN AUTHORS.\"LAST\" = ?")
                      .arg(i);
        body += QStringLiteral(
            "UPDATE Authors SET First = :F%1, Last = :L%1 WHERE PID = :P AND First IS NOT DISTINCT FROM :F%1 "
            "AND Last IS NOT DISTINCT FROM :L%1 PLAN (Authors INDEX (AUTHORS_PID));\n"
            "IF (ROW_COUNT = 0) THEN INSERT INTO Authors (PID, First, Last) VALUES (:P, :F%1, :L%1);\n")
                    .arg(i);
    }
    return QStringLiteral("EXECUTE BLOCK (") + params + QStringLiteral(") AS BEGIN\n") + body + QStringLiteral("END");
}

QString LocalFlag(bool local)
{
    return local ? QStringLiteral("1") : QStringLiteral("0");
}

} // namespace

// --- journals -------------------------------------------------------------------------------------------------

void TdmMain::GetJournals(TJournals &list)
{
    TLock lock(&FLock);
    list.clear();
    Open(QStringLiteral("SELECT * FROM Journals ORDER BY Title"));
    for (FQuery.First(); !FQuery.Eof(); FQuery.Next())
        list.push_back(ReadJournal(FQuery));
}

PJournalRecord TdmMain::GetJournal(int id)
{
    TLock lock(&FLock);
    if (!Open(QStringLiteral("SELECT * FROM Journals WHERE ID = %1").arg(id)))
        return nullptr;
    return PJournalRecord(ReadJournal(FQuery));
}

int TdmMain::GetJournalID(const QString &title)
{
    return OpenInteger(QStringLiteral("SELECT Id FROM Journals WHERE Title = ?"), {title});
}

void TdmMain::UpdateJournal(const TJournalRecord &journal)
{
    TFbParams values = {journal.JType.isNull() ? QString() : QString(journal.JType), journal.Title, journal.City,
        journal.Abbrv, journal.Impact, journal.URL, journal.Comment};
    RunWrites([&] {
        if (journal.ID == -1) {
            Run(QStringLiteral("UPDATE OR INSERT INTO Journals (JType, Title, City, Abbrv, Impact, URL, Comment) "
                               "values (?, ?, ?, ?, ?, ?, ?) matching(Title)"),
                values, true);
        } else {
            values.insert(values.begin(), journal.ID);
            Run(QStringLiteral("UPDATE OR INSERT INTO Journals (ID, JType, Title, City, Abbrv, Impact, URL, Comment) "
                               "values (?, ?, ?, ?, ?, ?, ?, ?) matching(ID)"),
                values, true);
        }
    });
}

void TdmMain::DeleteJournal(int id)
{
    ExecTransaction(QStringLiteral("DELETE FROM Journals WHERE ID = %1").arg(id));
}

void TdmMain::UpdatePaths(const QString &path, const QString &oldJournalTitle, const TJournalRecord &journal)
{
    TLock lock(&FLock);
    const QString oldFolder = JournalFolderName(oldJournalTitle);
    const QString newFolder = JournalFolderName(journal.Title);
    MoveFolder(JoinPath(path, oldFolder), JoinPath(path, newFolder));

    PreparePaperJID(journal.ID);
    TPapers papers;
    GetPapers(papers, false);
    // Every paper gets the place the new title gives, stored at once: readers take a paper's file from its stored
    // place, so the database never points where the file no longer is.
    TBatch batch(*this);
    for (const auto &paper : papers) {
        if (!paper->Journal)
            paper->Journal = std::make_shared<TJournalRecord>(journal);
        paper->Journal->Title = journal.Title; // shared by the listed papers of this journal
        // The file is below the renamed journal folder, or where it was when that folder could not be renamed.
        // Only that first level below the library folder is replaced, never a folder of the library path that
        // happens to share the title.
        if (paper->Ext.isEmpty())
            paper->Ext = QStringLiteral(".pdf");
        const QString stored = StoredPaperPath(path, *paper);
        const QString folder = ToSlashes(paper->Folder);
        if (folder.section(u'/', 0, 0) == oldFolder)
            paper->Folder = newFolder + folder.mid(oldFolder.size());
        const QString renamed = StoredPaperPath(path, *paper);
        PlacePaper(path, *paper, TPaperPlace::ppAssign);
        const QString target = StoredPaperPath(path, *paper);
        const QString current = QFileInfo(renamed).isFile() ? renamed : stored;
        if (current != target && QFileInfo(current).isFile()) {
            ForceFolder(QString(), QFileInfo(target).absolutePath());
            MoveFolder(current, target);
        }
        SetLocal(*paper);
    }
    batch.Commit();
}

// --- papers ---------------------------------------------------------------------------------------------------

void TdmMain::PrepareAllPaperList()
{
    Open(QStringLiteral("SELECT * FROM Papers ORDER BY Id;"));
}

void TdmMain::PreparePaperJID(int jid)
{
    Open(QStringLiteral("SELECT * FROM Papers WHERE JID = %1 ORDER BY Vol").arg(jid));
}

void TdmMain::PreparePaper(const QString &fileName)
{
    Open(QStringLiteral("SELECT * FROM Papers WHERE FileName = ") + QuotedStr(fileName));
}

void TdmMain::PreparePaper(int id)
{
    Open(QStringLiteral("SELECT * FROM Papers WHERE ID = %1").arg(id));
}

void TdmMain::GetPapers(TPapers &list, bool includeOrd)
{
    TLock lock(&FLock);
    list.clear();
    FQuery.First();
    ReadPapers(FQuery, list, includeOrd);
    LoadAuthorsAndJournals(list);
}

void TdmMain::ReadPapers(TQuery &rows, TPapers &list, bool includeOrd)
{
    const int fId = rows.FieldIndex(QStringLiteral("ID")), fJid = rows.FieldIndex(QStringLiteral("JID")),
              fType = rows.FieldIndex(QStringLiteral("ATYPE")), fTitle = rows.FieldIndex(QStringLiteral("TITLE")),
              fSubTitle = rows.FieldIndex(QStringLiteral("SUBTITLE")),
              fYear = rows.FieldIndex(QStringLiteral("PY")), fVol = rows.FieldIndex(QStringLiteral("VOL")),
              fIssue = rows.FieldIndex(QStringLiteral("ISSUE")), fPs = rows.FieldIndex(QStringLiteral("PS")),
              fPe = rows.FieldIndex(QStringLiteral("PE")), fUrl = rows.FieldIndex(QStringLiteral("URL")),
              fDoi = rows.FieldIndex(QStringLiteral("DOI")), fAbst = rows.FieldIndex(QStringLiteral("ABSTRACT")),
              fKeywords = rows.FieldIndex(QStringLiteral("KEYWORDS")),
              fFolder = rows.FieldIndex(QStringLiteral("FOLDER")),
              fFileName = rows.FieldIndex(QStringLiteral("FILENAME")),
              fExt = rows.FieldIndex(QStringLiteral("EXT")), fLocal = rows.FieldIndex(QStringLiteral("LOCAL")),
              fAdded = rows.FieldIndex(QStringLiteral("ADDED")), fOrd = rows.FieldIndex(QStringLiteral("ORD")),
              fCiteKey = rows.FieldIndex(QStringLiteral("CITEKEY")),
              fExtra = rows.FieldIndex(QStringLiteral("EXTRA")), fChange = rows.FieldIndex(QStringLiteral("CHANGENO")),
              fReview = rows.FieldIndex(QStringLiteral("REVIEW"));
    list.reserve(list.size() + rows.RecordCount());
    for (; !rows.Eof(); rows.Next()) {
        auto paper = std::make_unique<TPaperRecord>();
        paper->ID = rows.AsInteger(fId);
        paper->JID = rows.AsInteger(fJid);
        const QString type = rows.AsString(fType);
        paper->PType = type.isEmpty() ? QChar(u'J') : type.front();
        paper->Title = rows.AsString(fTitle);
        paper->SubTitle = rows.AsString(fSubTitle);
        paper->Year = rows.AsInteger(fYear);
        paper->Volume = rows.AsString(fVol);
        paper->Issue = rows.AsString(fIssue);
        paper->PS = rows.AsString(fPs);
        paper->PE = rows.AsString(fPe);
        paper->URL = rows.AsString(fUrl);
        paper->DOI = rows.AsString(fDoi);
        paper->Abst = rows.AsString(fAbst);
        paper->Keywords = rows.AsString(fKeywords);
        paper->Folder = rows.AsString(fFolder);
        paper->FileName = rows.AsString(fFileName);
        paper->Ext = rows.AsString(fExt);
        paper->Local = rows.AsInteger(fLocal) == 1;
        paper->Added = rows.AsDate(fAdded);
        paper->CiteKey = rows.AsString(fCiteKey);
        paper->Extra = rows.AsString(fExtra);
        if (fChange >= 0)
            paper->Change = quint64(rows.AsInt64(fChange));
        paper->Review = fReview >= 0 && rows.AsInteger(fReview) != 0;
        if (includeOrd)
            paper->Ord = rows.AsInteger(fOrd);
        list.push_back(std::move(paper));
    }
}

void TdmMain::PreparePapersAfter(int id, int count)
{
    Open(QStringLiteral("SELECT FIRST %1 * FROM Papers WHERE ID > %2 ORDER BY ID").arg(count).arg(id));
}

void TdmMain::GetPapersById(const QList<int> &ids, TPapers &list)
{
    TLock lock(&FLock);
    list.clear();
    ReadByIds(QStringLiteral("Papers"), QStringLiteral("ID"), ids, [this, &list](TQuery &rows) { ReadPapers(rows, list, false); });
    // A run of close IDs is read as a range, which may hold papers not asked for.
    const QSet<int> wanted(ids.begin(), ids.end());
    std::erase_if(list, [&wanted](const auto &paper) { return !wanted.contains(paper->ID); });
    std::sort(list.begin(), list.end(), [](const auto &a, const auto &b) { return a->ID < b->ID; });
    LoadAuthorsAndJournals(list);
}

// IDs one run of a lookup statement takes: fewer make more runs, more make each run slower (the engine walks the
// index once per value either way): of 8, 16, 32, 50, 100 and 200, 8 read the authors of 10,000 papers fastest.
constexpr qsizetype LookupsPerRun = 8;

void TdmMain::ReadByIds(
    const QString &table, const QString &column, const QList<int> &ids, const std::function<void(TQuery &)> &rows)
{
    const TIdSelection selection = SelectIds(ids);
    const auto take = [&rows](TFbResult result) {
        TQuery query;
        query.Assign(std::move(result));
        rows(query);
    };
    std::vector<TFbParams> lookups;
    for (qsizetype from = 0; from < selection.Listed.size(); from += LookupsPerRun) {
        TFbParams values;
        for (qsizetype i = 0; i < LookupsPerRun; ++i) // the last run repeats its last ID
            values.push_back(selection.Listed[std::min(from + i, selection.Listed.size() - 1)]);
        lookups.push_back(std::move(values));
    }
    const QStringList marks(LookupsPerRun, QStringLiteral("?"));
    const QString select = QStringLiteral("SELECT * FROM ") + table + QStringLiteral(" WHERE ") + column;
    try {
        for (const auto &[first, last] : selection.Runs)
            take(RawQuery(select + QStringLiteral(" BETWEEN %1 AND %2").arg(first).arg(last)));
        if (!lookups.empty())
            RunEach(select + QStringLiteral(" IN (") + marks.join(QStringLiteral(", ")) + u')', lookups, take);
    } catch (const EVarnelError &) {
        ReportStructureMismatch();
    }
}

// Authors of all listed papers in their stored order (by author ID) and one shared record per journal, in a
// few statements for the whole list rather than one per paper.
void TdmMain::LoadAuthorsAndJournals(TPapers &list)
{
    QList<int> paperIds;
    QList<int> journalIds;
    for (const auto &paper : list) {
        paperIds << paper->ID;
        journalIds << paper->JID;
    }
    // Papers listed twice (a search joined with authors) share one author list.
    QHash<int, TAuthorList> authors;
    for (const auto &paper : list)
        authors.insert(paper->ID, {});
    ReadByIds(QStringLiteral("Authors"), QStringLiteral("PID"), paperIds, [&authors](TQuery &rows) {
        // Unordered: the engine's sort of every author row costs more than ordering each paper's few here.
        const int fId = rows.FieldIndex(QStringLiteral("ID")), fPid = rows.FieldIndex(QStringLiteral("PID")),
                  fFirst = rows.FieldIndex(QStringLiteral("FIRST")), fLast = rows.FieldIndex(QStringLiteral("LAST"));
        for (; !rows.Eof(); rows.Next()) {
            const auto owner = authors.find(rows.AsInteger(fPid));
            if (owner != authors.end())
                owner->append({rows.AsInteger(fId), rows.AsString(fFirst), rows.AsString(fLast)});
        }
    });
    for (TAuthorList &paperAuthors : authors)
        std::sort(paperAuthors.begin(), paperAuthors.end(),
            [](const TAuthorRecord &a, const TAuthorRecord &b) { return a.ID < b.ID; });
    QHash<int, PJournalRecord> journals;
    ReadByIds(QStringLiteral("Journals"), QStringLiteral("ID"), journalIds, [&journals](TQuery &rows) {
        for (; !rows.Eof(); rows.Next()) {
            PJournalRecord journal(ReadJournal(rows));
            journals.insert(journal->ID, journal);
        }
    });
    for (const auto &paper : list) {
        paper->AuthorList = authors.value(paper->ID);
        paper->Journal = journals.value(paper->JID);
    }
    FQuery.Close();
}

namespace {

// The columns every write of a paper stores after its ID and JID, and their values in that order. The keys are
// how records of one paper meet again (a DOI or a title written another way).
const QString PaperColumns = QStringLiteral("ATYPE, Title, SubTitle, Vol, PY, PS, PE, Issue, Keywords, Abstract, URL, "
                                            "DOI, Folder, FileName, Ext, Local, Added, DoiKey, TitleKey, CiteKey, Extra");
constexpr int PaperColumnCount = 21;

QVariant KeyOrNull(const QString &key)
{
    return key.isEmpty() ? QVariant() : QVariant(key);
}

TFbParams PaperValues(const TPaperRecord &paper, std::initializer_list<QVariant> ids)
{
    TFbParams params(ids);
    params.insert(params.end(),
        {paper.PType.isNull() ? QString() : QString(paper.PType), paper.Title, paper.SubTitle, paper.Volume, paper.Year,
            paper.PS, paper.PE, paper.Issue, paper.Keywords, paper.Abst, paper.URL, paper.DOI, paper.Folder,
            paper.FileName, paper.Ext, paper.Local ? 1 : 0, paper.Added.isValid() ? QVariant(paper.Added) : QVariant(),
            KeyOrNull(DoiKey(paper.DOI)), KeyOrNull(TitleKey(paper.Title)), KeyOrNull(paper.CiteKey),
            KeyOrNull(paper.Extra)});
    return params;
}

QString Marks(int count)
{
    return QStringList(count, QStringLiteral("?")).join(QStringLiteral(", "));
}

// Whether name is the digest itself or the digest made unique ("<digest>-2").
bool IsNameOf(const QString &name, const QString &digest)
{
    if (name.compare(digest, Qt::CaseInsensitive) == 0)
        return true;
    if (name.size() <= digest.size() + 1 || !name.startsWith(digest, Qt::CaseInsensitive) || name[digest.size()] != u'-')
        return false;
    bool number = false;
    name.mid(digest.size() + 1).toInt(&number);
    return number;
}

} // namespace

QString TdmMain::UniqueFileName(const QString &digest, int paperId)
{
    for (int n = 1;; ++n) {
        const QString candidate = n == 1 ? digest : digest + QStringLiteral("-%1").arg(n);
        if (OpenInteger(QStringLiteral("SELECT FIRST 1 ID FROM Papers WHERE FileName = ? AND ID <> ?"),
                {candidate, paperId})
            == 0)
            return candidate;
    }
}

QString TdmMain::PlacePaper(const QString &library, TPaperRecord &paper, TPaperPlace place)
{
    if (paper.Ext.isEmpty())
        paper.Ext = QStringLiteral(".pdf");
    const QString current = paper.FileName.isEmpty() ? QString() : StoredPaperPath(library, paper);
    // The folder and name come from the journal's title as the library holds it, whatever title the record that
    // is stored carries.
    TPaperRecord named;
    named.PType = paper.PType;
    named.Title = paper.Title;
    named.Volume = paper.Volume;
    named.Journal = std::make_shared<TJournalRecord>();
    named.Journal->Title = OpenText(QStringLiteral("SELECT Title FROM Journals WHERE ID = ?"), {paper.JID});
    if (named.Journal->Title.isEmpty())
        named.Journal->Title = paper.JournalTitle();
    if (place == TPaperPlace::ppKeep && !paper.FileName.isEmpty()) {
        if (paper.Folder.isEmpty())
            paper.Folder = PaperFolder(named);
        return current;
    }
    paper.Folder = PaperFolder(named);
    const QString digest = PaperFileName(named);
    // A stored paper keeps its name while its titles give the same digest; a new name is one no other paper
    // holds, so no two papers ever share a file.
    if (paper.ID == 0 || !IsNameOf(paper.FileName, digest))
        paper.FileName = UniqueFileName(digest, paper.ID);
    return current;
}

QString TdmMain::UniqueCiteKey(const QString &key, int paperId)
{
    const auto taken = [&](const QString &candidate) {
        return OpenInteger(QStringLiteral("SELECT FIRST 1 ID FROM Papers WHERE CiteKey = ? AND ID <> ?"), {candidate, paperId})
            != 0;
    };
    if (!taken(key))
        return key;
    // Suffixes given before are not tried again: a thousand papers of one author, year and title word cost two
    // look-ups each, not a thousand.
    int &next = FCiteKeySuffixes[key];
    for (int n = std::max(next, 1);; ++n) {
        const QString candidate = key + CiteKeySuffix(n);
        if (!taken(candidate)) {
            next = n + 1;
            return candidate;
        }
    }
}

int TdmMain::PaperWithCiteKey(const QString &key)
{
    return key.isEmpty() ? 0 : OpenInteger(QStringLiteral("SELECT ID FROM Papers WHERE CiteKey = ?"), {key});
}

void TdmMain::RegenerateCiteKeys(const QList<int> &ids)
{
    TLock lock(&FLock);
    TBatch batch(*this);
    for (const int id : ids) {
        PreparePaper(id);
        TPapers papers;
        GetPapers(papers);
        if (papers.empty())
            continue;
        // Cleared first, so the paper's own old key does not count as a clash.
        Run(QStringLiteral("UPDATE Papers SET CiteKey = NULL WHERE ID = ?"), {id}, true);
        const QString key = UniqueCiteKey(MakeCiteKey(*papers.front(), FCiteKeyPattern), id);
        Run(QStringLiteral("UPDATE Papers SET CiteKey = ? WHERE ID = ?"), {key, id}, true);
    }
    batch.Commit();
}

QList<int> TdmMain::PapersWithKey(const QString &column, const QString &key)
{
    TLock lock(&FLock);
    QList<int> ids;
    if (key.isEmpty())
        return ids;
    try {
        const TFbResult found
            = Run(QStringLiteral("SELECT ID FROM Papers WHERE ") + column + QStringLiteral(" = ? ORDER BY ID"), {key}, false);
        for (std::size_t row = 0; row < found.RowCount(); ++row)
            ids << found.Value(row, 0).toInt();
    } catch (const EVarnelError &) {
        ReportStructureMismatch();
    }
    return ids;
}

QList<int> TdmMain::PapersWithDoi(const QString &doi)
{
    return PapersWithKey(QStringLiteral("DoiKey"), DoiKey(doi));
}

QList<int> TdmMain::PapersWithTitle(const QString &title)
{
    return PapersWithKey(QStringLiteral("TitleKey"), TitleKey(title));
}

int TdmMain::UpdatePaper(TPaperRecord &paper)
{
    return StorePaper(paper, true, TPaperPlace::ppAssign);
}

int TdmMain::AddPaper(TPaperRecord &paper, TPaperPlace place)
{
    paper.ID = 0;
    return StorePaper(paper, false, place);
}

int TdmMain::StorePaper(TPaperRecord &paper, bool matchExisting, TPaperPlace place)
{
    TLock lock(&FLock);
    const QString library = FLibraryFolder();
    const bool isNew = paper.ID == 0;
    bool matched = false;
    QString copied; // the file's copy at its new place, while the write is not committed
    QString oldPath;
    const TPaperRecord before = paper;
    try {
        TWriteScope scope(*this);
        if (isNew && matchExisting && !paper.Title.trimmed().isEmpty()) {
            // The paper of this journal, title and DOI (compared as UPDATE OR INSERT would, without letter case and
            // NULL matching NULL) is updated rather than duplicated. A paper without a title never matches. The plan
            // keeps the engine on the title index alone: walking the journal index too would visit every paper of
            // the journal for each one written.
            const TFbResult found = Run(QStringLiteral("SELECT ID, Folder, FileName, Ext, Local FROM Papers WHERE Title = "
                                                       "? AND JID = ? AND DOI IS NOT DISTINCT FROM ? PLAN (Papers INDEX "
                                                       "(PAPERS_TITLE))"),
                {paper.Title, paper.JID, paper.DOI}, false);
            if (found.RowCount()) {
                // The record takes over the stored paper, its file and its place included.
                matched = true;
                paper.ID = found.Value(0, 0).toInt();
                paper.Folder = found.Value(0, 1).toString();
                paper.FileName = found.Value(0, 2).toString();
                if (paper.Ext.isEmpty())
                    paper.Ext = found.Value(0, 3).toString();
                paper.Local = paper.Local || found.Value(0, 4).toInt() == 1;
            }
        }
        if (paper.ID != 0 && paper.CiteKey.isEmpty()) {
            // A record of a stored paper that does not carry its key and extra fields keeps the stored ones.
            const TFbResult stored
                = Run(QStringLiteral("SELECT CiteKey, Extra FROM Papers WHERE ID = ?"), {paper.ID}, false);
            if (stored.RowCount()) {
                paper.CiteKey = stored.Value(0, 0).toString();
                if (paper.Extra.isEmpty())
                    paper.Extra = stored.Value(0, 1).toString();
            }
        }
        paper.CiteKey = UniqueCiteKey(
            paper.CiteKey.isEmpty() ? MakeCiteKey(paper, FCiteKeyPattern) : paper.CiteKey.left(ColumnWidth::CiteKey - 4),
            paper.ID);
        TPaperRecord oldPlace;
        oldPlace.Folder = paper.Folder;
        oldPlace.FileName = paper.FileName;
        oldPlace.Ext = paper.Ext;
        oldPath = PlacePaper(library, paper, place);
        const QString newPath = StoredPaperPath(library, paper);
        // The file is copied to its new place while the row is written, and its old copy removed only once the
        // row is committed: a write that fails leaves the file where the row still points.
        copied.clear();
        if (!oldPath.isEmpty() && oldPath != newPath && QFileInfo(oldPath).isFile()) {
            ForceFolder(QString(), QFileInfo(newPath).absolutePath());
            if (ReplaceFileWithCopy(oldPath, newPath).isEmpty()) {
                copied = newPath;
            } else {
                // The file cannot go to its new place: the paper keeps the place its file has.
                paper.Folder = oldPlace.Folder;
                paper.FileName = oldPlace.FileName;
                paper.Ext = oldPlace.Ext.isEmpty() ? paper.Ext : oldPlace.Ext;
            }
            if (matched)
                paper.Local = QFileInfo(copied.isEmpty() ? oldPath : newPath).isFile();
        }

        if (paper.ID == 0) {
            const TFbResult stored = Run(QStringLiteral("INSERT INTO Papers (JID, ") + PaperColumns
                    + QStringLiteral(") values(") + Marks(PaperColumnCount + 1) + QStringLiteral(") RETURNING ID"),
                PaperValues(paper, {paper.JID}), true);
            paper.ID = stored.RowCount() ? stored.Value(0, 0).toInt() : 0;
        } else {
            Run(QStringLiteral("UPDATE OR INSERT INTO Papers (ID, JID, ") + PaperColumns + QStringLiteral(") values(")
                    + Marks(PaperColumnCount + 2) + QStringLiteral(") matching(ID)"),
                PaperValues(paper, {paper.ID, paper.JID}), true);
        }
        if (isNew) {
            // Without the ID column: an author matched by name keeps the ID it was stored under, where writing
            // the new record's 0 over it would let the next new author of the paper overwrite that row.
            const TAuthorList &authors = paper.AuthorList;
            for (qsizetype from = 0; from < authors.size(); from += AuthorsPerBlock) {
                const qsizetype count = std::min(AuthorsPerBlock, authors.size() - from);
                TFbParams params {paper.ID};
                for (qsizetype i = from; i < from + count; ++i) {
                    params.push_back(authors[i].First);
                    params.push_back(authors[i].Last);
                }
                Run(AuthorsBlock(count), params, true);
            }
        } else {
            for (const TAuthorRecord &author : paper.AuthorList)
                Run(QStringLiteral(
                        "UPDATE OR INSERT INTO authors (ID, PID, First, Last) values (?, ?, ?, ?) matching(ID, PID)"),
                    {author.ID, paper.ID, author.First, author.Last}, true);
        }
        scope.Commit();
    } catch (const EVarnelError &error) {
        // Rolled back by the scope and not reported: the paper is as it was (a new one keeps no ID), its file where
        // the row points.
        FLastWriteError = error.Message();
        if (!copied.isEmpty())
            QFile::remove(copied);
        paper = before;
        return 0;
    }
    if (!copied.isEmpty() && !QFile::remove(oldPath)) {
        QThread::msleep(100);
        QFile::remove(oldPath);
    }
    return isNew ? paper.ID : 0;
}

void TdmMain::DeletePaper(int id)
{
    ExecTransaction(QStringLiteral("DELETE FROM Papers WHERE ID = %1").arg(id));
}

void TdmMain::DeleteAuthor(int id)
{
    ExecTransaction(QStringLiteral("DELETE FROM Authors WHERE ID = %1").arg(id));
}

void TdmMain::SetLocal(int id, bool state)
{
    ExecTransaction(
        QStringLiteral("UPDATE Papers SET Local = %1, PdfDigest = NULL WHERE ID = %2").arg(LocalFlag(state)).arg(id));
}

void TdmMain::SetLocal(int id, const QString &folder, const QString &name, const QString &ext, bool state)
{
    ExecTransaction(QStringLiteral("UPDATE Papers SET Local = ") + LocalFlag(state) + QStringLiteral(", Folder = ")
        + QuotedStr(folder) + QStringLiteral(", FileName = ") + QuotedStr(name) + QStringLiteral(", Ext = ")
        + QuotedStr(ext) + QStringLiteral(", PdfDigest = NULL WHERE ID = %1").arg(id));
}

void TdmMain::SetReview(const QList<int> &ids, bool review)
{
    TLock lock(&FLock);
    RunWrites([&] {
        for (const int id : ids)
            Run(QStringLiteral("UPDATE Papers SET Review = ? WHERE ID = ?"), {review ? 1 : 0, id}, true);
    });
}

void TdmMain::SetPdfDigest(int id, const QString &digest)
{
    TLock lock(&FLock);
    RunWrites([&] {
        Run(QStringLiteral("UPDATE Papers SET PdfDigest = ? WHERE ID = ?"), {digest.isEmpty() ? QVariant() : QVariant(digest), id}, true);
    });
}

QList<int> TdmMain::PapersWithPdfDigest(const QString &digest)
{
    return PapersWithKey(QStringLiteral("PdfDigest"), digest);
}

void TdmMain::PrepareUndigestedPapers()
{
    Open(QStringLiteral("SELECT * FROM Papers WHERE Local = 1 AND PdfDigest IS NULL ORDER BY ID"));
}

void TdmMain::SetLocal(const TPaperRecord &paper)
{
    SetLocal(paper.ID, paper.Folder, paper.FileName, paper.Ext, paper.Local);
}

void TdmMain::GetStats(TStatRecord &stats)
{
    TLock lock(&FLock);
    stats.Journals = OpenInteger(QStringLiteral("SELECT Count(ID) FROM Journals;"));
    stats.Papers = OpenInteger(QStringLiteral("SELECT Count(ID) FROM Papers;"));
}
