#pragma once

#include <QHash>
#include <QString>

#include <vector>

// An element of a CSL style or locale file: its name, attributes and children, and its text when it has no
// children (a term's value).
struct TCslNode
{
    QString Name;
    QHash<QString, QString> Attributes;
    std::vector<TCslNode> Children;
    QString Text;

    QString Attr(const QString &name, const QString &otherwise = QString()) const
    {
        return Attributes.value(name, otherwise);
    }
    bool Has(const QString &name) const { return Attributes.contains(name); }
    // The first child of that name, nullptr when there is none.
    const TCslNode *Child(const QString &name) const;
};

// The element tree of an XML file; false with the reason when it cannot be read.
bool ReadCslFile(const QString &path, TCslNode &root, QString *error = nullptr);
bool ReadCslText(const QByteArray &xml, TCslNode &root, QString *error = nullptr);
