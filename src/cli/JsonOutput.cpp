/*
 * Converts library records (journals, papers with their authors and journal, citation styles with
 * their fields, and groups) into Qt JSON objects whose keys repeat the record members' names.
 * PaperJson nests JournalJson for a paper's journal and builds its author array inline. PapersJson
 * maps a paper list through PaperJson. Every single-character code goes through CodeText, so an
 * unset code becomes an empty string rather than a NUL character.
 */
#include "JsonOutput.h"

#include <QJsonDocument>

namespace {

// A null QChar, meaning the code is unset, gives an empty string. Any other character gives a
// one-character string, so 'A' becomes "A".
QString CodeText(QChar code)
{
    return code.isNull() ? QString() : QString(code);
}

} // namespace

QJsonObject JournalJson(const TJournalRecord &journal)
{
    return {{QStringLiteral("ID"), journal.ID}, {QStringLiteral("Title"), journal.Title},
        {QStringLiteral("Abbrv"), journal.Abbrv}, {QStringLiteral("City"), journal.City},
        {QStringLiteral("URL"), journal.URL}, {QStringLiteral("Impact"), journal.Impact},
        {QStringLiteral("Comment"), journal.Comment}, {QStringLiteral("JType"), CodeText(journal.JType)}};
}

QJsonObject PaperJson(const TPaperRecord &paper)
{
    QJsonArray authors;
    // Authors keep the order of AuthorList, and each carries only its ID, first name and last
    // name.
    for (const TAuthorRecord &author : paper.AuthorList)
        authors.append(QJsonObject {{QStringLiteral("ID"), author.ID}, {QStringLiteral("First"), author.First},
            {QStringLiteral("Last"), author.Last}});
    // Added is written as ISO date text only when the date is valid, and as JSON null otherwise.
    // Extra is parsed as JSON text and only its top-level object is kept, so text that is not a
    // JSON object gives {}. An empty Extra gives null. Journal is null when the paper has no
    // journal pointer.
    return {{QStringLiteral("ID"), paper.ID}, {QStringLiteral("JID"), paper.JID},
        {QStringLiteral("PType"), CodeText(paper.PType)}, {QStringLiteral("Title"), paper.Title},
        {QStringLiteral("SubTitle"), paper.SubTitle}, {QStringLiteral("Year"), paper.Year},
        {QStringLiteral("Volume"), paper.Volume}, {QStringLiteral("Issue"), paper.Issue},
        {QStringLiteral("PS"), paper.PS}, {QStringLiteral("PE"), paper.PE}, {QStringLiteral("URL"), paper.URL},
        {QStringLiteral("DOI"), paper.DOI}, {QStringLiteral("Abst"), paper.Abst},
        {QStringLiteral("Keywords"), paper.Keywords}, {QStringLiteral("Folder"), paper.Folder},
        {QStringLiteral("FileName"), paper.FileName}, {QStringLiteral("Ext"), paper.Ext},
        {QStringLiteral("Local"), paper.Local}, {QStringLiteral("Review"), paper.Review},
        {QStringLiteral("Added"), paper.Added.isValid() ? QJsonValue(paper.Added.toString(Qt::ISODate)) : QJsonValue()},
        {QStringLiteral("Ord"), paper.Ord}, {QStringLiteral("CiteKey"), paper.CiteKey},
        {QStringLiteral("Extra"), paper.Extra.isEmpty() ? QJsonValue() : QJsonValue(QJsonDocument::fromJson(paper.Extra.toUtf8()).object())},
        {QStringLiteral("Authors"), authors},
        {QStringLiteral("Journal"), paper.Journal ? QJsonValue(JournalJson(*paper.Journal)) : QJsonValue()}};
}

QJsonArray PapersJson(const TPapers &papers)
{
    QJsonArray list;
    // Null entries are skipped, so the array can be shorter than the paper list.
    for (const auto &paper : papers)
        if (paper)
            list.append(PaperJson(*paper));
    return list;
}

QJsonObject StyleJson(const TTemplateRecord &style)
{
    QJsonArray fields;
    // Fields keep their order in the style, and each TType code goes through CodeText like the
    // other codes.
    for (const TTemplField &field : style.Fields)
        fields.append(QJsonObject {{QStringLiteral("ID"), field.ID}, {QStringLiteral("TType"), CodeText(field.TType)},
            {QStringLiteral("Value"), field.Value}});
    return {{QStringLiteral("ID"), style.ID}, {QStringLiteral("Title"), style.Title},
        {QStringLiteral("AuthDelimeter"), style.AuthDelimeter}, {QStringLiteral("EtAlLimit"), style.EtAlLimit},
        {QStringLiteral("NumFormat"), style.NumFormat}, {QStringLiteral("Fields"), fields}};
}

QJsonObject GroupJson(const TGroupRecord &group)
{
    return {
        {QStringLiteral("ID"), group.ID}, {QStringLiteral("Code"), group.Code}, {QStringLiteral("Title"), group.Title}};
}
