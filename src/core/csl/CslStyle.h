#pragma once

#include "CslProcessor.h"
#include "records/LibraryRecords.h"

#include <QString>
#include <QStringList>

class TConfig;

// The user's own CSL styles: the data folder's "CSL" folder.
QString CslOwnFolder(const QString &dataFolder);

// A chosen CSL style loaded once and used for many papers (a live preview, the clipboard, the Writer link).
class TCslStyle
{
public:
    // The style by its installed name (a dependent style renders through its parent; the user's own styles in
    // ownFolder) or by a .csl file's path; its terms in the locale given, else the style's own, else the user's
    // (fallback). False with a message for the user when there is no such style or it cannot be read.
    bool Load(const QString &nameOrPath, const QString &ownFolder, const QString &locale,
        const QString &fallbackLocale, QString *error);
    bool Loaded() const { return FLoaded; }
    // The name it was loaded by.
    const QString &Name() const { return FName; }
    const QString &Title() const { return FTitle; }

    // The bibliography of the papers: the style's order and numbering (numeric styles number in the order given).
    QStringList Bibliography(const TPaperRefs &papers, TCslProcessor::TFormat format);
    // The in-text citation of one paper among all those cited (their order numbers them).
    QString Citation(const TPaperRecord &paper, const TPaperRefs &all, TCslProcessor::TFormat format);
    // Every paper's citation alone among all, in the order given.
    QStringList EachCitation(const TPaperRefs &papers, const TPaperRefs &all, TCslProcessor::TFormat format);
    TCslProcessor &Processor() { return FProcessor; }

private:
    TCslProcessor FProcessor;
    QString FName;
    QString FTitle;
    bool FLoaded = false;
};

// A style as the user's settings find it: their own styles in the data folder, the language of [Options] CslLocale
// for a style without one of its own (a locale given wins over both). False with the reason.
bool LoadUserCslStyle(TCslStyle &style, TConfig &config, const QString &nameOrPath, const QString &locale, QString *error);

// The entries as one RTF document (one paragraph each) and as an HTML fragment (one <div> each).
QByteArray CslRtfDocument(const QStringList &rtfEntries);
QString CslHtmlDocument(const QStringList &htmlEntries);

// Copies a .csl file into the own folder under its file name; the name it is found by afterwards. False with the
// reason when the file is no CSL style or cannot be copied. A style of the same name is replaced.
bool AddOwnCslStyle(const QString &file, const QString &ownFolder, QString *name, QString *error);
// Removes one of the user's own styles; false with the reason when there is none of that name.
bool RemoveOwnCslStyle(const QString &name, const QString &ownFolder, QString *error);
