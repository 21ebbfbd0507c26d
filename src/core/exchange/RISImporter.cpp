#include "RISImporter.h"

#include "BibTeXReader.h"
#include "BibTeXRecords.h"
#include "CitationNames.h"
#include "CitationRecords.h"
#include "CslJson.h"
#include "library/DataModule.h"
#include "library/PaperKeys.h"
#include "library/PaperMerge.h"
#include "shell/PaperFiles.h"
#include "shell/UserPrompts.h"
#include "shell/VarnelError.h"

#include <QLocale>
#include <QRegularExpression>

namespace {

const QString UnknownSource = QStringLiteral("Unknown source");

// What a record's type makes of it, and which tags give its titles and container. Title tags: the earliest
// line carrying one wins. The others: the first tag of the list that has a value.
struct TTypeRule
{
    QChar PType;
    QChar JType;
    QStringList Title;
    QStringList Container;
    QStringList Abbreviation;
    QStringList City;
    bool Known = true; // a type of the table; others are filed as journal articles
};

QStringList Tags(std::initializer_list<const char *> tags)
{
    QStringList list;
    for (const char *tag : tags)
        list << QLatin1String(tag);
    return list;
}

const TTypeRule &TypeRule(const QString &value)
{
    static const TTypeRule journal {u'J', u'J', Tags({"T1", "TI", "%T", "CT"}),
        Tags({"JF", "JT", "T2", "JO", "%J", "%B"}), Tags({"JA", "JI", "J9", "J2", "%J"}), {}};
    static const TTypeRule other {u'J', u'J', journal.Title, journal.Container + Tags({"PB", "%I"}),
        journal.Abbreviation, {}, false};
    static const TTypeRule chapter {u'C', u'P', Tags({"TI", "T1", "%T", "CT"}), Tags({"PB", "%I"}), {},
        Tags({"CY", "%C", "PP"})};
    static const TTypeRule proceeding {u'O', u'C', Tags({"T1", "TI", "%T", "CT"}),
        Tags({"T2", "JF", "JO", "BT", "J2", "%B", "%J", "PB", "%I"}), {}, Tags({"CY", "%C", "PP"})};
    static const TTypeRule dissertation {u'D', u'D', Tags({"TI", "T1", "%T", "CT"}), {}, {}, {}};
    static const TTypeRule patent {u'P', u'A', Tags({"TI", "T1", "%T", "CT"}), {}, {}, {}};
    static const TTypeRule book {u'B', u'P', Tags({"BT", "TI", "T1", "%T", "CT"}), Tags({"PB", "%I"}), {},
        Tags({"CY", "%C", "PP"})};
    const QString type = value.trimmed().toUpper();
    static const QSet<QString> journals = {QStringLiteral("JOUR"), QStringLiteral("ABST"), QStringLiteral("EJOUR"),
        QStringLiteral("JFULL"), QStringLiteral("INPR"), QStringLiteral("MGZN"), QStringLiteral("NEWS"),
        QStringLiteral("JOURNAL ARTICLE"), QStringLiteral("ELECTRONIC ARTICLE"), QStringLiteral("MAGAZINE ARTICLE"),
        QStringLiteral("NEWSPAPER ARTICLE")};
    static const QSet<QString> chapters = {QStringLiteral("CHAP"), QStringLiteral("ECHAP"),
        QStringLiteral("BOOK SECTION"), QStringLiteral("ELECTRONIC BOOK SECTION")};
    static const QSet<QString> proceedings = {QStringLiteral("CONF"), QStringLiteral("CPAPER"), QStringLiteral("PROC"),
        QStringLiteral("CONFERENCE PROCEEDINGS"), QStringLiteral("CONFERENCE PAPER")};
    static const QSet<QString> dissertations = {QStringLiteral("DISS"), QStringLiteral("THES"), QStringLiteral("THESIS")};
    static const QSet<QString> patents = {QStringLiteral("PATN"), QStringLiteral("PAT"), QStringLiteral("PATENT")};
    static const QSet<QString> books = {QStringLiteral("BOOK"), QStringLiteral("EBOOK"), QStringLiteral("EDBOOK"),
        QStringLiteral("EDITED BOOK"), QStringLiteral("ELECTRONIC BOOK")};
    if (journals.contains(type))
        return journal;
    if (chapters.contains(type))
        return chapter;
    if (proceedings.contains(type))
        return proceeding;
    if (dissertations.contains(type))
        return dissertation;
    if (patents.contains(type))
        return patent;
    if (books.contains(type))
        return book;
    return other;
}

// The fields of one record, looked up by tag.
class TFields
{
public:
    explicit TFields(const TCitationRecord &record)
        : FRecord(record)
    { }

    // The value of the earliest field carrying one of tags, skipping empty ones; its index in at.
    QString Earliest(const QStringList &tags, qsizetype *at = nullptr) const
    {
        for (qsizetype i = 0; i < FRecord.Fields.size(); ++i) {
            const TCitationField &field = FRecord.Fields[i];
            if (!field.Value.isEmpty() && tags.contains(field.Tag)) {
                if (at)
                    *at = i;
                return field.Value;
            }
        }
        return {};
    }
    // The first value of the first tag that has one.
    QString First(const QStringList &tags) const
    {
        for (const QString &tag : tags)
            for (const TCitationField &field : FRecord.Fields)
                if (field.Tag == tag && !field.Value.isEmpty())
                    return field.Value;
        return {};
    }
    QStringList All(const QStringList &tags) const
    {
        QStringList values;
        for (const TCitationField &field : FRecord.Fields)
            if (tags.contains(field.Tag) && !field.Value.isEmpty())
                values << field.Value;
        return values;
    }

private:
    const TCitationRecord &FRecord;
};

// Column widths of the library: longer values are cut rather than losing the whole record.
QString Fit(const QString &value, int width)
{
    return value.size() > width ? value.left(width) : value;
}

// Words are not cut: a keyword list too long for its column loses its last keywords whole.
QString FitWords(const QString &value, int width)
{
    if (value.size() <= width)
        return value;
    const qsizetype blank = value.left(width + 1).lastIndexOf(u' ');
    return blank > 0 ? value.left(blank) : value.left(width);
}

// A DOI field's resolver address or "doi:" before a DOI.
const QRegularExpression &DoiPrefix()
{
    static const QRegularExpression prefix(
        QStringLiteral("^(?:https?://(?:dx\\.)?doi\\.org/|doi:\\s*)(?=10\\.)"), QRegularExpression::CaseInsensitiveOption);
    return prefix;
}

// The DOI field as given, without a resolver address or "doi:" before the DOI; an identifier that is no DOI
// (an arXiv one) is kept as it stands.
QString CleanDoi(const QString &value)
{
    QString text = value.trimmed();
    text.remove(DoiPrefix());
    return text;
}

// A field that holds a DOI and nothing else (M3 holds a DOI in some exports, the kind of work in others).
bool IsDoiValue(const QString &value)
{
    static const QRegularExpression doi(QStringLiteral("^10\\.\\d{4,9}/\\S+$"));
    return doi.match(CleanDoi(value)).hasMatch();
}

// A DOI carried by a link or a note: a resolver address, a "doi=" parameter, a "doi:" note.
QString DoiFromLinks(const TFields &fields)
{
    static const QRegularExpression carries(
        QStringLiteral("doi\\.org/|[?&]doi=|^doi:"), QRegularExpression::CaseInsensitiveOption);
    for (const QString &value : fields.All(Tags({"UR", "%U", "L1", "L2", "LK", "N1"})))
        if (carries.match(value).hasMatch())
            if (const QString doi = ExtractDoi(value); !doi.isEmpty())
                return doi;
    return {};
}

// The address of the paper: its UR (or %U) field, else the first web address among its links; the first address
// where a line holds two.
QString ReadUrl(const TFields &fields)
{
    static const QRegularExpression blanks(QStringLiteral("\\s+"));
    static const QRegularExpression web(QStringLiteral("^(?:https?:|//|www\\.)"), QRegularExpression::CaseInsensitiveOption);
    QString url = fields.First(Tags({"UR", "%U"})).section(blanks, 0, 0);
    if (url.isEmpty())
        for (const QString &link : fields.All(Tags({"L2", "LK", "L1"})))
            if (web.match(link).hasMatch()) {
                url = link.section(blanks, 0, 0);
                break;
            }
    if (url.startsWith(QStringLiteral("//")))
        url.prepend(QStringLiteral("https:"));
    return url;
}

QDate ReadDateAdded(const QString &value)
{
    // Our own form first (a backup is read on any machine), then the machine's short date format.
    static const QRegularExpression iso(QStringLiteral("^(\\d{4})[/-](\\d{1,2})[/-](\\d{1,2})/?$"));
    const QRegularExpressionMatch match = iso.match(value.trimmed());
    if (match.hasMatch())
        return QDate(match.captured(1).toInt(), match.captured(2).toInt(), match.captured(3).toInt());
    return QLocale::system().toDate(value.trimmed(), QLocale::ShortFormat);
}

// The year of a date field: four digits anywhere ("2012/03/15/", "4-8 Aug. 2020"), else a shorter number as
// it stands ("99"); 0 when the field holds neither ("n.d.", "in press").
int ReadYear(const QString &value)
{
    static const QRegularExpression fourDigits(QStringLiteral("(?<!\\d)(\\d{4})(?!\\d)"));
    const QRegularExpressionMatch match = fourDigits.match(value);
    if (match.hasMatch())
        return match.captured(1).toInt();
    bool ok = false;
    const int year = value.trimmed().toInt(&ok, 10);
    return ok && year > 0 ? year : 0;
}

} // namespace

TRISImporter::TOutcome &TRISImporter::TOutcome::operator+=(const TOutcome &other)
{
    Records += other.Records;
    Papers.unite(other.Papers);
    Stored = int(Papers.size());
    Added += other.Added;
    Updated += other.Updated;
    Merged += other.Merged;
    Failed += other.Failed;
    Skipped << other.Skipped;
    return *this;
}

TRISImporter::TRISImporter(TdmMain &DataModule)
    : DM(DataModule)
    , FClock([] { return QDateTime::currentDateTime(); })
{ }

TRISImporter::TOutcome TRISImporter::Parse(const QStringList &Input, bool IgnoreDate)
{
    int jid = 0, pid = 0;
    return Parse(Input, IgnoreDate, jid, pid);
}

TRISImporter::TOutcome TRISImporter::Parse(const QStringList &Input, bool IgnoreDate, int &JID, int &PID)
{
    TOutcome outcome;
    TdmMain::TBatch batch(DM);
    // A restore hands its records over an entry at a time: the containers it met stay known.
    if (!FRestoring) {
        FJournalIds.clear();
        FJournals.clear();
    }
    FAddedHere.clear();
    FStoredHere.clear();
    DM.ClearLastWriteError();
    if (!FRestoring) {
        // Another process's import of the same papers first: then this one finds them (a restore writes a library
        // of its own).
        DM.LockImports();
        TJournals journals;
        DM.GetJournals(journals);
        for (const auto &journal : journals)
            FJournalIds.insert(JournalKey(journal->Title), journal->ID);
    }
    int number = 0;
    const auto handle = [&](TCitationRecord &&record) {
        if (FProgress && !FProgress(record.Line, Input.size()))
            throw EImportStopped(); // the batch is undone
        ++number;
        try {
            switch (ParseRecord(record, IgnoreDate, JID, PID)) {
            case TAction::taAdded:
                ++outcome.Added;
                break;
            case TAction::taUpdated:
                ++outcome.Updated;
                break;
            case TAction::taMerged:
                ++outcome.Merged;
                break;
            case TAction::taIgnored:
                --number; // lines that only look like a record (a tag after a record's end)
                break;
            }
        } catch (const EStorageError &) {
            throw; // the disk: no later record would fare better, and the batch is undone
        } catch (const EVarnelError &error) {
            ++outcome.Failed;
            QString title = TFields(record).Earliest(Tags({"T1", "TI", "%T", "BT", "CT", "ST"}));
            if (title.size() > 80)
                title = title.left(77) + QStringLiteral("...");
            outcome.Skipped << QStringLiteral("Record %1 (line %2)%3: %4")
                                   .arg(number)
                                   .arg(record.Line)
                                   .arg(title.isEmpty() ? QString() : QStringLiteral(" \"") + title + u'"',
                                       error.Message());
        }
    };
    if (LooksLikeBibTeX(Input))
        ReadBibTeXRecords(Input.join(u'\n'), FSourceFolder, handle);
    else if (LooksLikeCslJson(Input))
        ReadCslJsonRecords(Input.join(u'\n'), handle);
    else
        ReadCitationRecords(Input, handle);
    outcome.Records = number;
    outcome.Papers = FStoredHere;
    outcome.Stored = int(FStoredHere.size());
    batch.Commit();
    return outcome;
}

TRISImporter::TAction TRISImporter::ParseRecord(const TCitationRecord &record, bool IgnoreDate, int &JID, int &PID)
{
    const TFields fields(record);
    if (const QString error = fields.First({QLatin1String(ExtraTag::Error)}); !error.isEmpty())
        throw EVarnelError(error);
    const QDateTime now = FClock();
    TPaperRecord paper;
    auto journal = std::make_shared<TJournalRecord>();

    const TTypeRule &rule = TypeRule(fields.First(Tags({"TY", "%0"})));
    paper.PType = rule.PType;
    journal->JType = rule.JType;

    // Titles. A chapter's, thesis's or patent's second title is its book's title, else a T1 line beside the
    // title line (which is how its own files write it).
    qsizetype titleAt = -1;
    paper.Title = fields.Earliest(rule.Title, &titleAt);
    if (paper.Title.isEmpty())
        paper.Title = fields.First(Tags({"ST", "BT"})); // a short title, a book's title: better than none
    if (paper.PType == u'C' || paper.PType == u'D' || paper.PType == u'P') {
        paper.SubTitle = fields.First(Tags({"T2", "%B"}));
        if (paper.SubTitle.isEmpty() && paper.PType == u'C' && !rule.Title.contains(QStringLiteral("BT")))
            paper.SubTitle = fields.First(Tags({"BT"}));
        if (paper.SubTitle.isEmpty()) {
            for (qsizetype i = 0; i < record.Fields.size(); ++i)
                if (i != titleAt && record.Fields[i].Tag == u"T1" && !record.Fields[i].Value.isEmpty()) {
                    paper.SubTitle = record.Fields[i].Value;
                    break;
                }
        }
        if (paper.SubTitle == paper.Title)
            paper.SubTitle.clear();
    }
    paper.Title = Fit(paper.Title, ColumnWidth::Title);
    paper.SubTitle = Fit(paper.SubTitle, ColumnWidth::Title);

    // Authors; a book of editors only is filed under its editors.
    for (const TCitationField &field : record.Fields) {
        if (field.Tag == u"AU" || field.Tag == u"%A")
            paper.AuthorList << ParseAuthorNames(field.Value, false);
        else if (field.Tag == u"A1")
            paper.AuthorList << ParseAuthorNames(field.Value, true);
    }
    if (paper.AuthorList.isEmpty() && (paper.PType == u'B' || !rule.Known))
        for (const QString &editor : fields.All(Tags({"ED", "A2", "%E"})))
            paper.AuthorList << ParseAuthorNames(editor, false);
    for (TAuthorRecord &author : paper.AuthorList) {
        author.First = Fit(author.First, ColumnWidth::AuthorName);
        author.Last = Fit(author.Last, ColumnWidth::AuthorName);
    }

    QString doi = fields.First(Tags({"DO", "%R"}));
    if (doi.isEmpty()) {
        for (const QString &value : fields.All(Tags({"M3"})))
            if (IsDoiValue(value)) {
                doi = value;
                break;
            }
    }
    doi = CleanDoi(doi);
    if (doi.isEmpty())
        doi = DoiFromLinks(fields);
    paper.DOI = Fit(doi, ColumnWidth::Link);

    QString yearText;
    for (const QString &value : fields.All(Tags({"PY", "Y1", "DA", "%D", "%8", "DEP"})))
        if (ReadYear(value) != 0) {
            yearText = value;
            break;
        }
    const bool hasYear = !yearText.isEmpty();
    // A record without a year gets this year, as a paper added by hand does.
    paper.Year = hasYear ? ReadYear(yearText) : now.date().year();

    // A record needs something that says which paper it is; without a title its title is made from that.
    bool titleMade = false;
    if (paper.Title.trimmed().isEmpty() && !record.Typed && paper.DOI.isEmpty() && paper.AuthorList.isEmpty())
        return TAction::taIgnored; // lines that only look like a record
    if (paper.Title.trimmed().isEmpty() && !FRestoring) { // a restore gives back the library as it was
        if (!paper.DOI.isEmpty())
            paper.Title = QStringLiteral("Untitled (doi:%1)").arg(paper.DOI);
        else if (!paper.AuthorList.isEmpty() && hasYear)
            paper.Title = QStringLiteral("Untitled (%1, %2)").arg(paper.AuthorList.front().Last).arg(paper.Year);
        else
            throw EVarnelError(QStringLiteral("The record has no title, DOI, or authors and year"));
        paper.Title = Fit(paper.Title, ColumnWidth::Title);
        titleMade = true;
    }

    // The container.
    journal->Title = fields.First(rule.Container);
    if (paper.PType == u'C' && journal->Title.isEmpty())
        journal->Title = fields.First(Tags({"T2", "BT", "%B"})); // a book without its publisher
    if (!rule.Abbreviation.isEmpty())
        journal->Abbrv = Fit(fields.First(rule.Abbreviation), ColumnWidth::JournalAbbrv);
    if (!rule.City.isEmpty())
        journal->City = Fit(fields.First(rule.City), ColumnWidth::City);
    if (paper.PType == u'J') {
        // A journal known only by its abbreviation is filed under it; one known by neither is an unknown source.
        if (journal->Title.isEmpty())
            journal->Title = journal->Abbrv;
        if (journal->Abbrv.isEmpty())
            journal->Abbrv = QLatin1String(TJournalRecord::NotSpecified);
    }
    if (journal->Title.trimmed().isEmpty())
        journal->Title = UnknownSource;
    journal->Title = Fit(journal->Title.trimmed(), ColumnWidth::JournalTitle);
    ResolveContainer(paper, *journal);
    JID = paper.JID;

    // The other fields.
    paper.Keywords = FitWords(fields.All(Tags({"KW", "%K"})).join(u' '), ColumnWidth::Link);
    QString firstPage = fields.First(Tags({"SP", "%P"}));
    static const QRegularExpression dash(QStringLiteral("[-\\x{2010}-\\x{2015}]"));
    const qsizetype split = firstPage.indexOf(dash);
    if (split >= 0) {
        paper.PE = firstPage.mid(split + 1).trimmed();
        firstPage = firstPage.left(split).trimmed();
    } else {
        paper.PE = fields.First(Tags({"EP"}));
    }
    if (firstPage.compare(u"No", Qt::CaseInsensitive) == 0 && paper.PE.compare(u"Specified", Qt::CaseInsensitive) == 0) {
        firstPage.clear(); // "SP  - No", "EP  - Specified": a database's way of giving no pages
        paper.PE.clear();
    }
    paper.PS = Fit(firstPage.isEmpty() ? QStringLiteral("0") : firstPage, ColumnWidth::Page);
    paper.PE = Fit(paper.PE, ColumnWidth::Page);
    paper.Volume = Fit(fields.First(Tags({"VL", "VO", "%V"})), ColumnWidth::Volume);
    paper.Issue = Fit(fields.First(Tags({"IS", "%N"})), ColumnWidth::Volume);
    paper.Abst = fields.Earliest(Tags({"AB", "N2", "%X"}));
    paper.URL = Fit(ReadUrl(fields), ColumnWidth::Link);
    // In database exports AD is often the authors' address: a value that is no date counts as no date.
    const QDate added = ReadDateAdded(fields.First(Tags({"AD"})));
    if (added.isValid())
        paper.Added = added;
    else if (!IgnoreDate)
        paper.Added = now.date();

    if (FRestoring) {
        // The library's own place for the paper, when the backup names a sound one.
        const QString place = fields.First(Tags({"L1"}));
        const qsizetype slash = place.lastIndexOf(u'/');
        const QString folder = place.left(slash + 1);
        QString name = place.mid(slash + 1);
        const qsizetype dot = name.lastIndexOf(u'.');
        const QString ext = dot > 0 ? name.mid(dot) : QString();
        if (dot > 0)
            name.truncate(dot);
        static const QRegularExpression extension(QStringLiteral("^\\.[A-Za-z0-9]{1,8}$"));
        if (IsSafeRelativePath(place) && (ext.isEmpty() || extension.match(ext).hasMatch())) {
            paper.Folder = folder;
            paper.FileName = name;
            paper.Ext = ext;
        }
    }

    paper.CiteKey = Fit(fields.First({QLatin1String(ExtraTag::CiteKey)}).trimmed(), ColumnWidth::CiteKey);
    paper.Extra = fields.First({QLatin1String(ExtraTag::Extra)});
    if (FRestoring) { // the library's own backup: its key and extra fields
        paper.CiteKey = Fit(fields.First(Tags({"ID"})).trimmed(), ColumnWidth::CiteKey);
        paper.Extra = fields.First(Tags({"U5"}));
    }

    const TAction action = StorePaper(paper, titleMade);
    JID = paper.JID;
    PID = paper.ID;
    // The full text an entry names joins the paper, unless the paper has its own already.
    if (const QString file = fields.First({QLatin1String(ExtraTag::File)}); !file.isEmpty() && !paper.Local) {
        if (MoveIntoLibrary(DM.LibraryFolder(), paper, file, true))
            DM.SetLocal(paper);
    }
    return action;
}

// A container of the same journal key (letter case, "&" or "and", punctuation) is the record's; a new one is
// stored. The paper is filed under the stored container, so its folder and file name come from the title the
// library holds. A stored journal without an abbreviation takes the record's.
void TRISImporter::ResolveContainer(TPaperRecord &paper, TJournalRecord &journal)
{
    if (journal.JType == u'A' || journal.JType == u'D') {
        paper.JID = journal.JType == u'A' ? 1 : 2;
    } else {
        const QString key = FRestoring ? journal.Title.toCaseFolded() : JournalKey(journal.Title);
        paper.JID = FJournalIds.value(key);
        if (paper.JID == 0)
            paper.JID = DM.GetJournalID(journal.Title);
        if (paper.JID == 0) {
            journal.ID = -1;
            DM.UpdateJournal(journal);
            paper.JID = DM.GetJournalID(journal.Title);
            if (paper.JID == 0) {
                DM.CheckStorage();
                throw EVarnelError(QStringLiteral("The journal \"%1\" could not be stored").arg(journal.Title));
            }
        }
        FJournalIds.insert(key, paper.JID);
    }
    PJournalRecord &stored = FJournals[paper.JID];
    if (!stored)
        stored = DM.GetJournal(paper.JID);
    if (!stored)
        throw EVarnelError(QStringLiteral("The journal \"%1\" could not be read").arg(journal.Title));
    const bool knownAbbreviation
        = !journal.Abbrv.trimmed().isEmpty() && journal.Abbrv != QLatin1String(TJournalRecord::NotSpecified);
    if (!FRestoring && knownAbbreviation && stored->CitedAbbrv() == stored->Title && stored->JType == journal.JType) {
        stored->Abbrv = journal.Abbrv;
        DM.UpdateJournal(*stored);
    }
    paper.Journal = stored;
}

int TRISImporter::FindStoredPaper(const TPaperRecord &paper, bool titleMade)
{
    if (!paper.DOI.isEmpty())
        if (const QList<int> ids = DM.PapersWithDoi(paper.DOI); !ids.isEmpty())
            return ids.front();
    if (titleMade)
        return 0;
    // Without a DOI on both sides, one paper is the same journal, title, year and first author.
    for (const int id : DM.PapersWithTitle(paper.Title)) {
        DM.PreparePaper(id);
        TPapers candidates;
        DM.GetPapers(candidates);
        if (candidates.empty())
            continue;
        const TPaperRecord &stored = *candidates.front();
        if (stored.JID != paper.JID || stored.Year != paper.Year)
            continue;
        if (!stored.DOI.isEmpty() && !paper.DOI.isEmpty())
            continue; // two DOIs that differ: two papers
        // Two editorials of one journal and year: their volumes or first pages, where both give one, tell them apart.
        const auto differ = [](const QString &a, const QString &b) {
            const QString x = a.trimmed(), y = b.trimmed();
            return !x.isEmpty() && x != u"0" && !y.isEmpty() && y != u"0" && x.compare(y, Qt::CaseInsensitive) != 0;
        };
        if (differ(stored.Volume, paper.Volume) || differ(stored.PS, paper.PS))
            continue;
        const QString first = paper.AuthorList.isEmpty() ? QString() : TitleKey(paper.AuthorList.front().Last);
        const QString storedFirst = stored.AuthorList.isEmpty() ? QString() : TitleKey(stored.AuthorList.front().Last);
        if (first == storedFirst)
            return id;
    }
    return 0;
}

TRISImporter::TAction TRISImporter::StorePaper(TPaperRecord &paper, bool titleMade)
{
    if (FRestoring) {
        const bool place = !paper.FileName.isEmpty();
        if (DM.AddPaper(paper, place ? TdmMain::TPaperPlace::ppKeep : TdmMain::TPaperPlace::ppAssign) == 0) {
            DM.CheckStorage();
            throw EVarnelError(QStringLiteral("The paper could not be stored in the library: ") + DM.LastWriteError());
        }
        FStoredHere.insert(paper.ID);
        return TAction::taAdded;
    }
    if (const int id = FindStoredPaper(paper, titleMade)) {
        DM.PreparePaper(id);
        TPapers found;
        DM.GetPapers(found);
        if (found.empty())
            throw EVarnelError(QStringLiteral("The paper could not be read from the library"));
        TPaperRecord &stored = *found.front();
        if (MergePaper(stored, paper)) {
            DM.ClearLastWriteError();
            DM.UpdatePaper(stored);
            DM.CheckStorage();
        }
        paper = stored;
        const bool here = FAddedHere.contains(id);
        FStoredHere.insert(id);
        return here ? TAction::taMerged : TAction::taUpdated;
    }
    if (DM.AddPaper(paper) == 0) {
        DM.CheckStorage();
        throw EVarnelError(QStringLiteral("The paper could not be stored in the library: ") + DM.LastWriteError());
    }
    FAddedHere.insert(paper.ID);
    FStoredHere.insert(paper.ID);
    return TAction::taAdded;
}

TImportReport ImportReport(const TRISImporter::TOutcome &outcome)
{
    TImportReport report;
    if (outcome.Records == 0) {
        report.Text = QStringLiteral("No citation records found: a RIS record begins with a \"TY  - \" line, a "
                                     "tagged-text record with a \"%0 \" line and a MEDLINE record with \"PMID- \".");
        return report;
    }
    report.Text = QStringLiteral("Papers added: %1, updated: %2, merged as duplicates: %3, skipped: %4.")
                      .arg(outcome.Added)
                      .arg(outcome.Updated)
                      .arg(outcome.Merged)
                      .arg(outcome.Failed);
    if (!outcome.Skipped.isEmpty())
        report.Details = QStringLiteral("Skipped records:\n") + outcome.Skipped.join(u'\n');
    return report;
}

void ReportImport(TUserPrompts &prompts, const TRISImporter::TOutcome &outcome, bool always, const QString &caption)
{
    if (!always && outcome.Failed == 0 && outcome.Records > 0)
        return;
    const TImportReport report = ImportReport(outcome);
    const TMessageKind kind = outcome.Records == 0 || outcome.Failed > 0 ? TMessageKind::mkWarning
                                                                         : TMessageKind::mkInformation;
    prompts.ShowReport(report.Text, report.Details, kind, caption);
}
