#include "PaperFiles.h"

#include "FileUtils.h"
#include "UserPrompts.h"
#include "records/LibraryRecords.h"

#include <QCryptographicHash>
#include <QFile>
#include <QFileInfo>

QString SanitizeFileName(const QString &text)
{
    static const QString invalid = QStringLiteral("\"*/:<>?\\|");
    QString result = text;
    for (QChar &c : result)
        if (c.unicode() < 32 || invalid.contains(c))
            c = u' ';
    return result;
}

namespace {

// Bytes a file name may take on the file systems the library lives on, the extension included.
constexpr qsizetype MaxFileNameBytes = 255;

// A name that fits MaxFileNameBytes with reserved bytes to spare; a longer one is cut at a character and given the
// first 8 digits of the whole name's digest, so two long names never become one.
QString FitName(const QString &name, qsizetype reserved)
{
    if (name.toUtf8().size() + reserved <= MaxFileNameBytes)
        return name;
    const QString digest = QString::fromLatin1(
        QCryptographicHash::hash(name.toUtf8(), QCryptographicHash::Md5).toHex().left(8).toUpper());
    const qsizetype room = MaxFileNameBytes - reserved - digest.size() - 1;
    QString cut;
    qsizetype bytes = 0;
    for (qsizetype i = 0; i < name.size(); ++i) {
        // A surrogate pair is taken whole: half a character is no text.
        const qsizetype length = name[i].isHighSurrogate() && i + 1 < name.size() ? 2 : 1;
        const qsizetype size = name.mid(i, length).toUtf8().size();
        if (bytes + size > room)
            break;
        cut += name.mid(i, length);
        bytes += size;
        i += length - 1;
    }
    return cut.trimmed() + u' ' + digest;
}

// A folder name of dots alone would climb out of the library folder (".."), or name the folder itself (".");
// one longer than a file system takes (a journal's title of 130 Cyrillic letters) could never be made.
QString FolderComponent(const QString &text)
{
    QString name = SanitizeFileName(text);
    if (!name.isEmpty() && name.count(u'.') == name.size())
        name.fill(u'_');
    return FitName(name, 0);
}

} // namespace

QString MD5Hex(const QString &a, const QString &b)
{
    return QString::fromLatin1(
        QCryptographicHash::hash(QByteArray(a.toUtf8() + b.toUtf8()), QCryptographicHash::Md5).toHex().toUpper());
}

QString JournalFolderName(const QString &journalTitle)
{
    return FolderComponent(journalTitle);
}

QString PaperFolder(const TPaperRecord &paper)
{
    QString folder = FolderComponent(paper.JournalTitle()) + u'/';
    if (paper.PType == u'J' && !paper.Volume.isEmpty())
        folder += FolderComponent(paper.Volume) + u'/';
    return folder;
}

QString PaperFileName(const TPaperRecord &paper)
{
    return MD5Hex(paper.JournalTitle(), paper.Title);
}

QString PaperFullPath(const QString &libraryFolder, TPaperRecord &paper)
{
    if (paper.Ext.isEmpty())
        paper.Ext = QStringLiteral(".pdf");
    paper.Folder = PaperFolder(paper);
    paper.FileName = PaperFileName(paper);
    return IncludeTrailingDelimiter(libraryFolder) + paper.Folder + paper.FileName + paper.Ext;
}

QString PaperPath(const QString &libraryFolder, const TPaperRecord &paper)
{
    TPaperRecord place;
    place.Folder = paper.Folder;
    place.FileName = paper.FileName;
    place.Ext = paper.Ext.isEmpty() ? QStringLiteral(".pdf") : paper.Ext;
    if (!place.FileName.isEmpty())
        return StoredPaperPath(libraryFolder, place);
    TPaperRecord copy = paper;
    return PaperFullPath(libraryFolder, copy);
}

bool IsSafeRelativePath(const QString &path)
{
    static const QString invalid = QStringLiteral("\\:*?\"<>|");
    const QStringList parts = path.split(u'/');
    return std::all_of(parts.begin(), parts.end(), [](const QString &part) {
        return !part.isEmpty() && part != u"." && part != u".." && part.size() <= 250
            && std::none_of(part.begin(), part.end(), [](QChar c) { return c.unicode() < 32 || invalid.contains(c); });
    });
}

QString StoredPaperPath(const QString &libraryFolder, const TPaperRecord &paper)
{
    const QString folder = ToSlashes(paper.Folder);
    return JoinPath(JoinPath(libraryFolder, folder), paper.FileName + paper.Ext);
}

// Room kept for the longest extension an export adds (".ris", ".pdf", ".djvu").
constexpr qsizetype ExportExtensionBytes = 10;

QString MakeExportFileName(const TPaperRecord &paper)
{
    const QString author = paper.AuthorList.isEmpty() ? QString() : paper.AuthorList.front().Last;
    // Built by concatenation: titles may hold "%1" and the like, which QString::arg would fill in again.
    const QString year = QString::number(paper.Year);
    if (paper.PType == u'J') {
        const QString abbreviation = paper.Journal ? paper.Journal->CitedAbbrv() : QString();
        return FitName(SanitizeFileName(
            author + QStringLiteral(", ") + abbreviation + QStringLiteral(" (") + paper.Volume + u'-' + year + u')'),
            ExportExtensionBytes);
    }
    return FitName(
        SanitizeFileName(author + QStringLiteral(", ") + paper.Title + QStringLiteral(" (") + year + u')'),
        ExportExtensionBytes);
}

bool CopyPaperFileTo(
    TPaperRecord &paper, const QString &libraryFolder, const QString &targetFolder, TUserPrompts &prompts)
{
    const QString source = PaperPath(libraryFolder, paper);
    if (paper.Ext.isEmpty())
        paper.Ext = QStringLiteral(".pdf");
    const QString target = IncludeTrailingDelimiter(targetFolder) + MakeExportFileName(paper) + paper.Ext;
    QString error;
    if (!QFileInfo(source).isFile())
        error = QStringLiteral("The file %1 does not exist").arg(source);
    else
        error = ReplaceFileWithCopy(source, target);
    if (error.isEmpty())
        return true;
    prompts.ShowMessage(
        QStringLiteral("Error: Couldn'nt copy file of \"") + paper.Title + QStringLiteral("\"\r\n") + error,
        TMessageKind::mkError);
    return false;
}

bool MoveIntoLibrary(const QString &libraryFolder, TPaperRecord &paper, const QString &file, bool keepOriginal)
{
    const QFileInfo source(file);
    if (file.isEmpty() || !source.isFile())
        return false;
    paper.Ext = source.suffix().isEmpty() ? QString() : u'.' + source.suffix();
    QString target;
    if (!paper.FileName.isEmpty()) {
        target = StoredPaperPath(libraryFolder, paper);
    } else {
        // A paper not stored yet: its default place, or beside a file already there (storing it then gives the
        // paper a name of its own and moves the file there).
        target = PaperFullPath(libraryFolder, paper);
        const QString digest = paper.FileName;
        for (int n = 2; QFileInfo::exists(target) && source.canonicalFilePath() != QFileInfo(target).canonicalFilePath(); ++n) {
            paper.FileName = digest + QStringLiteral("-%1").arg(n);
            target = StoredPaperPath(libraryFolder, paper);
        }
    }
    // Copying the paper's own file onto itself and then deleting the "source" would lose it.
    if (source.canonicalFilePath() == QFileInfo(target).canonicalFilePath()) {
        paper.Local = true;
        return true;
    }
    ForceFolder(QString(), QFileInfo(target).absolutePath());
    // Through a temporary file: a copy that fails half-way keeps the paper's older file.
    if (!ReplaceFileWithCopy(file, target).isEmpty())
        return false;
    paper.Local = true;
    if (!keepOriginal)
        QFile::remove(file);
    return true;
}
