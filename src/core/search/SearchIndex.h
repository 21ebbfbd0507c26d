#pragma once

#include "exchange/Exports.h"
#include "records/LibraryRecords.h"

#include <QList>
#include <QString>

#include <atomic>
#include <memory>

class TdmMain;
class TConfig;

// One paper a search found: its ID, its rank's weight and a short passage around the words found.
struct TSearchHit
{
    int PaperID = 0;
    double Weight = 0;
    QString Snippet;
};

// The library's search index (a Xapian database in a folder of the data folder): per paper its titles,
// authors, container, keywords, abstract, DOI, year, citation key and the text of its PDF when it is local.
// It is a cache of the library: deleted, it is built again; it keeps the last change number of the library it
// has seen and catches up from the library's change log, whoever made the changes.
//
// One process writes it at a time (the window, or the tool when no window holds it); any number read it.
class TSearchIndex final
{
public:
    // language: the stemmer's ("english", "german", "none"...); an unknown one stems nothing.
    explicit TSearchIndex(QString folder, QString language = QStringLiteral("english"));
    ~TSearchIndex();
    Q_DISABLE_COPY_MOVE(TSearchIndex)

    // The index's folder in a data folder.
    static QString FolderIn(const QString &dataFolder);
    const QString &Folder() const { return FFolder; }

    // Opens the index for writing (made when missing). False with the reason when it cannot be: another process
    // writes it (searching still works), or the folder cannot be written.
    bool OpenForWriting(QString *error = nullptr);
    bool Writable() const;

    struct TCatchUp
    {
        bool Rebuilt = false; // everything was indexed again (a new index, another library, another language)
        int Indexed = 0; // papers (re)indexed
        int Removed = 0; // papers taken out
        int TextsPending = 0; // papers whose PDF text is still to be read
    };
    // (Errors of the index itself raise EVarnelError.)
    // Brings the index up to the library's change log: everything when it was built for another library (or
    // none), else what was written or deleted since the last change seen. Papers' metadata only: their PDFs'
    // text follows with IndexTexts. progress gets papers done and the total; cancel stops between slices (what
    // was done stays). Needs OpenForWriting.
    TCatchUp CatchUp(TdmMain &dm, const TProgress &progress = {}, const std::atomic<bool> *cancel = nullptr);
    // Reads the PDF text of the papers indexed since their file last changed (at most limit of them, -1: all);
    // the count read.
    int IndexTexts(TdmMain &dm, int limit = -1, const TProgress &progress = {}, const std::atomic<bool> *cancel = nullptr);
    // Compares every paper's change number with the one it was indexed at, and indexes again what differs and
    // takes out what the library no longer has: what the log cannot tell (another process's long transaction
    // that committed rows numbered below one already seen). The papers indexed again and taken out.
    TCatchUp Verify(TdmMain &dm, const std::atomic<bool> *cancel = nullptr);
    // The papers whose PDF text is still to be read.
    int TextsPending();
    // Everything indexed again from the library.
    TCatchUp Rebuild(TdmMain &dm, const TProgress &progress = {}, const std::atomic<bool> *cancel = nullptr);

    // The last change of the library the index has seen (0: none), and the library it was built for.
    quint64 LastChange();
    QString LibraryIdentity();

    // The best papers for a query in the search language (FoldAccents; AND between words; OR, NOT, "phrases",
    // prefix*, author:, title:, journal:, keywords:, abstract:, text:, doi:, key:, year:2010 and
    // year:2010..2015), best first, at most limit. partial: the last word is a prefix still being typed. A
    // query that cannot be read gives no hits and the reason in error.
    QList<TSearchHit> Search(const QString &query, int limit, bool partial = false, QString *error = nullptr);
    // Every paper the query finds, unranked (to filter a list).
    QList<int> Matching(const QString &query, bool partial = false, QString *error = nullptr);

    int PaperCount();
    // Whether there is an index in the folder (none before the first build).
    bool Exists() const;
    // Bytes the index takes on disk.
    qint64 SizeOnDisk() const;

private:
    TCatchUp DoCatchUp(TdmMain &dm, const TProgress &progress, const std::atomic<bool> *cancel);
    TCatchUp DoRebuild(TdmMain &dm, const TProgress &progress, const std::atomic<bool> *cancel);
    int DoIndexTexts(TdmMain &dm, int limit, const TProgress &progress, const std::atomic<bool> *cancel);
    TCatchUp DoVerify(TdmMain &dm, const std::atomic<bool> *cancel);
    void Compact();

    class TImpl;
    QString FFolder;
    QString FLanguage;
    std::unique_ptr<TImpl> FImpl;
};

// The search index of the configuration's data folder, in its search language ([Options] SearchLanguage).
std::unique_ptr<TSearchIndex> LibrarySearchIndex(const TConfig &config);
