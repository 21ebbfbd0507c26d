#pragma once

#include "CitationRecords.h"
#include "records/LibraryRecords.h"

#include <QJsonObject>
#include <QString>
#include <QStringList>

#include <functional>

// CSL-JSON, the interchange format of pandoc and the citation processors: an array of items (or one item).

// Whether a citation text is CSL-JSON: it begins (after blanks) with "[" or "{" and parses as items.
bool LooksLikeCslJson(const QStringList &lines);

// The items as citation records for the importer (RIS tags and ExtraTag), with the same type and name mapping
// as BibTeX: the item's "citation-key" (else its "id") is the paper's key, its other fields the extra fields
// under their BibTeX names. Text that is no JSON gives one record with ExtraTag::Error.
void ReadCslJsonRecords(const QString &text, const std::function<void(TCitationRecord &&)> &handle);

// One paper as a CSL-JSON item.
QJsonObject CslJsonItem(const TPaperRecord &paper);

// The papers as a CSL-JSON document (an array, indented).
QString CslJsonText(const TPaperRefs &papers);
