#include "PaperMerge.h"

#include "PaperKeys.h"

#include <QRegularExpression>

namespace {

// The first letters of a first name's parts: "Jean-Jacques" and "J. J." give "jj".
QString Initials(const QString &first)
{
    static const QRegularExpression parts(QStringLiteral("[\\s.\\-\\x{2010}]+"));
    QString initials;
    for (const QString &part : first.split(parts, Qt::SkipEmptyParts)) {
        const QString key = TitleKey(part);
        if (key.isEmpty())
            continue;
        // "JJ" as databases write initials: every letter is one.
        if (part.size() <= 3 && part == part.toUpper() && part.size() == key.size())
            initials += key;
        else
            initials += key.front();
    }
    return initials;
}

// How much of a name is written out: letters only, so "I." counts less than "Ivan".
qsizetype Letters(const QString &name)
{
    return std::count_if(name.begin(), name.end(), [](QChar c) { return c.isLetter(); });
}

bool FillText(QString &stored, const QString &value)
{
    if (!stored.trimmed().isEmpty() || value.trimmed().isEmpty())
        return false;
    stored = value;
    return true;
}

} // namespace

bool SameAuthor(const TAuthorRecord &a, const TAuthorRecord &b)
{
    const QString lastA = TitleKey(a.Last), lastB = TitleKey(b.Last);
    if (lastA.isEmpty() || lastA != lastB)
        return false;
    const QString initialsA = Initials(a.First), initialsB = Initials(b.First);
    return initialsA.startsWith(initialsB) || initialsB.startsWith(initialsA);
}

bool MergePaper(TPaperRecord &stored, const TPaperRecord &record)
{
    bool changed = false;
    changed |= FillText(stored.Title, record.Title);
    changed |= FillText(stored.SubTitle, record.SubTitle);
    changed |= FillText(stored.Volume, record.Volume);
    changed |= FillText(stored.Issue, record.Issue);
    if ((stored.PS.trimmed().isEmpty() || stored.PS.trimmed() == u"0") && !record.PS.trimmed().isEmpty()
        && record.PS.trimmed() != u"0") {
        stored.PS = record.PS;
        changed = true;
    }
    changed |= FillText(stored.PE, record.PE);
    changed |= FillText(stored.URL, record.URL);
    changed |= FillText(stored.DOI, record.DOI);
    changed |= FillText(stored.Abst, record.Abst);
    changed |= FillText(stored.Keywords, record.Keywords);
    changed |= FillText(stored.CiteKey, record.CiteKey);
    changed |= FillText(stored.Extra, record.Extra);
    if (stored.Year == 0 && record.Year != 0) {
        stored.Year = record.Year;
        changed = true;
    }
    if (!stored.Added.isValid() && record.Added.isValid()) {
        stored.Added = record.Added;
        changed = true;
    }

    // Authors: matched one to one; each stored author keeps its place (and row), written out as fully as either
    // record has it.
    TAuthorList &authors = stored.AuthorList;
    if (authors.isEmpty()) {
        authors = record.AuthorList;
        return changed || !authors.isEmpty();
    }
    QList<bool> taken(record.AuthorList.size(), false);
    bool storedArePrefix = authors.size() <= record.AuthorList.size();
    for (qsizetype i = 0; i < authors.size(); ++i) {
        qsizetype match = -1;
        for (qsizetype j = 0; j < record.AuthorList.size() && match < 0; ++j)
            if (!taken[j] && SameAuthor(authors[i], record.AuthorList[j]))
                match = j;
        if (match != i)
            storedArePrefix = false;
        if (match < 0)
            continue;
        taken[match] = true;
        const TAuthorRecord &other = record.AuthorList[match];
        if (Letters(other.First) > Letters(authors[i].First)) {
            authors[i].First = other.First;
            changed = true;
        }
        if (authors[i].Last.trimmed().isEmpty() && !other.Last.trimmed().isEmpty()) {
            authors[i].Last = other.Last;
            changed = true;
        }
    }
    // A stored list that is the start of the record's (an "et al." list) gets the rest; lists that disagree
    // stay as stored rather than holding one person twice.
    if (storedArePrefix) {
        for (qsizetype j = authors.size(); j < record.AuthorList.size(); ++j) {
            TAuthorRecord added = record.AuthorList[j];
            added.ID = 0;
            authors.append(added);
            changed = true;
        }
    }
    return changed;
}
