#include "WordHelper.h"

#include "CitationSource.h"
#include "WordDocument.h"
#include "csl/CslStyle.h"
#include "library/DataModule.h"
#include "shell/UserPrompts.h"
#include "shell/VarnelError.h"
#include "styles/ReferenceText.h"
#include "styles/Templater.h"

#include <QMap>
#include <QSet>

namespace {

constexpr int MaxRange = 10000;

// "3-5" as "3,4,5"; a text without "-" as it is.
QString ExpandRange(const QString &text)
{
    const qsizetype dash = text.indexOf(u'-');
    if (dash < 0)
        return text;
    bool firstOk = false, lastOk = false;
    const int first = text.left(dash).toInt(&firstOk);
    const int last = text.mid(dash + 1).toInt(&lastOk);
    // A range no group could fill ("[1-99999999]") is refused before a list of it is built.
    if (!firstOk || !lastOk || last < first || last - first >= MaxRange)
        throw EVarnelError(QStringLiteral("\"%1\" is not a range of citation numbers.").arg(text));
    QStringList numbers;
    for (int number = first; number <= last; ++number)
        numbers << QString::number(number);
    return numbers.join(u',');
}

int CitationNumber(const QString &text)
{
    bool ok = false;
    const int number = text.toInt(&ok);
    if (!ok)
        throw EVarnelError(QStringLiteral("\"%1\" is not a citation number.").arg(text));
    return number;
}

} // namespace

TWordHelper::TWordHelper(TWordDocument &document, TdmMain &dm, TUserPrompts &prompts)
    : FDocument(document)
    , FDm(dm)
    , FPrompts(prompts)
{ }

std::unique_ptr<TPaperRecord> TWordHelper::PaperOfTag(const QString &tag)
{
    TPapers papers;
    FDm.PreparePaper(tag);
    FDm.GetPapers(papers);
    return papers.empty() ? nullptr : std::move(papers.front());
}

std::unique_ptr<TPaperRecord> TWordHelper::PaperAtPlace(int groupID, int place)
{
    TPapers papers;
    FDm.PreparePaperByInGroupNo(groupID, place, papers);
    if (papers.empty())
        throw EVarnelError(QStringLiteral("The group has no paper at place %1.").arg(place));
    return std::move(papers.front());
}

int TWordHelper::FindCitation(const QString &tag)
{
    return FDocument.SourceIndex(tag);
}

void TWordHelper::AddCitations(const TPaperRefs &papers, bool fastMode)
{
    const TWordBatch batch(FDocument);
    for (const TPaperRecord *paper : papers)
        FDocument.InsertCitationOf(CitationSourceOf(*paper));
    if (FCsl) {
        TPapers cited;
        QStringList missing;
        ShowStyledCitations(cited, missing);
    } else if (!fastMode) {
        FDocument.NumberCitations();
    }
}

QStringList TWordHelper::TagsInDocumentOrder()
{
    // The fields in document order: a word processor's own list of citations may be in another.
    QStringList tags;
    const int count = FDocument.FieldCount();
    for (int index = 1; index <= count; ++index) {
        if (FDocument.FieldType(index) != CitationFieldType)
            continue;
        const QString tag = CitationTag(FDocument.FieldCode(index));
        if (!tags.contains(tag))
            tags << tag;
    }
    return tags;
}

void TWordHelper::ShowStyledCitations(TPapers &papers, QStringList &missing)
{
    QSet<int> seen;
    QHash<QString, TPaperRecord *> byTag;
    for (const QString &tag : TagsInDocumentOrder()) {
        std::unique_ptr<TPaperRecord> paper = PaperOfTag(tag);
        if (!paper) {
            missing << tag;
            continue;
        }
        byTag.insert(tag, paper.get());
        // Two tags of one paper (a copy of the document's source) are one entry.
        if (!seen.contains(paper->ID)) {
            seen.insert(paper->ID);
            papers.push_back(std::move(paper));
        } else {
            byTag.insert(tag, std::find_if(papers.begin(), papers.end(), [&paper](const auto &known) {
                return known->ID == paper->ID;
            })->get());
        }
    }
    const TPaperRefs refs = PaperRefs(papers);
    // Each paper's citation rendered once, however often it is cited.
    const QStringList plain = FCsl->EachCitation(refs, refs, TCslProcessor::TFormat::fText);
    const QStringList html = FCsl->EachCitation(refs, refs, TCslProcessor::TFormat::fHtml);
    QHash<QString, TCitationText> texts;
    for (auto found = byTag.cbegin(); found != byTag.cend(); ++found) {
        const qsizetype at = qsizetype(std::find(refs.begin(), refs.end(), found.value()) - refs.begin());
        texts.insert(found.key(), {plain.value(at), html.value(at).startsWith(QLatin1String("<sup>")) && html.value(at).endsWith(QLatin1String("</sup>"))});
    }
    for (const QString &tag : std::as_const(missing))
        texts.insert(tag, {QStringLiteral("CITATION NOT FOUND"), false});
    FDocument.ShowCitationTexts(texts);
}

QStringList TWordHelper::CitedTags(const std::vector<TCitationField> &citations)
{
    QStringList tags;
    // The numbers the document shows, when every citation shows one ("[n]") and each tag always the same.
    QMap<int, QString> byNumber;
    bool numbered = true;
    for (const TCitationField &citation : citations) {
        if (!tags.contains(citation.Tag))
            tags << citation.Tag;
        if (!numbered)
            continue;
        const QString shown = citation.Shown.trimmed();
        bool isNumber = false;
        const int number = shown.startsWith(u'[') && shown.endsWith(u']') ? shown.mid(1, shown.size() - 2).toInt(&isNumber) : 0;
        numbered = isNumber && number > 0 && byNumber.value(number, citation.Tag) == citation.Tag;
        if (numbered)
            byNumber.insert(number, citation.Tag);
    }
    // A word processor may number citations in its own order (one that puts endnotes or headers first): the
    // list then follows the numbers the reader sees in the text.
    if (numbered && byNumber.size() == tags.size() && byNumber.firstKey() == 1 && byNumber.lastKey() == tags.size())
        return byNumber.values();
    return tags;
}

void TWordHelper::PrepareReferenses()
{
    const TWordBatch batch(FDocument);
    if (FCsl) {
        FDocument.UpdateFields();
        TPapers papers;
        QStringList missing;
        ShowStyledCitations(papers, missing);
        const TPaperRefs refs = PaperRefs(papers);
        QStringList text = FCsl->Bibliography(refs, TCslProcessor::TFormat::fText);
        QStringList rtf = FCsl->Bibliography(refs, TCslProcessor::TFormat::fRtf);
        for (qsizetype i = 0; i < missing.size(); ++i) {
            text << QStringLiteral("CITATION NOT FOUND");
            rtf << QStringLiteral("CITATION NOT FOUND");
        }
        FDocument.PasteRtf(text.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n"), CslRtfDocument(rtf));
        return;
    }
    if (!FTemplater)
        throw EVarnelError(QStringLiteral("No citation style is chosen."));
    FDocument.ShowCitationNumbers();
    QSet<int> seen;
    QStringList lines;
    for (const QString &tag : CitedTags(FDocument.Citations())) {
        const std::unique_ptr<TPaperRecord> paper = PaperOfTag(tag);
        if (paper && seen.contains(paper->ID))
            continue;
        const int number = int(lines.size()) + 1;
        if (paper) {
            seen.insert(paper->ID);
            lines << FTemplater->ParseString(*paper, number);
        } else {
            lines << QStringLiteral("[%1] %2").arg(number).arg(QStringLiteral("CITATION NOT FOUND"));
        }
    }
    const QString text = ReferenceText(lines);
    FDocument.PasteRtf(text, ReferenceRtf(text));
}

void TWordHelper::ConvertToText()
{
    const TWordBatch batch(FDocument);
    // What every citation shows is read first: a word processor that numbers its citations renumbers the rest
    // as soon as one of them is gone. They are replaced from the last one back, so that the places of those
    // still to come stay as they were read.
    const std::vector<TCitationField> citations = FDocument.Citations();
    for (auto citation = citations.rbegin(); citation != citations.rend(); ++citation)
        FDocument.ReplaceCitationWithText(*citation, citation->Shown);
    FDocument.ReplaceAll(QStringLiteral("] ["), QStringLiteral(", "));
}

void TWordHelper::ConvertToObjects(int groupID)
{
    const TWordBatch batch(FDocument);
    FDocument.GoToStart();
    const auto findNext = [this] {
        try {
            return FDocument.FindBracketed();
        } catch (const EVarnelError &) {
            return false; // a search the word processor refuses finds nothing
        }
    };
    while (findNext()) {
        QString text = FDocument.SelectionText();
        text.remove(text.indexOf(u'['), 1);
        text.remove(text.indexOf(u']'), 1);
        text.remove(u' ');
        const QStringList numbers = ExpandRange(text).split(u',');
        // Every place is looked up before the text is touched: a bracket that cannot be converted stays as it is.
        TPapers papers;
        for (const QString &number : numbers)
            papers.push_back(PaperAtPlace(groupID, CitationNumber(number)));
        for (std::size_t i = 0; i + 1 < papers.size(); ++i)
            AddCitations({papers[i].get()}, false);
        FDocument.DeleteSelection();
        AddCitations({papers.back().get()}, false);
    }
}

void TWordHelper::ObjectsToGroup(int groupID)
{
    const TWordBatch batch(FDocument);
    FDocument.UpdateFields();
    QSet<int> seen;
    const std::vector<TCitationField> citations = FDocument.Citations();
    for (const QString &tag : CitedTags(citations)) {
        std::unique_ptr<TPaperRecord> paper = PaperOfTag(tag);
        if (!paper) {
            // Told once for every citation of it.
            for (const TCitationField &citation : citations)
                if (citation.Tag == tag)
                    FPrompts.ShowMessage(QStringLiteral("Citation %1 wasn't found in the database!").arg(tag));
            continue;
        }
        if (seen.contains(paper->ID))
            continue;
        seen.insert(paper->ID);
        FDm.AddToGroup(groupID, TPaperRefs {paper.get()});
    }
}

void TWordHelper::UpdateReferences()
{
    const TWordBatch batch(FDocument);
    if (!FCsl) {
        FDocument.ShowCitationNumbers();
        return;
    }
    FDocument.UpdateFields();
    TPapers papers;
    QStringList missing;
    ShowStyledCitations(papers, missing);
}
