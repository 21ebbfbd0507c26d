#pragma once

#include <QString>

#include <QList>

#include <functional>
#include <optional>

class TdmMain;

// The container of the papers made from PDFs that no citation was found for.
inline constexpr const char *UnsortedPdfsTitle = "Unsorted PDFs";

// What became of one PDF given to the library.
struct TPdfPaperResult
{
    enum class TOutcome {
        poCited, // a paper stored from the citation its identifier led to (or found in the library by it)
        poUnsorted, // a paper made from the file's own information, in "Unsorted PDFs", marked for review
        poDuplicate, // the same file (by content) is a paper's already, or the paper has a PDF already
        poFailed, // not a PDF that can be read, or nothing could be stored
    };
    QString File;
    TOutcome Outcome = TOutcome::poFailed;
    int PaperID = 0;
    QString Identifier; // "doi:…", "arXiv:…", "isbn:…"; empty when none was found
    QString Message; // what was found, for the user

    // "file: message"
    QString Line() const;
};

// Stores the citation that a DOI leads to; the stored paper's ID, 0 when none was found (the reason in error).
using TDoiLookup = std::function<int(const QString &doi, QString &error)>;

// SHA-256 of a file's content in hex; empty when it cannot be read.
QString FileDigest(const QString &fileName);

// PDFs made papers: the identifiers of the file's first pages and information (DOI; an arXiv identifier through
// its DataCite DOI; an ISBN is kept with the paper), the citation looked up, the file taken in as the paper's
// (copied, or moved when keepOriginal is false). Without a citation the paper is made from the file's title and
// author (else its name) in "Unsorted PDFs" and marked for review.
class TPdfPapers final
{
public:
    TPdfPapers(TdmMain &dm, TDoiLookup lookup, bool keepOriginal);
    TPdfPaperResult Add(const QString &fileName);

    // The pages whose text is searched for identifiers.
    static constexpr int IdentifierPages = 3;

private:
    // The paper whose PDF has this digest (computing the digests of local papers' files of the same size that
    // have none yet), 0 when none has.
    int PaperWithDigest(const QString &digest, qint64 size);
    int UnsortedJournal();
    // Whether the paper has a local file already.
    bool HasOwnPdf(int paperId);
    // The file taken in as the paper's, its digest stored; title receives the paper's title.
    bool TakeFile(int paperId, const QString &fileName, const QString &digest, QString &error, QString *title = nullptr);

    TdmMain &FDm;
    TDoiLookup FLookup;
    bool FKeepOriginal;
    struct TUndigested
    {
        int ID;
        QString Path;
        qint64 Size;
    };
    std::optional<QList<TUndigested>> FUndigested; // local papers whose file is not digested yet, once read
};
