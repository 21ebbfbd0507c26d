/*
 * Turns PDF files into papers of the library, one file per Add call. Add digests the file and asks
 * PaperWithDigest whether a paper holds the same content; if none does, it reads the first pages
 * and the document information, finds a DOI, arXiv identifier or ISBN, and either attaches the
 * file to a paper found by DOI or returned by the lookup, or builds a paper from the file's own
 * title and author in the container UnsortedJournal gives, marked for review. TakeFile brings the
 * file in and stores its digest, which later Add calls find. The list of undigested local papers
 * is read once per object and shrinks as their files are digested.
 */
#include "PdfPapers.h"

#include "Identifiers.h"
#include "library/DataModule.h"
#include "records/PaperExtra.h"
#include "search/PdfContent.h"
#include "shell/PaperFiles.h"

#include <QCryptographicHash>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

namespace {

// A document title that says nothing: what writing programs put there for want of one.
bool IsMeaningfulTitle(const QString &title)
{
    // Matched against the trimmed title with case ignored and over the whole title, so "Microsoft
    // Word - draft.docx" or "paper.pdf" counts as no title, while "Document analysis" does not.
    static const QRegularExpression empty(
        QStringLiteral("^(untitled|unknown|title|none|document\\d*|microsoft word.*|\\S+\\.(docx?|tex|dvi|pdf|odt|rtf))$"),
        QRegularExpression::CaseInsensitiveOption);
    // The length test is on the untrimmed title: two characters or fewer are never meaningful.
    return title.size() > 2 && !empty.match(title.trimmed()).hasMatch();
}

// Names from a document's author entry: "A. Smith; B. Jones", "Smith, A. and Jones, B.", "A. Smith, B. Jones".
TAuthorList AuthorsFrom(const QString &text)
{
    TAuthorList authors;
    // The word "and" is matched whole and with its case, so "Anderson" stays in one piece.
    static const QRegularExpression separators(QStringLiteral("\\s*(;|\\band\\b|&)\\s*"));
    QStringList names = text.split(separators, Qt::SkipEmptyParts);
    // "Smith, A." is one name; "A. Smith, B. Jones" two.
    if (names.size() == 1 && names[0].count(u',') >= 1 && names[0].split(u',')[0].trimmed().contains(u' '))
        names = names[0].split(u',', Qt::SkipEmptyParts);
    // Example: in "A. Smith, B. Jones" the part before the first comma, "A. Smith", holds a blank,
    // so it becomes two names; in "Smith, A." that part is "Smith" and the name stays one.
    for (QString name : names) {
        name = name.simplified();
        if (name.isEmpty())
            continue;
        TAuthorRecord author;
        const qsizetype comma = name.indexOf(u',');
        // A comma after the first character means "Last, First"; otherwise the last word is the
        // surname, so "Jan van Dijk" gives Last Dijk and First "Jan van".
        if (comma > 0) {
            author.Last = name.left(comma).trimmed();
            author.First = name.mid(comma + 1).trimmed();
        } else {
            const qsizetype space = name.lastIndexOf(u' ');
            author.Last = space > 0 ? name.mid(space + 1) : name;
            author.First = space > 0 ? name.left(space) : QString();
        }
        // Long names are cut to the column width rather than rejected.
        author.Last = author.Last.left(ColumnWidth::AuthorName);
        author.First = author.First.left(ColumnWidth::AuthorName);
        authors << author;
    }
    return authors;
}

} // namespace

QString TPdfPaperResult::Line() const
{
    // Only the file's name, not its folder, begins the line.
    return QFileInfo(File).fileName() + QStringLiteral(": ") + Message;
}

QString FileDigest(const QString &fileName)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QCryptographicHash digest(QCryptographicHash::Sha256);
    if (!digest.addData(&file))
        return {};
    // toHex gives lowercase hex; digests are compared as strings with those computed here.
    return QString::fromLatin1(digest.result().toHex());
}

TPdfPapers::TPdfPapers(TdmMain &dm, TDoiLookup lookup, bool keepOriginal)
    : FDm(dm)
    , FLookup(std::move(lookup))
    , FKeepOriginal(keepOriginal)
{ }

int TPdfPapers::PaperWithDigest(const QString &digest, qint64 size)
{
    const QString library = FDm.LibraryFolder();
    // A digest is taken again when a paper's file is given anew, but a file may be replaced by other hands: the
    // paper's file is read to be sure.
    TPapers known;
    FDm.GetPapersById(FDm.PapersWithPdfDigest(digest), known);
    for (const auto &paper : known) {
        // A paper that is not local, or whose file no longer has this digest, has its stored
        // digest cleared so later lookups skip it.
        if (paper->Local && FileDigest(PaperPath(library, *paper)) == digest)
            return paper->ID;
        FDm.SetPdfDigest(paper->ID, QString());
    }
    // The local files never digested: only those of the same size can be the same, and each is digested once.
    // Their places and sizes are read once for all the files given.
    if (!FUndigested) {
        FUndigested.emplace();
        TPapers undigested;
        FDm.PrepareUndigestedPapers();
        FDm.GetPapers(undigested);
        for (const auto &paper : undigested) {
            const QString path = PaperPath(library, *paper);
            FUndigested->append({paper->ID, path, QFileInfo(path).size()});
        }
    }
    for (qsizetype i = 0; i < FUndigested->size(); ++i) {
        const TUndigested candidate = FUndigested->at(i);
        // Only files of the same size are read, since files of different sizes cannot share
        // content.
        if (candidate.Size != size)
            continue;
        const QString theirs = FileDigest(candidate.Path);
        // An unreadable candidate stays in the list and is tried again on a later call.
        if (theirs.isEmpty())
            continue;
        // Every candidate read is stored and dropped, match or not, so no file is digested twice;
        // i-- keeps the loop at the element that moved into place i.
        FDm.SetPdfDigest(candidate.ID, theirs);
        FUndigested->removeAt(i--);
        if (theirs == digest)
            return candidate.ID;
    }
    return 0;
}

bool TPdfPapers::HasOwnPdf(int paperId)
{
    TPapers papers;
    FDm.GetPapersById({paperId}, papers);
    // Both the Local flag and a file on disk are needed; a local paper whose file is gone counts
    // as having none.
    return !papers.empty() && papers.front()->Local && QFileInfo::exists(PaperPath(FDm.LibraryFolder(), *papers.front()));
}

int TPdfPapers::UnsortedJournal()
{
    // Looked up by title on each call, and created as a journal only when missing.
    const QString title = QString::fromLatin1(UnsortedPdfsTitle);
    if (const int id = FDm.GetJournalID(title))
        return id;
    TJournalRecord journal;
    journal.ID = -1;
    journal.Title = title;
    journal.JType = u'J';
    FDm.UpdateJournal(journal);
    return FDm.GetJournalID(title);
}

bool TPdfPapers::TakeFile(int paperId, const QString &fileName, const QString &digest, QString &error, QString *title)
{
    TPapers papers;
    // The paper is read from the store, so one found in the library and one returned by the lookup
    // are handled alike.
    FDm.PreparePaper(paperId);
    FDm.GetPapers(papers);
    if (papers.empty()) {
        error = QStringLiteral("the paper stored cannot be read back");
        return false;
    }
    TPaperRecord &paper = *papers.front();
    // FKeepOriginal chooses copy or move; on failure neither SetLocal nor the digest is stored.
    if (!MoveIntoLibrary(FDm.LibraryFolder(), paper, fileName, FKeepOriginal)) {
        error = QStringLiteral("the file cannot be copied into the library folder");
        return false;
    }
    FDm.SetLocal(paper);
    // The digest lets PaperWithDigest find this paper when the same file is given again.
    FDm.SetPdfDigest(paper.ID, digest);
    if (title)
        *title = paper.Title;
    return true;
}

TPdfPaperResult TPdfPapers::Add(const QString &fileName)
{
    TPdfPaperResult result;
    result.File = fileName;
    const QFileInfo info(fileName);
    // Every early return leaves Outcome at its default, poFailed.
    if (!info.isFile()) {
        result.Message = QStringLiteral("the file is not there");
        return result;
    }
    const QString digest = FileDigest(fileName);
    if (digest.isEmpty()) {
        result.Message = QStringLiteral("the file cannot be read");
        return result;
    }
    // The duplicate test comes before the PDF is parsed, so a file already in the library is not
    // read as a PDF.
    if (const int known = PaperWithDigest(digest, info.size())) {
        result.Outcome = TPdfPaperResult::TOutcome::poDuplicate;
        result.PaperID = known;
        result.Message = QStringLiteral("already in the library (paper %1)").arg(known);
        return result;
    }
    const TPdfContent content = ReadPdfContent(fileName, IdentifierPages);
    if (!content.Ok) {
        result.Message = content.Error;
        return result;
    }
    const TIdentifiers ids = FindIdentifiers(
        content.Title + u'\n' + content.Subject + u'\n' + content.Keywords + u'\n' + content.Text);
    // An arXiv paper's DOI is registered by arXiv itself (DataCite), which the resolver answers for too.
    const QString doi = !ids.Doi.isEmpty() ? ids.Doi
        : !ids.Arxiv.isEmpty()            ? QString(QStringLiteral("10.48550/arXiv.") + ids.Arxiv)
                                          : QString();
    // A DOI is preferred, then arXiv, then ISBN. Example: arXiv 2101.00001 with version v2 gives
    // the lookup DOI 10.48550/arXiv.2101.00001 but the identifier arXiv:2101.00001v2; an ISBN
    // alone gives no lookup DOI.
    result.Identifier = !ids.Doi.isEmpty() ? QString(QStringLiteral("doi:") + ids.Doi)
        : !ids.Arxiv.isEmpty()             ? QString(QStringLiteral("arXiv:") + ids.Arxiv + ids.ArxivVersion)
        : !ids.Isbn.isEmpty()              ? QString(QStringLiteral("isbn:") + ids.Isbn)
                                           : QString();

    // Stays empty unless the lookup reports a reason or there is no lookup; it chooses the wording
    // of the final message.
    QString why;
    int paperId = 0;
    if (!doi.isEmpty()) {
        // A paper of the library with the DOI needs no lookup.
        const QList<int> stored = FDm.PapersWithDoi(doi);
        // When several papers share the DOI, the first one listed is used.
        if (!stored.isEmpty())
            paperId = stored.front();
        else if (FLookup)
            paperId = FLookup(doi, why); // may be a paper of the library matched by its title, year and author
        else
            why = QStringLiteral("no lookup");
        // A paper with a PDF of its own keeps it.
        if (paperId && HasOwnPdf(paperId)) {
            result.Outcome = TPdfPaperResult::TOutcome::poDuplicate;
            result.PaperID = paperId;
            result.Message = QStringLiteral("%1: paper %2 has it, with a PDF of its own").arg(result.Identifier).arg(paperId);
            return result;
        }
    }
    // Only the DOI branch sets paperId, so it is nonzero here only when a DOI was found.
    if (paperId) {
        QString error, title;
        if (!TakeFile(paperId, fileName, digest, error, &title)) {
            result.Message = error;
            return result;
        }
        result.Outcome = TPdfPaperResult::TOutcome::poCited;
        result.PaperID = paperId;
        result.Message = QStringLiteral("%1 → paper %2 \"%3\"").arg(result.Identifier).arg(paperId).arg(title);
        return result;
    }

    // No citation: a paper of the file's own, to be reviewed.
    TPaperRecord paper;
    paper.JID = UnsortedJournal();
    paper.Journal = FDm.GetJournal(paper.JID);
    paper.PType = u'J';
    // Without a meaningful title the file name without its last extension is used, so "a.b.pdf"
    // gives "a.b".
    paper.Title = (IsMeaningfulTitle(content.Title) ? content.Title : info.completeBaseName()).left(ColumnWidth::Title);
    paper.AuthorList = AuthorsFrom(content.Author);
    if (!content.Keywords.isEmpty())
        paper.Keywords = content.Keywords.left(ColumnWidth::Link);
    // Without a DOI of its own, the paper gets the one derived from its arXiv identifier.
    if (!ids.Doi.isEmpty() || !ids.Arxiv.isEmpty())
        paper.DOI = doi;
    if (!ids.Isbn.isEmpty()) {
        TPaperExtra extra;
        // The ISBN has no column of its own, so it is kept in the extra JSON.
        extra.SetField(QStringLiteral("isbn"), ids.Isbn);
        paper.Extra = extra.ToJson();
    }
    paper.Added = QDate::currentDate();
    paperId = FDm.AddPaper(paper);
    if (!paperId) {
        // The store's own error text is passed on in the message.
        result.Message = QStringLiteral("the paper cannot be stored: %1").arg(FDm.LastWriteError());
        return result;
    }
    // Review is set before the file is taken; if taking fails the paper is deleted, so no unsorted
    // paper is left without its file.
    FDm.SetReview({paperId}, true);
    QString error;
    if (!TakeFile(paperId, fileName, digest, error)) {
        FDm.DeletePaper(paperId);
        result.Message = error;
        return result;
    }
    result.Outcome = TPdfPaperResult::TOutcome::poUnsorted;
    result.PaperID = paperId;
    // An identifier with no reason recorded, as with an ISBN alone, which is never looked up, gets
    // the "no citation service" wording; otherwise the lookup's reason is given.
    const QString found = result.Identifier.isEmpty() ? QStringLiteral("no identifier found")
        : why.isEmpty()                               ? QString(result.Identifier + QStringLiteral(" found, no citation service for it yet"))
                                                      : QString(result.Identifier + QStringLiteral(" not looked up: ") + why);
    result.Message = QStringLiteral("%1; paper %2 \"%3\" in %4, marked for review")
                         .arg(found)
                         .arg(paperId)
                         .arg(paper.Title, QLatin1String(UnsortedPdfsTitle));
    return result;
}
