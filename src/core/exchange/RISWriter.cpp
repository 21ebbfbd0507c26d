#include "RISWriter.h"

#include "records/LibraryRecords.h"

namespace {

// A tag line; a value holding line breaks continues on the following lines, each break written as an empty
// line, which the importer reads back as that break (and a paragraph's empty line as two).
void Line(QStringList &SL, const char *tag, const QString &value)
{
    QString text = value;
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text.replace(u'\r', u'\n');
    const QStringList segments = text.split(u'\n');
    SL << QLatin1String(tag) + QStringLiteral("  - ") + segments.front();
    for (qsizetype i = 1; i < segments.size(); ++i) {
        SL << QString();
        if (!segments[i].isEmpty())
            SL << segments[i];
    }
}

} // namespace

void PutToRIS(const TPaperRecord &Paper, bool NoDate, QStringList &SL)
{
    const TJournalRecord empty;
    const TJournalRecord &journal = Paper.Journal ? *Paper.Journal : empty;
    switch (Paper.PType.unicode()) {
    case u'J':
        SL << QStringLiteral("TY  - JOUR");
        Line(SL, "T1", Paper.Title);
        Line(SL, "JO", journal.Title);
        Line(SL, "JA", journal.CitedAbbrv());
        Line(SL, "VL", Paper.Volume);
        Line(SL, "IS", Paper.Issue);
        break;
    case u'O':
        SL << QStringLiteral("TY  - CONF");
        Line(SL, "T1", Paper.Title);
        Line(SL, "JO", journal.Title);
        Line(SL, "JA", journal.CitedAbbrv());
        Line(SL, "VL", Paper.Volume);
        Line(SL, "IS", Paper.Issue);
        Line(SL, "CY", journal.City);
        break;
    case u'C':
    case u'D':
    case u'P':
        SL << (Paper.PType == u'C'       ? QStringLiteral("TY  - CHAP")
                  : Paper.PType == u'D' ? QStringLiteral("TY  - DISS")
                                        : QStringLiteral("TY  - PATN"));
        Line(SL, "TI", Paper.Title);
        Line(SL, "T1", Paper.SubTitle);
        Line(SL, "PB", journal.Title);
        Line(SL, "CY", Paper.PType == u'C' ? journal.City : journal.Abbrv);
        break;
    default:
        SL << QStringLiteral("TY  - BOOK");
        Line(SL, "BT", Paper.Title);
        Line(SL, "PB", journal.Title);
        Line(SL, "CY", journal.City);
        break;
    }
    Line(SL, "SP", Paper.PS);
    Line(SL, "EP", Paper.PE);
    Line(SL, "PY", QString::number(Paper.Year));
    Line(SL, "AB", Paper.Abst);
    Line(SL, "UR", Paper.URL);
    // M3 for readers of the older form; DO, the tag every reader takes for the DOI, also carries an identifier
    // that is no DOI (an arXiv one), which the importer takes from M3 only when it has a DOI's shape.
    Line(SL, "M3", Paper.DOI);
    Line(SL, "DO", Paper.DOI);
    Line(SL, "KW", Paper.Keywords);
    // The date added is written as yyyy/mm/dd whatever the machine's date format, so a backup made under one
    // locale restores under any other.
    Line(SL, "AD", NoDate || !Paper.Added.isValid() ? QString() : Paper.Added.toString(QStringLiteral("yyyy/MM/dd")));
    for (const TAuthorRecord &author : Paper.AuthorList)
        Line(SL, "AU", author.Last + QStringLiteral(", ") + author.First);
    SL << QStringLiteral("ER  - ");
}
