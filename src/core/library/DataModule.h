#pragma once

#include "CiteKeys.h"
#include "Firebird.h"
#include "records/LibraryRecords.h"

#include <QDateTime>
#include <QHash>
#include <QRecursiveMutex>
#include <QString>

#include <atomic>
#include <functional>
#include <memory>

class TUserPrompts;
struct TSearchFields;

// The library could not be written for want of room or of a working disk: what follows would fail too, so the
// work stops with this one reason rather than failing record by record.
class EStorageError : public EVarnelError
{
public:
    using EVarnelError::EVarnelError;
};

// The rows of the last Open, walked row by row and read by column name. NULL reads as 0, "" or an invalid date.
class TQuery
{
public:
    void Assign(TFbResult result);
    void Close();

    bool IsEmpty() const { return FResult.RowCount() == 0; }
    std::size_t RecordCount() const { return FResult.RowCount(); }
    void First() { FRow = 0; }
    void Last() { FRow = FResult.RowCount() ? FResult.RowCount() - 1 : 0; }
    void Next() { ++FRow; }
    bool Eof() const { return FRow >= FResult.RowCount(); }

    // Where both joined tables carry a column of that name, the one from PAPERS is read.
    int FieldIndex(const QString &name) const { return FResult.ColumnIndex(name, QStringLiteral("PAPERS")); }
    bool HasField(const QString &name) const { return FieldIndex(name) >= 0; }
    int AsInteger(int field) const;
    qint64 AsInt64(int field) const;
    QString AsString(int field) const;
    QDate AsDate(int field) const;
    int AsInteger(const QString &name) const { return AsInteger(FieldIndex(name)); }
    QString AsString(const QString &name) const { return AsString(FieldIndex(name)); }
    QDate AsDate(const QString &name) const { return AsDate(FieldIndex(name)); }
    // First column of the current row as an integer, 0 when there is no row.
    int FirstAsInteger() const { return Eof() ? 0 : AsInteger(0); }

private:
    const QVariant *Cell(int field) const;

    TFbResult FResult;
    std::size_t FRow = 0;
};

// The data module: the one connection to the library database and every read and write of it. Each operation
// holds one lock for its whole length, so the download worker's SetLocal never interleaves with the main
// thread's work on the single connection, transaction and query.
class TdmMain final
{
public:
    // libraryFolder gives the library folder (with a trailing delimiter) each time a paper's file is placed.
    TdmMain(TUserPrompts &prompts, std::function<QString()> libraryFolder);
    ~TdmMain();
    Q_DISABLE_COPY_MOVE(TdmMain)

    static constexpr const char *UserName = "SYSDBA";
    static constexpr const char *Password = "pinegrove";
    static constexpr const char *RoleName = "3";
    static constexpr int PageSize = 8192;

    // The library folder (with a trailing delimiter) where papers' files are placed.
    QString LibraryFolder() const { return FLibraryFolder ? FLibraryFolder() : QString(); }

    // --- connection -----------------------------------------------------------------------------------------
    const QString &DBFileName() const { return FDBFileName; }
    void SetDBFileName(const QString &fileName) { FDBFileName = fileName; }
    bool Connected() const { return FAttachment != nullptr; }
    // The engine's reason why the last Connect or CreateDatabase failed; empty after a success.
    const QString &LastError() const { return FLastError; }
    // The engine's reason for the last write that failed (writes fail silently), until cleared.
    const QString &LastWriteError() const { return FLastWriteError; }
    void ClearLastWriteError() { FLastWriteError.clear(); }
    // Whether an engine error is the disk's (full, failing): no later write would do better.
    static bool IsStorageFault(const QString &error);
    // Raises EStorageError when the last failed write was the disk's.
    void CheckStorage();
    // How many other programs (or processes of this one) have the library open; 0 when that cannot be told.
    int OtherAttachments();
    // Whether the library's file is no longer the one this connection has open (another program put a new
    // library in its place): the connection would read and write a file nobody sees.
    bool FileReplaced() const;
    bool Connect();
    void Disconnect();
    // Makes a new, seeded library at the file name (under a temporary name first, put in place when complete);
    // false (with LastError) when that failed.
    bool CreateDatabase();
    // Removes what processes that are gone left beside fileName: "<name><marker><pid>" files.
    static void RemoveStaleFiles(const QString &fileName, const QString &marker);
    bool CheckDBStructure();
    void UpdateDB(const QString &fileName);
    // The start-up sequence: connect to (or create) dbFileName, run the update script when asked or when the
    // structure is outdated. True when the library is connected.
    bool OpenLibrary(const QString &dbFileName, const QString &updateFileName, bool updateRequested);
    // A "host:/path" or "host/port:/path" name reaches a Firebird server rather than a local file.
    static bool IsServerName(const QString &databaseName);

    // The structure version this program writes, and the one the connected library has (0 before versions were
    // kept). UpgradeLibrary brings an older library up, each step once: new columns and indices, their values
    // for the papers already stored, and the seeded styles' further templates (a style the user changed keeps
    // its own). A step another process makes at the same time is left to it.
    static constexpr int LibraryVersion = 5;
    int StoredLibraryVersion();
    void UpgradeLibrary();

    // A number that grows with every committed write of this connection (any thread): those who keep something
    // derived from the library (a bound .bib file) compare it with the number they last saw.
    quint64 ChangeCount() const { return FChanges.load(); }

    // The library's change log, whoever wrote (this process, another one, another machine): what was written or
    // deleted after a change number. Asked again with the Last it returned, it gives only what is newer; asking
    // twice is harmless.
    struct TLibraryChanges
    {
        quint64 Last = 0; // the newest change number seen (the one asked for when nothing is newer)
        QList<int> Papers, Journals, Groups; // written (added or changed; a paper's authors count as the paper)
        QList<quint64> PaperChanges, JournalChanges; // each written paper's and journal's change number
        QList<QPair<int, int>> Memberships; // group, paper
        QList<int> DeletedPapers, DeletedJournals, DeletedGroups;
        QList<QPair<int, int>> DeletedMemberships;
        bool Empty() const
        {
            return Papers.isEmpty() && Journals.isEmpty() && Groups.isEmpty() && Memberships.isEmpty()
                && DeletedPapers.isEmpty() && DeletedJournals.isEmpty() && DeletedGroups.isEmpty()
                && DeletedMemberships.isEmpty();
        }
    };
    TLibraryChanges ChangesSince(quint64 change);
    // The newest change number given so far (0 for a library without changes).
    quint64 LastChange();
    // Every paper's ID and change number (0 for a paper stored before the log), by ID.
    QList<QPair<int, quint64>> PaperChangeNumbers();
    // Tells this library from any other, and from a library later put in its place: its name and creation time.
    QString LibraryIdentity();

    // --- primitives -------------------------------------------------------------------------------------------
    int Open(const QString &sql);
    int Exec(const QString &sql);
    void ExecTransaction(const QString &sql);
    TQuery &Query() { return FQuery; }

    // Within a batch: waits until no other process imports into the library, then keeps others waiting until the
    // batch ends, so two imports of one paper or journal never each add it. Raises EVarnelError after
    // maxWaitSeconds.
    void LockImports(int maxWaitSeconds = 600);

    // A batch of writes in one transaction: every operation inside it runs under a savepoint of its own, so a
    // failing record is skipped while the batch commits once. The lock is held until the batch ends.
    class TBatch final
    {
    public:
        explicit TBatch(TdmMain &dm);
        ~TBatch(); // rolls the whole batch back unless committed
        Q_DISABLE_COPY_MOVE(TBatch)
        void Commit();

    private:
        TdmMain &FDm;
        bool FDone = false;
    };

    // --- journals and papers ----------------------------------------------------------------------------------
    void GetJournals(TJournals &list);
    PJournalRecord GetJournal(int id);
    int GetJournalID(const QString &title);
    void UpdateJournal(const TJournalRecord &journal);
    void DeleteJournal(int id);
    void UpdatePaths(const QString &path, const QString &oldJournalTitle, const TJournalRecord &journal);

    void PrepareAllPaperList();
    void PreparePaperJID(int jid);
    void PreparePaper(const QString &fileName);
    void PreparePaper(int id);
    void GetPapers(TPapers &list, bool includeOrd = false);
    // The next count papers by ID after id (0: from the first), for GetPapers: a walk over a large library in
    // slices.
    void PreparePapersAfter(int id, int count);
    // The papers of these IDs (with authors and journals), in ID order; IDs of no paper are left out.
    void GetPapersById(const QList<int> &ids, TPapers &list);
    int UpdatePaper(TPaperRecord &paper);
    // Where a paper's file goes when it is stored: ppAssign gives it the place its journal, volume and titles
    // make; ppKeep keeps the Folder, FileName and Ext it carries (a paper restored from a backup).
    enum class TPaperPlace { ppAssign, ppKeep };
    // Stores the paper as a new one, whatever papers the library holds (no match by title and DOI); returns
    // its ID, 0 when it could not be stored.
    int AddPaper(TPaperRecord &paper, TPaperPlace place = TPaperPlace::ppAssign);
    // IDs of the papers whose DOI, or whose title, compares equal to the text given (PaperKeys.h).
    QList<int> PapersWithDoi(const QString &doi);
    QList<int> PapersWithTitle(const QString &title);
    // The paper that holds the citation key, 0 when none does.
    int PaperWithCiteKey(const QString &key);

    // Citation keys: a paper stored without one gets one from the pattern (CiteKeys.h), made unique with "a",
    // "b"... after it; a paper keeps the key it has. A key given that another paper holds gets the suffix too.
    void SetCiteKeyPattern(const QString &pattern) { FCiteKeyPattern = pattern; }
    const QString &CiteKeyPattern() const { return FCiteKeyPattern; }
    // New keys from the pattern for the papers of ids (the regenerate command), in one transaction.
    void RegenerateCiteKeys(const QList<int> &ids);
    void DeletePaper(int id);
    void DeleteAuthor(int id);
    void SetLocal(int id, bool state);
    void SetLocal(int id, const QString &folder, const QString &name, const QString &ext, bool state);
    void SetLocal(const TPaperRecord &paper);
    // (A paper's file given anew forgets its digest: it is taken again when next asked for.)
    // The papers marked for review (papers made from PDFs no citation was found for): set or cleared.
    void SetReview(const QList<int> &ids, bool review);
    // The digest of a paper's PDF (SHA-256, hex), and the papers whose PDF has that digest.
    void SetPdfDigest(int id, const QString &digest);
    QList<int> PapersWithPdfDigest(const QString &digest);
    // The local papers whose PDF's digest is not known.
    void PrepareUndigestedPapers();
    void GetStats(TStatRecord &stats);

    // --- groups and templates ---------------------------------------------------------------------------------
    void GetGroups(TGroups &list);
    void AddGroup(const QString &name, int code);
    void UpdateGroup(int id, const QString &title);
    // The .bib file kept current with the group's papers (empty: none), kept in the group's row.
    void SetGroupBibFile(int id, const QString &file);
    int CountGroupFolders();
    void UpdateGroupFolder(int groupID, int code);
    void DeleteGoup(int id);
    void ClearGoup(int id);
    void AddToGroup(int gid, const TPaperRefs &papers);
    void AddToGroup(int gid, const TPapers &papers) { AddToGroup(gid, PaperRefs(papers)); }
    void AddToGroupByName(const QString &group, const QString &paperFileName);
    void DeleteFromGroup(int gid, const TPaperRefs &papers);
    void DeleteFromGroup(int gid, const TPapers &papers) { DeleteFromGroup(gid, PaperRefs(papers)); }
    void UpdateOrder(int gid, const TPaperRefs &papers);
    void UpdateOrder(int gid, const TPapers &papers) { UpdateOrder(gid, PaperRefs(papers)); }
    void UpdateGroups(int oldGID, int newGID, const TPaperRefs &papers);
    void UpdateGroups(int oldGID, int newGID, const TPapers &papers)
    {
        UpdateGroups(oldGID, newGID, PaperRefs(papers));
    }
    void PreparePaperByGroup(int gid);
    void PreparePaperByInGroupNo(int groupID, int no, TPapers &papers);

    void GetTemplates(TTemplates &list);
    void GetTemplateByTitle(const QString &title, TTemplateRecord &style);
    void SetTemplates(const TTemplates &templates);
    void DeleteTemplate(int id);
    void DeleteTemplField(int id);
    void ClearTemplates();

    // --- search -----------------------------------------------------------------------------------------------
    // Builds and opens the field search; errors of the statement reach the caller.
    void Search(const QString &id, const QString &author, const QString &journal, const QString &title,
        const QString &year, const QString &vol, const QString &issue, const QString &page, const QString &keyword,
        const QString &abs, const QString &dateText, int dateIndex);
    void Search(const TSearchFields &fields);
    // The clock of the date choices; tests set a fixed one.
    void SetClock(std::function<QDateTime()> clock) { FClock = std::move(clock); }

private:
    // A write of several statements: its own transaction, or a savepoint inside a batch. Rolls back unless
    // committed.
    class TWriteScope final
    {
    public:
        explicit TWriteScope(TdmMain &dm);
        ~TWriteScope();
        Q_DISABLE_COPY_MOVE(TWriteScope)
        void Commit();

    private:
        TdmMain &FDm;
        QString FSavepoint;
        bool FDone = false;
    };

    void RollbackActive();
    // A statement the library's structure could not answer.
    void ReportStructureMismatch();
    TFbTransaction &CurrentTransaction();
    TFbResult InTransaction(bool write, const std::function<TFbResult(TFbTransaction &)> &work);
    TFbResult RawQuery(const QString &sql, std::size_t maxRows = std::size_t(-1));
    // sql prepared on this connection, once.
    std::shared_ptr<TFbStatement> Prepared(TFbTransaction &transaction, const QString &sql);
    // Runs sql with "?" parameters, prepared once per connection: as a write in the current transaction, or as a
    // read like RawQuery.
    TFbResult Run(const QString &sql, const TFbParams &params, bool write);
    // Runs a read with "?" parameters once for each set of values, all in one transaction, handing each run's
    // rows to rows as they come.
    void RunEach(
        const QString &sql, const std::vector<TFbParams> &valueSets, const std::function<void(TFbResult)> &rows);
    // The first column of the first row as an integer (0 without a row), read with "?" parameters; the open
    // query stays as it is.
    int OpenInteger(const QString &sql, const TFbParams &params = {});
    // The same for a text ("" without a row).
    QString OpenText(const QString &sql, const TFbParams &params = {});
    bool InGroup(int gid, int pid);
    void RunWrites(const std::function<void()> &writes);
    int StorePaper(TPaperRecord &paper, bool matchExisting, TPaperPlace place);
    // Sets the paper's Folder, FileName and Ext for where its file belongs (see TPaperPlace) and returns where its
    // file is now (empty when it had no stored place).
    QString PlacePaper(const QString &library, TPaperRecord &paper, TPaperPlace place);
    // digest, else "digest-2", "digest-3"...: the first name no paper but paperId holds.
    QString UniqueFileName(const QString &digest, int paperId);
    // key, else "<key>a", "<key>b"...: the first key no paper but paperId holds.
    QString UniqueCiteKey(const QString &key, int paperId);
    // The keys of the papers stored before the library had them, in one transaction.
    void FillCiteKeys();
    QList<int> PapersWithKey(const QString &column, const QString &key);
    // Runs each statement in a transaction of its own; a failing one is rolled back and the next one runs.
    void RunScript(const QStringList &statements);
    void FillMatchKeys();
    void AddSeededTemplates();
    // The rows of table whose column holds one of ids, in a few statements, each statement's rows to rows:
    // runs of close IDs as ranges (with rows beyond the set), the others through a prepared lookup of a few
    // at a time, some 5 us an ID, where an IN list of literals costs the engine some 50 us a value to parse.
    void ReadByIds(
        const QString &table, const QString &column, const QList<int> &ids, const std::function<void(TQuery &)> &rows);
    void LoadAuthorsAndJournals(TPapers &list);
    // Appends the papers of the rows from the current one on (without authors and journals).
    void ReadPapers(TQuery &rows, TPapers &list, bool includeOrd);
    void RefreshIndexStatistics();

    TUserPrompts &FPrompts;
    std::function<QString()> FLibraryFolder;
    std::function<QDateTime()> FClock;
    QString FDBFileName;
    QString FLastError;
    QString FLastWriteError;
    std::pair<quint64, quint64> FFileIdentity {0, 0}; // device and inode of the file connected to
    std::unique_ptr<TFbAttachment> FAttachment;
    std::unique_ptr<TFbTransaction> FTransaction;
    TQuery FQuery;
    QRecursiveMutex FLock;
    QHash<QString, std::shared_ptr<TFbStatement>> FStatements; // prepared for this connection
    QString FCiteKeyPattern = QString::fromLatin1(DefaultCiteKeyPattern);
    QHash<QString, int> FCiteKeySuffixes; // the next clash suffix to try, by key

    std::atomic<quint64> FChanges {0};
    QString FIdentity; // LibraryIdentity, once asked for on this connection
    int FBatchDepth = 0;
    int FSavepointDepth = 0;
};
