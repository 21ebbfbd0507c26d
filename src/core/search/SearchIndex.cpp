#include "SearchIndex.h"
#include "PdfContent.h"
#include "SearchText.h"

#include "library/DataModule.h"
#include "shell/VarnelError.h"
#include "shell/Config.h"
#include "shell/Options.h"
#include "shell/PaperFiles.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QDirIterator>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSet>

#include <xapian.h>

#include <optional>

namespace {

// Term prefixes and value slots of a paper's document (its document ID is the paper's ID).
constexpr const char *AuthorPrefix = "A";
constexpr const char *TitlePrefix = "S";
constexpr const char *JournalPrefix = "XJ";
constexpr const char *KeywordPrefix = "K";
constexpr const char *AbstractPrefix = "XB";
constexpr const char *TextPrefix = "XT";
constexpr const char *DoiPrefix = "XD"; // the whole DOI, lower case, one term
constexpr const char *KeyPrefix = "XK"; // the whole citation key, lower case
constexpr const char *YearPrefix = "Y";
constexpr const char *PendingTerm = "XPENDING"; // a local PDF whose text is still to be read
constexpr Xapian::valueno YearSlot = 0;
constexpr Xapian::valueno ChangeSlot = 1; // the paper's change number when it was indexed

// Metadata keys.
constexpr const char *LastChangeKey = "varnel.last-change";
constexpr const char *LibraryKey = "varnel.library";
constexpr const char *LanguageKey = "varnel.language";
constexpr const char *FormatKey = "varnel.format";
constexpr const char *BuildKey = "varnel.build"; // "<change at start> <last ID done>" while a build is under way
constexpr const char *Format = "3";

// The change number of a journal as its papers are indexed.
std::string JournalKey(int jid)
{
    return "varnel.journal." + std::to_string(jid);
}

// The papers one slice of a walk reads and indexes before committing.
constexpr int SliceSize = 2000;
constexpr int SlicesPerCommit = 10;
// Numbers below the last one seen asked again: a number is taken when a row is written, not when its transaction
// commits, so another process's rows may arrive with numbers a little below ones already seen.
constexpr quint64 ChangeOverlap = 64;
// The longest PDF text kept for one paper (characters).
constexpr qsizetype MaxText = 2'000'000;

std::string Utf8(const QString &text)
{
    return text.toStdString();
}

QString FromUtf8(const std::string &text)
{
    return QString::fromStdString(text);
}

// The index's own errors (a full disk, a damaged file) as the program's.
template <class TWork> auto Guarded(TWork work)
{
    try {
        return work();
    } catch (const Xapian::Error &e) {
        throw EVarnelError(QStringLiteral("The search index failed: %1").arg(FromUtf8(e.get_description())));
    }
}

// What the index keeps of a paper beyond its terms: the identity of the PDF whose text it holds, the abstract and
// the text (for passages shown with hits, and so that a change of the paper's other fields needs no new reading
// of its PDF).
struct TStoredText
{
    QString FileIdentity;
    QString Abstract;
    QString Text;

    std::string Serialise() const { return Utf8(FileIdentity + u'\x1e' + Abstract + u'\x1e' + Text); }
    static TStoredText Parse(const std::string &data)
    {
        const QString text = FromUtf8(data);
        TStoredText stored;
        const qsizetype first = text.indexOf(u'\x1e');
        if (first < 0)
            return stored;
        const qsizetype second = text.indexOf(u'\x1e', first + 1);
        stored.FileIdentity = text.left(first);
        stored.Abstract = text.mid(first + 1, second < 0 ? -1 : second - first - 1);
        if (second >= 0)
            stored.Text = text.mid(second + 1);
        return stored;
    }
};

// The paper's PDF as the index knows it: its size and a digest of its first and last 64 KiB (not its path or
// time: a paper whose title changes has its file copied to a new name, not rewritten); empty when the paper has
// no local file.
QString FileIdentity(const QString &libraryFolder, const TPaperRecord &paper)
{
    if (!paper.Local)
        return {};
    QFile file(PaperPath(libraryFolder, paper));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    constexpr qint64 Part = 64 * 1024;
    QCryptographicHash digest(QCryptographicHash::Sha1);
    digest.addData(file.read(Part));
    if (file.size() > Part && file.seek(std::max(Part, file.size() - Part)))
        digest.addData(file.read(Part));
    return QString::number(file.size()) + u'|' + QString::fromLatin1(digest.result().toHex());
}

bool IsPdf(const TPaperRecord &paper)
{
    return paper.Ext.isEmpty() || paper.Ext.compare(QLatin1String(".pdf"), Qt::CaseInsensitive) == 0;
}

} // namespace

class TSearchIndex::TImpl
{
public:
    std::optional<Xapian::WritableDatabase> Writer;
    std::optional<Xapian::Database> Reader;
    Xapian::Stem Stemmer;
    Xapian::TermGenerator Generator;

    Xapian::Database &ForReading(const QString &folder)
    {
        if (Writer)
            return *Writer;
        // Opened anew each time (a fraction of a millisecond): the writer may have put a compacted index in the
        // folder's place since.
        Reader.reset();
        Reader.emplace(Utf8(folder));
        return *Reader;
    }

    std::string Metadata(const QString &folder, const char *key)
    {
        if (Writer)
            return Writer->get_metadata(key);
        if (!QFileInfo::exists(folder))
            return {};
        return ForReading(folder).get_metadata(key);
    }

    // The paper's document: its fields' words (each also under its field's prefix), its exact keys and year, and
    // the PDF's text.
    Xapian::Document Document(const TPaperRecord &paper, const TStoredText &stored, bool textPending)
    {
        Xapian::Document document;
        Generator.set_document(document);
        // weight: a word's count in the field (a title's words weigh more than an abstract's). The short fields'
        // words are terms of their own (with positions, for phrases) and of their field (without: a field's
        // phrase is rare, and positions are most of an index's size); an abstract's and a PDF's words only of
        // their field, with positions: a query's plain words look in those fields too.
        const auto field = [this](const QString &text, const char *prefix, Xapian::termcount weight = 1) {
            if (text.trimmed().isEmpty())
                return;
            const std::string folded = Utf8(FoldAccents(text));
            Generator.index_text_without_positions(folded, weight, prefix);
            Generator.index_text(folded, weight);
            Generator.increase_termpos();
        };
        const auto body = [this](const QString &text, const char *prefix) {
            if (text.trimmed().isEmpty())
                return;
            Generator.index_text(Utf8(FoldAccents(text)), 1, prefix);
            Generator.increase_termpos();
        };
        field(paper.Title, TitlePrefix, 3);
        field(paper.SubTitle, TitlePrefix, 2);
        QStringList authors;
        for (const TAuthorRecord &author : paper.AuthorList)
            authors << author.First + u' ' + author.Last;
        field(authors.join(QLatin1String(", ")), AuthorPrefix);
        if (paper.Journal) {
            field(paper.Journal->CitedTitle(), JournalPrefix);
            if (paper.Journal->Abbrv != paper.Journal->Title)
                field(paper.Journal->CitedAbbrv(), JournalPrefix);
        }
        field(paper.Keywords, KeywordPrefix);
        body(paper.Abst, AbstractPrefix);
        body(stored.Text, TextPrefix);
        if (!paper.DOI.trimmed().isEmpty()) {
            document.add_boolean_term(DoiPrefix + Utf8(paper.DOI.trimmed().toLower()));
            Generator.index_text(Utf8(paper.DOI));
        }
        if (!paper.CiteKey.isEmpty()) {
            document.add_boolean_term(KeyPrefix + Utf8(paper.CiteKey.toLower()));
            Generator.index_text(Utf8(paper.CiteKey));
        }
        if (paper.Year > 0) {
            document.add_boolean_term(YearPrefix + std::to_string(paper.Year));
            document.add_value(YearSlot, Xapian::sortable_serialise(paper.Year));
        }
        if (textPending)
            document.add_boolean_term(PendingTerm);
        document.add_value(ChangeSlot, std::to_string(paper.Change));
        document.set_data(stored.Serialise());
        return document;
    }

    // Indexes the paper's fields (and its change number), keeping the PDF text already read when its file is the
    // same. indexed: whether the paper may be in the index already (not in a first build).
    void IndexPaper(const QString &libraryFolder, const TPaperRecord &paper, bool indexed = true)
    {
        TStoredText stored;
        if (indexed)
            try {
                stored = TStoredText::Parse(Writer->get_document(paper.ID).get_data());
            } catch (const Xapian::DocNotFoundError &) {
            }
        const QString identity = IsPdf(paper) ? FileIdentity(libraryFolder, paper) : QString();
        const bool sameFile = !identity.isEmpty() && identity == stored.FileIdentity;
        if (!sameFile)
            stored = {};
        stored.Abstract = paper.Abst;
        Writer->replace_document(paper.ID, Document(paper, stored, !identity.isEmpty() && !sameFile));
    }

    // Whether the paper is indexed as it was at that change number.
    bool IndexedAt(int id, quint64 change)
    {
        try {
            return Writer->get_document(Xapian::docid(id)).get_value(ChangeSlot) == std::to_string(change);
        } catch (const Xapian::DocNotFoundError &) {
            return false;
        }
    }

    // False when the paper was not indexed.
    bool Remove(int id)
    {
        try {
            Writer->delete_document(Xapian::docid(id));
            return true;
        } catch (const Xapian::DocNotFoundError &) {
            return false;
        }
    }

    // An enquiry of the query on the index as it is now.
    Xapian::Enquire Enquire(const QString &folder, const QString &query, bool partial)
    {
        Xapian::Database &database = ForReading(folder);
        Xapian::Enquire enquire(database);
        enquire.set_query(Parse(database, query, partial));
        return enquire;
    }

    Xapian::Query Parse(Xapian::Database &database, const QString &query, bool partial)
    {
        Xapian::QueryParser parser;
        parser.set_database(database);
        parser.set_stemmer(Stemmer);
        parser.set_stemming_strategy(Xapian::QueryParser::STEM_ALL);
        parser.set_default_op(Xapian::Query::OP_AND);
        parser.add_prefix("author", AuthorPrefix);
        parser.add_prefix("title", TitlePrefix);
        parser.add_prefix("journal", JournalPrefix);
        parser.add_prefix("keyword", KeywordPrefix);
        parser.add_prefix("keywords", KeywordPrefix);
        parser.add_prefix("abstract", AbstractPrefix);
        parser.add_prefix("text", TextPrefix);
        // Plain words: the short fields' own terms, the abstract's and the PDF's.
        parser.add_prefix("", "");
        parser.add_prefix("", AbstractPrefix);
        parser.add_prefix("", TextPrefix);
        parser.add_boolean_prefix("doi", DoiPrefix);
        parser.add_boolean_prefix("key", KeyPrefix);
        parser.add_boolean_prefix("year", YearPrefix);
        Xapian::NumberRangeProcessor years(YearSlot, "year:");
        parser.add_rangeprocessor(&years);
        // The exact keys are held in lower case; the parser takes a boolean term as written.
        static const QRegularExpression exactTerms(QStringLiteral("\\b(doi|key):(\\S+)"), QRegularExpression::CaseInsensitiveOption);
        QString text = FoldAccents(query);
        QString lowered;
        qsizetype from = 0;
        for (auto match = exactTerms.globalMatch(text); match.hasNext();) {
            const auto found = match.next();
            lowered += text.mid(from, found.capturedStart() - from) + found.captured(1).toLower() + u':'
                + found.captured(2).toLower();
            from = found.capturedEnd();
        }
        text = lowered + text.mid(from);
        unsigned flags = Xapian::QueryParser::FLAG_PHRASE | Xapian::QueryParser::FLAG_BOOLEAN
            | Xapian::QueryParser::FLAG_LOVEHATE | Xapian::QueryParser::FLAG_WILDCARD
            | Xapian::QueryParser::FLAG_PURE_NOT;
        if (partial)
            flags |= Xapian::QueryParser::FLAG_PARTIAL;
        try {
            return parser.parse_query(Utf8(text), flags);
        } catch (const Xapian::QueryParserError &) {
            // Unbalanced quotes or brackets while typing: the words as plain words.
            return parser.parse_query(Utf8(text), partial ? Xapian::QueryParser::FLAG_PARTIAL : 0);
        }
    }
};

TSearchIndex::TSearchIndex(QString folder, QString language)
    : FFolder(std::move(folder))
    , FLanguage(language.trimmed().toLower())
    , FImpl(std::make_unique<TImpl>())
{
    try {
        FImpl->Stemmer = Xapian::Stem(Utf8(FLanguage.isEmpty() ? QStringLiteral("none") : FLanguage));
    } catch (const Xapian::InvalidArgumentError &) {
        FImpl->Stemmer = Xapian::Stem("none");
    }
    FImpl->Generator.set_stemmer(FImpl->Stemmer);
    // Only the stems are terms: half the terms of keeping the words as written beside them, and a word is found
    // in any of its forms.
    FImpl->Generator.set_stemming_strategy(Xapian::TermGenerator::STEM_ALL);
}

TSearchIndex::~TSearchIndex()
{
    try {
        if (FImpl->Writer)
            FImpl->Writer->close();
    } catch (const Xapian::Error &) {
    }
}

QString TSearchIndex::FolderIn(const QString &dataFolder)
{
    return QDir(dataFolder).filePath(QStringLiteral("SearchIndex"));
}

bool TSearchIndex::OpenForWriting(QString *error)
{
    if (FImpl->Writer)
        return true;
    try {
        QDir().mkpath(FFolder);
        FImpl->Writer.emplace(Utf8(FFolder), Xapian::DB_CREATE_OR_OPEN);
        FImpl->Reader.reset();
        return true;
    } catch (const Xapian::DatabaseLockError &) {
        if (error)
            *error = QStringLiteral("The search index is being updated by another Varnel process");
    } catch (const Xapian::Error &e) {
        if (error)
            *error = QStringLiteral("The search index in %1 cannot be written: %2").arg(FFolder, FromUtf8(e.get_msg()));
    }
    return false;
}

bool TSearchIndex::Writable() const
{
    return FImpl->Writer.has_value();
}

quint64 TSearchIndex::LastChange()
{
    try {
        return QByteArray::fromStdString(FImpl->Metadata(FFolder, LastChangeKey)).toULongLong();
    } catch (const Xapian::Error &) {
        return 0;
    }
}

QString TSearchIndex::LibraryIdentity()
{
    try {
        return FromUtf8(FImpl->Metadata(FFolder, LibraryKey));
    } catch (const Xapian::Error &) {
        return {};
    }
}

TSearchIndex::TCatchUp TSearchIndex::Rebuild(TdmMain &dm, const TProgress &progress, const std::atomic<bool> *cancel)
{
    return Guarded([&] { return DoRebuild(dm, progress, cancel); });
}

TSearchIndex::TCatchUp TSearchIndex::DoRebuild(TdmMain &dm, const TProgress &progress, const std::atomic<bool> *cancel)
{
    if (!FImpl->Writer && !OpenForWriting())
        return {};
    Xapian::WritableDatabase &writer = *FImpl->Writer;
    writer.close();
    FImpl->Writer.reset();
    FImpl->Writer.emplace(Utf8(FFolder), Xapian::DB_CREATE_OR_OVERWRITE);
    FImpl->Writer->set_metadata(LibraryKey, Utf8(dm.LibraryIdentity()));
    FImpl->Writer->set_metadata(LanguageKey, Utf8(FLanguage));
    FImpl->Writer->set_metadata(FormatKey, Format);
    FImpl->Writer->set_metadata(BuildKey, std::to_string(dm.LastChange()) + " 0");
    FImpl->Writer->commit();
    return DoCatchUp(dm, progress, cancel);
}

void TSearchIndex::Compact()
{
    // A build leaves its tables as its commits grew them; written out afresh they take a third of the room and
    // are read faster. Into a folder beside, then put in its place (readers open the index anew each search).
    const QString compacted = FFolder + QStringLiteral(".compact"), old = FFolder + QStringLiteral(".old");
    QDir(compacted).removeRecursively();
    QDir(old).removeRecursively();
    FImpl->Writer->close();
    FImpl->Writer.reset();
    bool done = false;
    try {
        Xapian::Database(Utf8(FFolder)).compact(Utf8(compacted));
        done = QDir().rename(FFolder, old) && QDir().rename(compacted, FFolder);
    } catch (const Xapian::Error &) {
    }
    if (!done && !QFileInfo::exists(FFolder))
        QDir().rename(old, FFolder);
    QDir(compacted).removeRecursively();
    QDir(old).removeRecursively();
    FImpl->Writer.emplace(Utf8(FFolder), Xapian::DB_CREATE_OR_OPEN);
}

TSearchIndex::TCatchUp TSearchIndex::CatchUp(TdmMain &dm, const TProgress &progress, const std::atomic<bool> *cancel)
{
    return Guarded([&] { return DoCatchUp(dm, progress, cancel); });
}

TSearchIndex::TCatchUp TSearchIndex::DoCatchUp(TdmMain &dm, const TProgress &progress, const std::atomic<bool> *cancel)
{
    TCatchUp result;
    if (!FImpl->Writer && !OpenForWriting())
        return result;
    Xapian::WritableDatabase &writer = *FImpl->Writer;
    const bool sameLibrary = writer.get_metadata(LibraryKey) == Utf8(dm.LibraryIdentity())
        && writer.get_metadata(LanguageKey) == Utf8(FLanguage) && writer.get_metadata(FormatKey) == Format;
    const bool known = !writer.get_metadata(LastChangeKey).empty();
    const quint64 last = LastChange();
    const quint64 libraryLast = dm.LastChange();
    const std::string build = writer.get_metadata(BuildKey);
    // A library whose log is behind the index is another one, or one restored from a copy.
    if (!sameLibrary || (build.empty() && (!known || libraryLast < last))) {
        result = DoRebuild(dm, progress, cancel);
        result.Rebuilt = true;
        return result;
    }
    const QString libraryFolder = dm.LibraryFolder();
    const auto canceled = [cancel] { return cancel && cancel->load(); };

    if (!build.empty()) {
        // A walk over every paper, by ID, in slices, committed every few: a build stopped half way goes on from
        // its last commit.
        const QStringList parts = FromUtf8(build).split(u' ');
        const quint64 startChange = parts.value(0).toULongLong();
        int after = parts.value(1).toInt();
        TStatRecord stats;
        dm.GetStats(stats);
        int done = int(writer.get_doccount());
        int slices = 0;
        while (!canceled()) {
            TPapers slice;
            dm.PreparePapersAfter(after, SliceSize);
            dm.GetPapers(slice);
            if (slice.empty())
                break;
            for (const auto &paper : slice) {
                FImpl->IndexPaper(libraryFolder, *paper, false);
                if (paper->Journal)
                    writer.set_metadata(JournalKey(paper->JID), std::to_string(paper->Journal->Change));
            }
            after = slice.back()->ID;
            result.Indexed += int(slice.size());
            done += int(slice.size());
            // Committed every few slices: each commit writes the index's tables out.
            if (++slices % SlicesPerCommit == 0) {
                writer.set_metadata(BuildKey, std::to_string(startChange) + ' ' + std::to_string(after));
                writer.commit();
            }
            if (progress)
                progress(std::min(done, stats.Papers), stats.Papers);
        }
        if (canceled()) {
            writer.set_metadata(BuildKey, std::to_string(startChange) + ' ' + std::to_string(after));
            writer.commit();
            return result;
        }
        // What was written while the walk went on comes from the log, from the number the walk began at.
        writer.set_metadata(BuildKey, {});
        writer.set_metadata(LastChangeKey, std::to_string(startChange));
        writer.commit();
        Compact();
        const TCatchUp rest = DoCatchUp(dm, {}, cancel);
        result.Indexed += rest.Indexed;
        result.Removed = rest.Removed;
        result.TextsPending = TextsPending();
        return result;
    }

    const TdmMain::TLibraryChanges changes = dm.ChangesSince(last > ChangeOverlap ? last - ChangeOverlap : 0);
    // The papers asked for again are skipped when indexed at the same number.
    QList<int> papers;
    for (qsizetype i = 0; i < changes.Papers.size(); ++i)
        if (!FImpl->IndexedAt(changes.Papers[i], changes.PaperChanges.value(i)))
            papers << changes.Papers[i];
    // A journal's new title or abbreviation changes what its papers are found by.
    for (qsizetype i = 0; i < changes.Journals.size(); ++i) {
        const int jid = changes.Journals[i];
        const std::string key = JournalKey(jid);
        const std::string number = std::to_string(changes.JournalChanges.value(i));
        if (writer.get_metadata(key) == number)
            continue;
        writer.set_metadata(key, number);
        {
            dm.PreparePaperJID(jid);
            TPapers ofJournal;
            dm.GetPapers(ofJournal);
            for (const auto &paper : ofJournal)
                papers << paper->ID;
        }
    }
    std::sort(papers.begin(), papers.end());
    papers.erase(std::unique(papers.begin(), papers.end()), papers.end());
    for (qsizetype from = 0; from < papers.size() && !canceled(); from += SliceSize) {
        TPapers slice;
        dm.GetPapersById(papers.mid(from, SliceSize), slice);
        for (const auto &paper : slice)
            FImpl->IndexPaper(libraryFolder, *paper);
        result.Indexed += int(slice.size());
        if (progress)
            progress(int(std::min(from + SliceSize, papers.size())), int(papers.size()));
    }
    for (const int id : changes.DeletedPapers)
        if (FImpl->Remove(id))
            ++result.Removed;
    if (!canceled() && changes.Last != last)
        writer.set_metadata(LastChangeKey, std::to_string(changes.Last));
    if (result.Indexed || result.Removed || changes.Last != last)
        writer.commit();
    result.TextsPending = TextsPending();
    return result;
}

TSearchIndex::TCatchUp TSearchIndex::Verify(TdmMain &dm, const std::atomic<bool> *cancel)
{
    return Guarded([&] { return DoVerify(dm, cancel); });
}

TSearchIndex::TCatchUp TSearchIndex::DoVerify(TdmMain &dm, const std::atomic<bool> *cancel)
{
    TCatchUp result;
    if (!FImpl->Writer && !OpenForWriting())
        return result;
    Xapian::WritableDatabase &writer = *FImpl->Writer;
    if (!writer.get_metadata(BuildKey).empty())
        return result; // a build under way reads every paper anyway
    QHash<int, std::string> indexed;
    indexed.reserve(int(writer.get_doccount()));
    for (auto value = writer.valuestream_begin(ChangeSlot); value != writer.valuestream_end(ChangeSlot); ++value)
        indexed.insert(int(value.get_docid()), *value);
    QList<int> stale;
    QSet<int> inLibrary;
    for (const auto &[id, change] : dm.PaperChangeNumbers()) {
        inLibrary.insert(id);
        const auto at = indexed.constFind(id);
        if (at == indexed.constEnd() || *at != std::to_string(change))
            stale << id;
    }
    const QString libraryFolder = dm.LibraryFolder();
    for (qsizetype from = 0; from < stale.size() && !(cancel && cancel->load()); from += SliceSize) {
        TPapers slice;
        dm.GetPapersById(stale.mid(from, SliceSize), slice);
        for (const auto &paper : slice)
            FImpl->IndexPaper(libraryFolder, *paper);
        result.Indexed += int(slice.size());
    }
    // Documents of papers gone (every document has a change number, so the value stream lists them all).
    for (auto id = indexed.keyBegin(); id != indexed.keyEnd(); ++id)
        if (!inLibrary.contains(*id) && FImpl->Remove(*id))
            ++result.Removed;
    if (result.Indexed || result.Removed)
        writer.commit();
    result.TextsPending = TextsPending();
    return result;
}

int TSearchIndex::TextsPending()
{
    try {
        return int(FImpl->ForReading(FFolder).get_termfreq(PendingTerm));
    } catch (const Xapian::Error &) {
        return 0;
    }
}

int TSearchIndex::IndexTexts(TdmMain &dm, int limit, const TProgress &progress, const std::atomic<bool> *cancel)
{
    return Guarded([&] { return DoIndexTexts(dm, limit, progress, cancel); });
}

int TSearchIndex::DoIndexTexts(TdmMain &dm, int limit, const TProgress &progress, const std::atomic<bool> *cancel)
{
    if (!FImpl->Writer && !OpenForWriting())
        return 0;
    Xapian::WritableDatabase &writer = *FImpl->Writer;
    QList<int> ids;
    for (auto post = writer.postlist_begin(PendingTerm); post != writer.postlist_end(PendingTerm); ++post) {
        if (limit >= 0 && ids.size() >= limit)
            break;
        ids << int(*post);
    }
    const QString libraryFolder = dm.LibraryFolder();
    int done = 0;
    constexpr qsizetype TextSlice = 50;
    for (qsizetype from = 0; from < ids.size(); from += TextSlice) {
        TPapers slice;
        dm.GetPapersById(ids.mid(from, TextSlice), slice);
        QSet<int> found;
        for (const auto &paper : slice) {
            if (cancel && cancel->load())
                break;
            found << paper->ID;
            TStoredText stored;
            stored.Abstract = paper->Abst;
            stored.FileIdentity = FileIdentity(libraryFolder, *paper);
            if (!stored.FileIdentity.isEmpty()) {
                const TPdfContent content = ReadPdfContent(PaperPath(libraryFolder, *paper));
                stored.Text = content.Text.left(MaxText);
            }
            writer.replace_document(paper->ID, FImpl->Document(*paper, stored, false));
            ++done;
            if (progress)
                progress(done, int(ids.size()));
        }
        // A paper gone from the library meanwhile: its deletion reaches the index with the next catch-up.
        for (const int id : ids.mid(from, TextSlice))
            if (!found.contains(id) && !(cancel && cancel->load()))
                FImpl->Remove(id);
        writer.commit();
        if (cancel && cancel->load())
            break;
    }
    return done;
}

QList<TSearchHit> TSearchIndex::Search(const QString &query, int limit, bool partial, QString *error)
{
    QList<TSearchHit> hits;
    try {
        if (!Exists())
            return hits;
        Xapian::Enquire enquire = FImpl->Enquire(FFolder, query, partial);
        const Xapian::MSet found = enquire.get_mset(0, Xapian::doccount(std::max(limit, 0)));
        for (auto item = found.begin(); item != found.end(); ++item) {
            const TStoredText stored = TStoredText::Parse(item.get_document().get_data());
            QString passage = stored.Abstract;
            if (!stored.Text.isEmpty())
                passage += (passage.isEmpty() ? QString() : QStringLiteral("\n")) + stored.Text;
            QString snippet;
            if (!passage.isEmpty())
                snippet = FromUtf8(found.snippet(Utf8(FoldAccents(passage)), 160, FImpl->Stemmer,
                    Xapian::MSet::SNIPPET_EXHAUSTIVE, "", "", "…"));
            hits.append({int(*item), item.get_weight(), snippet.simplified()});
        }
    } catch (const Xapian::Error &e) {
        if (error)
            *error = FromUtf8(e.get_msg());
    }
    return hits;
}

QList<int> TSearchIndex::Matching(const QString &query, bool partial, QString *error)
{
    QList<int> ids;
    try {
        if (!Exists())
            return ids;
        Xapian::Enquire enquire = FImpl->Enquire(FFolder, query, partial);
        enquire.set_weighting_scheme(Xapian::BoolWeight());
        enquire.set_docid_order(Xapian::Enquire::ASCENDING);
        const Xapian::MSet found = enquire.get_mset(0, FImpl->ForReading(FFolder).get_doccount());
        ids.reserve(found.size());
        for (auto item = found.begin(); item != found.end(); ++item)
            ids << int(*item);
    } catch (const Xapian::Error &e) {
        if (error)
            *error = FromUtf8(e.get_msg());
    }
    return ids;
}

int TSearchIndex::PaperCount()
{
    try {
        return Exists() ? int(FImpl->ForReading(FFolder).get_doccount()) : 0;
    } catch (const Xapian::Error &) {
        return 0;
    }
}

bool TSearchIndex::Exists() const
{
    return FImpl->Writer || QFileInfo::exists(FFolder + QStringLiteral("/iamglass"));
}

qint64 TSearchIndex::SizeOnDisk() const
{
    qint64 size = 0;
    for (QDirIterator it(FFolder, QDir::Files, QDirIterator::Subdirectories); it.hasNext();)
        size += it.nextFileInfo().size();
    return size;
}

std::unique_ptr<TSearchIndex> LibrarySearchIndex(const TConfig &config)
{
    return std::make_unique<TSearchIndex>(
        TSearchIndex::FolderIn(config.DataFolder()), config.GetOptions<TOtherOptions>().SearchLanguage());
}
