#pragma once

#include "library/DataModule.h"
#include "records/LibraryRecords.h"
#include "records/PaperExtra.h"

#include <QTest>

#include <algorithm>

// An author record from two UTF-8 literals.
inline TAuthorRecord Author(const char *first, const char *last, int id = 0)
{
    return {id, QString::fromUtf8(first), QString::fromUtf8(last)};
}

// Stores a new journal (or publisher, conference) of that title; returns its ID.
inline int AddTestJournal(TdmMain &dm, const QString &title, QChar type = u'J')
{
    TJournalRecord journal;
    journal.ID = -1;
    journal.Title = title;
    journal.JType = type;
    dm.UpdateJournal(journal);
    return dm.GetJournalID(title);
}

// Adds the group of that title (top level) and returns its ID; an existing group of the title is found.
inline int AddTestGroup(TdmMain &dm, const QString &title)
{
    dm.AddGroup(title, 0);
    TGroups groups;
    dm.GetGroups(groups);
    for (const auto &group : groups)
        if (group->Title == title)
            return group->ID;
    return 0;
}

// The titles of a group's papers in the group's order.
inline QStringList GroupPaperTitles(TdmMain &dm, int groupId)
{
    TPapers papers;
    dm.PreparePaperByGroup(groupId);
    dm.GetPapers(papers, true);
    QStringList titles;
    for (const auto &paper : papers)
        titles << paper->Title;
    return titles;
}

// The fields of a stored paper as "Name=value" texts, for table comparisons.
inline QStringList DescribePaper(const TPaperRecord &paper)
{
    QStringList authors;
    for (const TAuthorRecord &author : paper.AuthorList)
        authors << author.Last + u'|' + author.First;
    const TJournalRecord journal = paper.Journal ? *paper.Journal : TJournalRecord();
    return {QStringLiteral("Type=") + paper.PType, QStringLiteral("Title=") + paper.Title,
        QStringLiteral("SubTitle=") + paper.SubTitle, QStringLiteral("Journal=") + journal.Title,
        QStringLiteral("Abbrv=") + journal.Abbrv, QStringLiteral("JType=") + journal.JType,
        QStringLiteral("City=") + journal.City, QStringLiteral("Year=%1").arg(paper.Year),
        QStringLiteral("Volume=") + paper.Volume, QStringLiteral("Issue=") + paper.Issue,
        QStringLiteral("Pages=") + paper.PS + u'|' + paper.PE, QStringLiteral("Keywords=") + paper.Keywords,
        QStringLiteral("Abstract=") + paper.Abst, QStringLiteral("URL=") + paper.URL,
        QStringLiteral("DOI=") + paper.DOI, QStringLiteral("Added=") + paper.Added.toString(Qt::ISODate),
        QStringLiteral("Authors=") + authors.join(QStringLiteral("; ")), QStringLiteral("Key=") + paper.CiteKey,
        QStringLiteral("Local=%1").arg(paper.Local)};
}

// Only the fields named in expected are compared: "Name=value" whole, "Name~text" for a value that holds text,
// "Extra.<field>=value" for one of the paper's extra fields.
inline void ComparePaperFields(const TPaperRecord &paper, const QStringList &expected)
{
    const QStringList actual = DescribePaper(paper);
    const auto named = [&actual](const QString &name) {
        return std::find_if(actual.begin(), actual.end(), [&name](const QString &a) { return a.startsWith(name); });
    };
    for (const QString &field : expected) {
        if (field.startsWith(QStringLiteral("Extra."))) {
            const QString key = field.mid(6).section(u'=', 0, 0);
            QCOMPARE(key + u'=' + TPaperExtra::FromJson(paper.Extra).Field(key), field.mid(6));
            continue;
        }
        const qsizetype contains = field.indexOf(u'~');
        if (contains > 0 && (field.indexOf(u'=') < 0 || contains < field.indexOf(u'='))) {
            const auto found = named(field.left(contains) + u'=');
            QVERIFY2(found != actual.end() && found->contains(field.mid(contains + 1)), qPrintable(*found + u'\n' + field));
            continue;
        }
        const QString name = field.left(field.indexOf(u'=') + 1);
        const auto found = named(name);
        QVERIFY2(found != actual.end(), qPrintable(name));
        QCOMPARE(*found, field);
    }
}
