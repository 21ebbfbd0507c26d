#pragma once

#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

// What a paper brought from a BibTeX or CSL-JSON entry that the library has no column for, kept with the paper
// (as JSON in its EXTRA column) so that an export gives it back: the entry's type, its other fields (decoded to
// Unicode, in file order) and the words its title protected from case changes.
struct TPaperExtra
{
    QString EntryType; // "inproceedings"; empty when the paper came from elsewhere
    QList<QPair<QString, QString>> Fields; // lower-case BibTeX names
    QStringList Protected;

    bool IsEmpty() const { return EntryType.isEmpty() && Fields.isEmpty() && Protected.isEmpty(); }
    QString Field(const QString &name) const;
    bool Has(const QString &name) const;
    void SetField(const QString &name, const QString &value);

    // Empty text for an empty record; a text that is no such record reads as an empty one.
    QString ToJson() const;
    static TPaperExtra FromJson(const QString &json);
};
