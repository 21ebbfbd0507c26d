/*
 * Gives the text and the sort order of each paper-list column by tag, and builds the citation line
 * of the info panel. Comparison mostly reads the fields that are shown, but authors compare by the
 * first author's last name only, and pages by the start page only.
 */
#include "PaperCells.h"

#include "shell/TextUtils.h"

namespace {

// An invalid date shows a single blank rather than an empty text, in the same way as an empty
// issue.
QString AddedText(const TPaperRecord &paper, const QLocale &locale)
{
    return paper.Added.isValid() ? locale.toString(paper.Added, QLocale::ShortFormat) : QStringLiteral(" ");
}

int CompareText(const QString &a, const QString &b)
{
    // Brought to -1, 0 or 1, because QString::compare may return a value of any size.
    const int order = QString::compare(a, b, Qt::CaseSensitive);
    return order < 0 ? -1 : (order > 0 ? 1 : 0);
}

} // namespace

QString PaperCellText(const TPaperRecord &paper, int tag, const QLocale &locale)
{
    switch (tag) {
    case pcID:
        return QString::number(paper.ID);
    case pcAuthors:
        return AuthorsText(paper);
    case pcTitle:
        return paper.Title;
    case pcJournal:
        return paper.JournalTitle();
    case pcVolume:
        return paper.Volume;
    case pcIssue:
        // An issue of "0" means none and shows as a blank.
        return paper.Issue.isEmpty() || paper.Issue == QLatin1String("0") ? QStringLiteral(" ") : paper.Issue;
    case pcPages:
        // PS "12" and PE "19" give "12 - 19"; when both parts are empty, the dash is still shown.
        return QStringLiteral("%1 - %2").arg(paper.PS, paper.PE);
    case pcYear:
        return QString::number(paper.Year);
    case pcNo:
        return QString::number(paper.Ord);
    case pcAdded:
        return AddedText(paper, locale);
    case pcCiteKey:
        return paper.CiteKey;
    case pcReview:
        return paper.Review ? QStringLiteral("Review") : QString();
    default:
        return {};
    }
}

int ComparePapers(const TPaperRecord &a, const TPaperRecord &b, int tag, const QLocale &locale)
{
    switch (tag) {
    case pcID:
        return CompareInt(a.ID, b.ID);
    case pcAuthors:
        // A paper without authors compares equal to any other.
        if (a.AuthorList.isEmpty() || b.AuthorList.isEmpty())
            return 0;
        return CompareText(a.AuthorList.front().Last, b.AuthorList.front().Last);
    case pcTitle:
        return CompareText(a.Title, b.Title);
    case pcJournal:
        return CompareText(a.JournalTitle(), b.JournalTitle());
    case pcVolume:
        return CompareText(a.Volume, b.Volume);
    case pcIssue:
        return CompareText(a.Issue, b.Issue);
    case pcPages:
        // The start page is compared as text, so "9" sorts after "10".
        return CompareText(a.PS, b.PS);
    case pcYear:
        return CompareInt(a.Year, b.Year);
    case pcNo:
        return CompareInt(a.Ord, b.Ord);
    case pcAdded:
        return CompareText(AddedText(a, locale), AddedText(b, locale));
    case pcCiteKey:
        return CompareText(a.CiteKey, b.CiteKey);
    case pcReview:
        // Reviewed papers sort after the others, because true minus false is 1.
        return int(a.Review) - int(b.Review);
    default:
        return 0;
    }
}

QString CitationLine(QChar type, const QString &journal, const QString &abbrv, const QString &volume,
    const QString &issue, const QString &pages, const QString &year)
{
    if (type != u'J')
        return journal + QStringLiteral(" (") + year + u')';
    // Example: abbrv "J. Chem.", volume "12", issue " 0 ", pages "1-5" and year "2001" give "J.
    // Chem.,  Vol. 12,  pp. 1-5, (2001)".
    QString line = abbrv + QStringLiteral(",  Vol. ") + volume;
    if (!issue.isEmpty() && issue.trimmed() != QLatin1String("0"))
        line += QStringLiteral(",  Issue ") + issue;
    return line + QStringLiteral(",  pp. ") + pages + QStringLiteral(", (") + year + u')';
}
