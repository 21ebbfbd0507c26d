#include "Backup.h"

#include "ListFiles.h"
#include "RISImporter.h"
#include "RISWriter.h"
#include "TextFiles.h"
#include "library/DataModule.h"
#include "shell/FileUtils.h"
#include "shell/PaperFiles.h"
#include "shell/TextUtils.h"
#include "shell/VarnelError.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QRegularExpression>
#include <QSaveFile>
#include <QSet>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <deque>
#include <memory>
#include <signal.h>
#include <zip.h>

namespace {

const QString TemplatesEntry = QStringLiteral("_Data\\templates.tlst");
const QString GroupFoldersEntry = QStringLiteral("_Data\\GroupFolders.glst");
const QString GroupsEntry = QStringLiteral("_Data\\Groups.glst");
const QString JournalsEntry = QStringLiteral("_Data\\Journals.glst");

// No list of a library comes near this; a larger entry is damage or a trap.
constexpr zip_uint64_t MaxEntrySize = 64 << 20;
// Nor does one paper's record (its abstract is the longest part).
constexpr zip_uint64_t MaxRecordEntrySize = 16 << 20;
// Nor does a paper's file come near this.
constexpr zip_uint64_t MaxFileEntrySize = zip_uint64_t(8) << 30;
// The papers' files are kept under this folder of the archive, at their places in the library folder.
const QString FilesFolder = QStringLiteral("_Files\\");

QString RestoreMarker(const QString &dbFileName)
{
    return dbFileName + QStringLiteral(".restoring");
}

QString ZipError(zip_t *archive)
{
    return QString::fromUtf8(zip_strerror(archive));
}

// An archive being written: entries keep their bytes until the archive is closed.
class TZipWriter
{
public:
    explicit TZipWriter(const QString &fileName)
    {
        int error = 0;
        FArchive = zip_open(QFile::encodeName(fileName).constData(), ZIP_CREATE | ZIP_TRUNCATE, &error);
        if (!FArchive) {
            zip_error_t zipError;
            zip_error_init_with_code(&zipError, error);
            const QString reason = QString::fromUtf8(zip_error_strerror(&zipError));
            zip_error_fini(&zipError);
            throw EVarnelError(QStringLiteral("Cannot create the archive \"%1\". %2").arg(fileName, reason));
        }
    }
    ~TZipWriter()
    {
        if (FArchive)
            zip_discard(FArchive);
    }
    Q_DISABLE_COPY_MOVE(TZipWriter)

    // Adds an entry; a name already used gets "~2", "~3"... before its extension (ZIP names are unique here).
    void Add(const QString &name, const QString &text)
    {
        QString unique = name;
        for (int n = 2; FNames.contains(unique); ++n) {
            const qsizetype dot = name.lastIndexOf(u'.');
            const QString suffix = QStringLiteral("~%1").arg(n);
            unique = dot < 0 ? QString(name + suffix) : QString(name.left(dot) + suffix + name.mid(dot));
        }
        FNames.insert(unique, true);
        const QByteArray &data = FData.emplace_back(text.toUtf8());
        zip_source_t *source = zip_source_buffer(FArchive, data.constData(), zip_uint64_t(data.size()), 0);
        if (!source || zip_file_add(FArchive, unique.toUtf8().constData(), source, ZIP_FL_ENC_UTF_8) < 0) {
            if (source)
                zip_source_free(source);
            throw EVarnelError(QStringLiteral("Cannot add \"%1\" to the archive. %2").arg(unique, ZipError(FArchive)));
        }
    }

    // Adds a file as it is on disk, stored without compression (full texts are compressed already); it is
    // read when the archive is closed.
    void AddFile(const QString &name, const QString &path)
    {
        zip_source_t *source = zip_source_file(FArchive, QFile::encodeName(path).constData(), 0, 0);
        const zip_int64_t index = source ? zip_file_add(FArchive, name.toUtf8().constData(), source, ZIP_FL_ENC_UTF_8) : -1;
        if (index < 0) {
            if (source)
                zip_source_free(source);
            throw EVarnelError(QStringLiteral("Cannot add \"%1\" to the archive. %2").arg(path, ZipError(FArchive)));
        }
        zip_set_file_compression(FArchive, zip_uint64_t(index), ZIP_CM_STORE, 0);
    }

    void Close()
    {
        if (zip_close(FArchive) < 0)
            throw EVarnelError(QStringLiteral("Cannot write the archive. %1").arg(ZipError(FArchive)));
        FArchive = nullptr;
    }

private:
    zip_t *FArchive = nullptr;
    std::deque<QByteArray> FData;
    QHash<QString, bool> FNames;
};

// An archive being read. Entry names may use "\" or "/" between folder and name.
class TZipReader
{
public:
    explicit TZipReader(const QString &fileName)
    {
        int error = 0;
        // No consistency check of names: archives of older versions hold two entries of one name where two
        // papers shared a file name. Each entry's data is still checked as it is read.
        FArchive = zip_open(QFile::encodeName(fileName).constData(), ZIP_RDONLY, &error);
        if (!FArchive)
            throw EVarnelError(QStringLiteral("\"%1\" is not a backup archive.").arg(fileName));
    }
    ~TZipReader()
    {
        if (FArchive)
            zip_discard(FArchive);
    }
    Q_DISABLE_COPY_MOVE(TZipReader)

    zip_int64_t Count() const { return zip_get_num_entries(FArchive, 0); }
    QString Name(zip_int64_t index) const
    {
        const char *name = zip_get_name(FArchive, zip_uint64_t(index), ZIP_FL_ENC_GUESS);
        return name ? QString::fromUtf8(name) : QString();
    }
    zip_int64_t Find(const QString &name) const
    {
        QString wanted = name;
        wanted.replace(u'\\', u'/');
        for (zip_int64_t i = 0; i < Count(); ++i)
            if (Name(i).replace(u'\\', u'/').compare(wanted, Qt::CaseInsensitive) == 0)
                return i;
        return -1;
    }
    QString Text(zip_int64_t index, zip_uint64_t maxSize = MaxEntrySize) const
    {
        zip_stat_t stat;
        zip_file_t *file = index >= 0 && zip_stat_index(FArchive, zip_uint64_t(index), 0, &stat) == 0
            ? zip_fopen_index(FArchive, zip_uint64_t(index), 0)
            : nullptr;
        if (!file)
            throw EVarnelError(
                QStringLiteral("Cannot read \"%1\" from the archive. %2").arg(Name(index), ZipError(FArchive)));
        // The size is the archive's claim: an entry no library could have written is refused before memory is
        // taken for it.
        if (stat.size > maxSize) {
            zip_fclose(file);
            throw EVarnelError(
                QStringLiteral("The archive entry \"%1\" is too large to be part of a backup.").arg(Name(index)));
        }
        QByteArray data(qsizetype(stat.size), Qt::Uninitialized);
        const zip_int64_t read = zip_fread(file, data.data(), stat.size);
        zip_fclose(file);
        if (read != zip_int64_t(stat.size))
            throw EVarnelError(QStringLiteral("The archive entry \"%1\" is damaged.").arg(Name(index)));
        return DecodeText(data);
    }
    // The text of a list entry; a missing one is named in the error.
    QString Text(const QString &name) const
    {
        const zip_int64_t index = Find(name);
        if (index < 0)
            throw EVarnelError(QStringLiteral("The archive holds no \"%1\": it is not a complete backup.").arg(name));
        return Text(index);
    }

    // Writes an entry's data to a file (through a temporary name); a damaged entry raises EVarnelError.
    void Extract(zip_int64_t index, const QString &path) const
    {
        zip_stat_t stat;
        if (zip_stat_index(FArchive, zip_uint64_t(index), 0, &stat) != 0 || stat.size > MaxFileEntrySize)
            throw EVarnelError(QStringLiteral("The archive entry \"%1\" cannot be read.").arg(Name(index)));
        zip_file_t *file = zip_fopen_index(FArchive, zip_uint64_t(index), 0);
        if (!file)
            throw EVarnelError(
                QStringLiteral("Cannot read \"%1\" from the archive. %2").arg(Name(index), ZipError(FArchive)));
        const std::unique_ptr<zip_file_t, int (*)(zip_file_t *)> closer(file, zip_fclose);
        ForceFolder(QString(), QFileInfo(path).absolutePath());
        QSaveFile out(path);
        if (!out.open(QIODevice::WriteOnly))
            throw EVarnelError(QStringLiteral("Cannot create file \"%1\". %2").arg(path, out.errorString()));
        QByteArray buffer(1 << 20, Qt::Uninitialized);
        zip_uint64_t total = 0;
        for (;;) {
            const zip_int64_t read = zip_fread(file, buffer.data(), zip_uint64_t(buffer.size()));
            if (read < 0)
                throw EVarnelError(QStringLiteral("The archive entry \"%1\" is damaged.").arg(Name(index)));
            if (read == 0)
                break;
            total += zip_uint64_t(read);
            if (out.write(buffer.constData(), read) != read)
                throw EVarnelError(QStringLiteral("Cannot write file \"%1\". %2").arg(path, out.errorString()));
        }
        if (total != stat.size)
            throw EVarnelError(QStringLiteral("The archive entry \"%1\" is damaged.").arg(Name(index)));
        if (!out.commit())
            throw EVarnelError(QStringLiteral("Cannot write file \"%1\". %2").arg(path, out.errorString()));
    }

private:
    zip_t *FArchive = nullptr;
};

} // namespace

namespace {

// Whether the process that left a file behind is gone (its file may then go too).
bool ProcessIsGone(qint64 pid)
{
    return pid > 0 && ::kill(pid_t(pid), 0) != 0 && errno == ESRCH;
}

// A paper's place relative to the library folder: "Wear/12/NAME.pdf".
QString RelativePlace(const TPaperRecord &paper)
{
    return ToSlashes(paper.Folder) + paper.FileName + (paper.Ext.isEmpty() ? QStringLiteral(".pdf") : paper.Ext);
}

// The files of an archive, read into a folder of their own inside the library folder before the library
// changes, then moved to their papers' places. The folder goes with this object.
class TStagedFiles
{
public:
    explicit TStagedFiles(const QString &libraryFolder)
        : FLibrary(IncludeTrailingDelimiter(libraryFolder))
        , FFolder(FLibrary + QStringLiteral(".restoring-%1/").arg(QCoreApplication::applicationPid()))
    {
        // What a restore that was stopped left behind (its process is gone) goes now.
        const QStringList left = QDir(FLibrary).entryList({QStringLiteral(".restoring-*")}, QDir::Dirs | QDir::Hidden);
        for (const QString &folder : left)
            if (ProcessIsGone(folder.mid(11).toLongLong()))
                QDir(FLibrary + folder).removeRecursively();
    }
    ~TStagedFiles() { QDir(FFolder).removeRecursively(); }
    Q_DISABLE_COPY_MOVE(TStagedFiles)

    void Add(const TZipReader &archive, zip_int64_t index, const QString &place)
    {
        archive.Extract(index, FFolder + place);
        FPlaces.insert(place);
    }
    bool IsEmpty() const { return FPlaces.isEmpty(); }

    // Each paper whose place the archive has a file for gets it; a file there before is replaced.
    void PlaceFiles(TdmMain &dm)
    {
        TPapers papers;
        dm.PrepareAllPaperList();
        dm.GetPapers(papers);
        for (const auto &paper : papers) {
            const QString place = RelativePlace(*paper);
            if (!FPlaces.contains(place))
                continue;
            const QString target = FLibrary + place;
            ForceFolder(QString(), QFileInfo(target).absolutePath());
            QFile::remove(target);
            if (!QFile::rename(FFolder + place, target))
                ReplaceFileWithCopy(FFolder + place, target);
            FPlaces.remove(place);
        }
    }

private:
    QString FLibrary;
    QString FFolder;
    QSet<QString> FPlaces;
};

} // namespace

namespace {

// What backups stopped half-way left in the folder ("NAME.vbk.<pid>.part", and the archive library's own
// "….part.XXXXXX" beside it, of processes that are gone; an older version's "NAME.part") goes.
void RemoveLeftovers(const QString &fileName)
{
    const QFileInfo target(fileName);
    static const QRegularExpression left(QStringLiteral("^.+\\.(\\d+)\\.part(?:\\.[A-Za-z0-9]{6})?$"));
    const QDir folder = target.absoluteDir();
    for (const QString &name : folder.entryList({QStringLiteral("*.part"), QStringLiteral("*.part.??????")}, QDir::Files)) {
        const QRegularExpressionMatch match = left.match(name);
        if ((match.hasMatch() && ProcessIsGone(match.captured(1).toLongLong()))
            || name.startsWith(target.fileName() + QStringLiteral(".part")))
            QFile::remove(folder.filePath(name));
    }
}

} // namespace

void BackupLibrary(
    TdmMain &dm, const QString &fileName, const TProgress &progress, bool withFiles, const QString &libraryFolder)
{
    RemoveLeftovers(fileName);
    const QString partial = fileName + QStringLiteral(".%1.part").arg(QCoreApplication::applicationPid());
    {
        TZipWriter archive(partial);
        archive.Add(TemplatesEntry, StyleListText(dm));
        archive.Add(GroupFoldersEntry, GroupFolderListText(dm));
        archive.Add(GroupsEntry, GroupMemberListText(dm));
        archive.Add(JournalsEntry, JournalListText(dm));
        TPapers papers;
        dm.PrepareAllPaperList();
        dm.GetPapers(papers);
        QSet<QString> files;
        int done = 0;
        for (const auto &paper : papers) {
            QStringList lines;
            PutToRIS(*paper, false, lines);
            // The paper's place, so a restore finds its file where it was (the "L1" attachment line).
            if (!paper->FileName.isEmpty())
                lines.insert(lines.size() - 1, QStringLiteral("L1  - ") + RelativePlace(*paper));
            // Its citation key and what its BibTeX entry brought beyond the columns (one line of JSON).
            if (!paper->CiteKey.isEmpty())
                lines.insert(lines.size() - 1, QStringLiteral("ID  - ") + paper->CiteKey);
            if (!paper->Extra.isEmpty())
                lines.insert(lines.size() - 1, QStringLiteral("U5  - ") + paper->Extra);
            archive.Add(paper->FileName + QStringLiteral(".ris"), LinesWithCRLF(lines));
            if (withFiles && !paper->FileName.isEmpty()) {
                const QString place = RelativePlace(*paper);
                const QString path = IncludeTrailingDelimiter(libraryFolder) + place;
                if (!files.contains(place) && QFileInfo(path).isFile()) {
                    archive.AddFile(FilesFolder + QString(place).replace(u'/', u'\\'), path);
                    files.insert(place);
                }
            }
            if (progress)
                progress(++done, int(papers.size()));
        }
        archive.Close();
    }
    // rename() replaces the old archive in one step: the name holds the old backup or the new, never a part.
    if (std::rename(QFile::encodeName(partial).constData(), QFile::encodeName(fileName).constData()) != 0) {
        QFile::remove(partial);
        throw EVarnelError(QStringLiteral("Cannot write the archive \"%1\". %2")
                               .arg(fileName, QString::fromLocal8Bit(strerror(errno))));
    }
}

void RestoreLibrary(TdmMain &dm, TUserPrompts &prompts, const QString &fileName, const QString &libraryFolder,
    const TProgress &progress)
{
    const TZipReader archive(fileName);
    if (archive.Find(TemplatesEntry) < 0)
        throw EVarnelError(QStringLiteral("\"%1\" is not a backup archive: it holds no style list.").arg(fileName));
    TTemplates styles;
    try {
        styles = ReadStyleList(SplitLines(archive.Text(TemplatesEntry)));
    } catch (const EVarnelError &error) {
        throw EVarnelError(QStringLiteral("The style list of \"%1\" is damaged. %2").arg(fileName, error.Message()));
    }

    // The lists and the files are read first; the records go into the new library one entry at a time (memory
    // holds one entry, however large the archive). The library is built whole beside the old one and takes its
    // place only when complete: an archive that cannot be read, a full disk or a stop leaves the old library.
    QList<std::pair<zip_int64_t, QString>> records;
    QList<std::pair<zip_int64_t, QString>> files;
    const zip_int64_t count = archive.Count();
    for (zip_int64_t i = 0; i < count; ++i) {
        const QString name = archive.Name(i);
        if (name.startsWith(FilesFolder, Qt::CaseInsensitive) || name.startsWith(QStringLiteral("_Files/"), Qt::CaseInsensitive)) {
            const QString place = name.mid(FilesFolder.size()).replace(u'\\', u'/');
            if (IsSafeRelativePath(place))
                files.append({i, place});
        } else if (name.endsWith(QStringLiteral(".ris"), Qt::CaseInsensitive)) {
            records.append({i, name});
        }
    }
    QStringList groupFolders;
    try {
        groupFolders = SplitLines(archive.Text(GroupFoldersEntry));
    } catch (const EVarnelError &) {
        // Group folders are optional in an archive.
    }
    const QStringList groups = SplitLines(archive.Text(GroupsEntry));
    const QStringList journals = SplitLines(archive.Text(JournalsEntry));
    TStagedFiles staged(libraryFolder);
    for (const auto &[index, place] : std::as_const(files))
        staged.Add(archive, index, place);

    TRISImporter::TOutcome outcome;
    ReplaceLibrary(dm, [&] {
        TdmMain::TBatch batch(dm);
        ReplaceStyles(dm, styles);
        TRISImporter importer(dm);
        importer.SetRestoring(true);
        static const QRegularExpression copyNumber(QStringLiteral("~\\d+$"));
        int done = 0;
        for (const auto &[index, name] : std::as_const(records)) {
            QStringList lines = SplitLines(archive.Text(index, MaxRecordEntrySize));
            // An archive of an older version names a paper's file only by its entry's name.
            QString stored = name.chopped(4);
            stored.remove(copyNumber);
            const bool placed = std::any_of(lines.begin(), lines.end(), [](const QString &line) {
                return line.startsWith(QStringLiteral("L1  - "));
            });
            if (!placed && !stored.isEmpty() && !stored.contains(u'/') && !stored.contains(u'\\'))
                lines << QStringLiteral("L1  - ") + stored;
            TRISImporter::TOutcome entry = importer.Parse(lines, true);
            for (QString &skipped : entry.Skipped)
                skipped = name + QStringLiteral(": ") + skipped;
            outcome += entry;
            if (progress)
                progress(++done, int(records.size()));
        }
        try {
            ImportGroupFolderList(dm, groupFolders);
        } catch (const EVarnelError &) {
            // A group folder that cannot be made leaves its groups at the top level.
        }
        ImportGroupMemberList(dm, groups);
        ImportJournalList(dm, journals);
        batch.Commit();
        dm.CheckStorage();
    });
    if (!staged.IsEmpty())
        staged.PlaceFiles(dm);
    SyncLocalFiles(dm, libraryFolder);
    // An older version's restore that was stopped is told no more: the library is the archive's now.
    if (!TdmMain::IsServerName(dm.DBFileName()))
        QFile::remove(RestoreMarker(dm.DBFileName()));
    if (outcome.Failed > 0)
        ReportImport(prompts, outcome, true, QStringLiteral("Restore"));
}

QString InterruptedRestoreNotice(const QString &dbFileName)
{
    const QString marker = RestoreMarker(dbFileName);
    if (!QFileInfo::exists(marker))
        return {};
    const QFileInfo database(dbFileName);
    return QStringLiteral("The restore from \"%1\" did not finish: the library may lack papers of the archive. The "
                          "library as it was before the restore is kept as \"%2\". Restore the archive again, or "
                          "close Varnel and copy that file over \"%3\" to go back to it.")
        .arg(ReadTextLines(marker).value(0),
            database.path() + u'/' + database.completeBaseName() + QStringLiteral(".bak"), dbFileName);
}

QString EmptyDatabase(TdmMain &dm)
{
    return ReplaceLibrary(dm, [] {});
}

QString ReplaceLibrary(TdmMain &dm, const std::function<void()> &build)
{
    const QString database = dm.DBFileName();
    if (TdmMain::IsServerName(database))
        throw EVarnelError(QStringLiteral("A library on a database server cannot be replaced from here."));
    // Another program working on the library would go on writing into the file it has open, and all of it would
    // be lost: the library is replaced only when nobody else has it open.
    if (const int others = dm.OtherAttachments(); others > 0)
        throw EVarnelError(QStringLiteral("The library is open in %1 other program(s) (the desktop program, or "
                                          "varnel-cli): close them, then try again.")
                               .arg(others));
    TdmMain::RemoveStaleFiles(database, QStringLiteral(".new-"));
    const QString building = database + QStringLiteral(".new-%1").arg(QCoreApplication::applicationPid());
    QFile::remove(building);
    const auto backToTheOld = [&] {
        dm.Disconnect();
        QFile::remove(building);
        dm.SetDBFileName(database);
        dm.Connect();
    };
    dm.Disconnect();
    dm.SetDBFileName(building);
    try {
        if (!dm.CreateDatabase())
            throw EVarnelError(QStringLiteral("Cannot create a new library beside \"%1\": %2").arg(database, dm.LastError()));
        dm.ClearLastWriteError();
        build();
        dm.Disconnect();
    } catch (...) {
        backToTheOld();
        throw;
    }
    const QString kept = KeptCopyName(database);
    if (QFileInfo::exists(database)) {
        const QString error = ReplaceFileWithCopy(database, kept);
        if (!error.isEmpty()) {
            backToTheOld();
            throw EVarnelError(QStringLiteral("Cannot keep a copy of the library as \"%1\": %2").arg(kept, error));
        }
    }
    // rename() puts the new library in place in one step: the name holds the old library or the new one.
    if (std::rename(QFile::encodeName(building).constData(), QFile::encodeName(database).constData()) != 0) {
        const QString reason = QString::fromLocal8Bit(strerror(errno));
        backToTheOld();
        throw EVarnelError(QStringLiteral("Cannot put the new library in place of \"%1\": %2").arg(database, reason));
    }
    dm.SetDBFileName(database);
    if (!dm.Connect())
        throw EVarnelError(QStringLiteral("Cannot open the new library \"%1\": %2").arg(database, dm.LastError()));
    return kept;
}

QString KeptCopyName(const QString &database)
{
    const QFileInfo info(database);
    const QString base = info.path() + u'/' + info.completeBaseName();
    // The copy an older version's stopped restore named as the library before it is never written over.
    if (!QFileInfo::exists(RestoreMarker(database)) || !QFileInfo::exists(base + QStringLiteral(".bak")))
        return base + QStringLiteral(".bak");
    for (int n = 1;; ++n)
        if (!QFileInfo::exists(base + QStringLiteral(".%1.bak").arg(n)))
            return base + QStringLiteral(".%1.bak").arg(n);
}

void SyncLocalFiles(TdmMain &dm, const QString &libraryFolder)
{
    TPapers papers;
    dm.PrepareAllPaperList();
    dm.GetPapers(papers);
    TdmMain::TBatch batch(dm);
    for (const auto &paper : papers) {
        if (!paper->Ext.isEmpty()) {
            dm.SetLocal(paper->ID, QFileInfo::exists(StoredPaperPath(libraryFolder, *paper)));
        } else {
            // A stored name stays the paper's (an older library's digest); only a paper without one gets the
            // default place.
            const QString path = PaperPath(libraryFolder, *paper);
            if (paper->FileName.isEmpty())
                PaperFullPath(libraryFolder, *paper);
            paper->Ext = QStringLiteral(".pdf");
            dm.SetLocal(paper->ID, paper->Folder, paper->FileName, paper->Ext, QFileInfo::exists(path));
        }
    }
    batch.Commit();
}
