/*
 * Keeps a paper's extra entry data in order and converts it to and from the compact JSON stored
 * with the paper. Field, Has and SetField walk Fields in order, so the first pair with a name wins
 * and a new name is appended last.
 */
#include "PaperExtra.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

QString TPaperExtra::Field(const QString &name) const
{
    for (const auto &[key, value] : Fields)
        if (key == name)
            return value;
    return {};
}

bool TPaperExtra::Has(const QString &name) const
{
    return std::any_of(Fields.begin(), Fields.end(), [&](const auto &field) { return field.first == name; });
}

void TPaperExtra::SetField(const QString &name, const QString &value)
{
    for (auto &field : Fields)
        if (field.first == name) {
            field.second = value;
            return;
        }
    Fields.append({name, value});
}

QString TPaperExtra::ToJson() const
{
    // An empty record gives empty text rather than "{}". Each key is written only when it has
    // content, as in {"type":"article","fields":[["note","x"]]}.
    if (IsEmpty())
        return {};
    QJsonObject object;
    if (!EntryType.isEmpty())
        object.insert(QStringLiteral("type"), EntryType);
    // An array of pairs keeps the fields' order, which an object would not.
    QJsonArray fields;
    for (const auto &[name, value] : Fields)
        fields.append(QJsonArray {name, value});
    if (!fields.isEmpty())
        object.insert(QStringLiteral("fields"), fields);
    if (!Protected.isEmpty())
        object.insert(QStringLiteral("protect"), QJsonArray::fromStringList(Protected));
    return QString::fromUtf8(QJsonDocument(object).toJson(QJsonDocument::Compact));
}

TPaperExtra TPaperExtra::FromJson(const QString &json)
{
    TPaperExtra extra;
    if (json.isEmpty())
        return extra;
    // Text that is not a JSON object yields an empty object, so every lookup below comes back
    // empty and the record stays empty.
    const QJsonObject object = QJsonDocument::fromJson(json.toUtf8()).object();
    extra.EntryType = object.value(QStringLiteral("type")).toString();
    for (const QJsonValue &field : object.value(QStringLiteral("fields")).toArray()) {
        const QJsonArray pair = field.toArray();
        // Entries that are not exactly two items, or that have no name, are dropped; a value that
        // is not a string reads as empty.
        if (pair.size() == 2 && !pair[0].toString().isEmpty())
            extra.Fields.append({pair[0].toString(), pair[1].toString()});
    }
    for (const QJsonValue &word : object.value(QStringLiteral("protect")).toArray())
        if (!word.toString().isEmpty())
            extra.Protected << word.toString();
    return extra;
}
