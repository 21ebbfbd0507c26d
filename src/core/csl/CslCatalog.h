#pragma once

#include <QList>
#include <QString>
#include <QStringList>

// The installed CSL styles: Debian's (independent ones in the styles folder, dependent ones in its "dependent"
// folder) and the user's own, told apart by what each file's <info> says. Only the <info> of a file is read.
struct TCslStyleInfo
{
    QString Name; // the file name without ".csl": "apa", "nature-physics"
    QString Path;
    QString Title;
    QString TitleShort;
    QString Format; // "author-date", "numeric", "note", "label", "author"
    QStringList Fields; // "psychology", "physics"...
    QString Parent; // a dependent style's independent parent, by name; empty for an independent one
    QString DefaultLocale; // the style's own locale ("en-GB"), empty when it has none
    bool Own = false; // added by the user

    bool Dependent() const { return !Parent.isEmpty(); }
};

class TCslCatalog
{
public:
    // Debian's folder of styles.
    static constexpr const char *SystemFolder = "/usr/share/citation-style-language/styles";
    // What the user is told when no style is installed.
    static constexpr const char *NoneInstalledMessage
        = "No CSL styles are installed: install the Debian packages citation-style-language-styles and "
          "citation-style-language-locales (sudo apt install citation-style-language-styles "
          "citation-style-language-locales)";

    // Reads the styles of the folders (their "dependent" subfolders too); a later folder's style of the same
    // name stands in for an earlier one. A file that is no CSL style is left out.
    void Scan(const QStringList &folders);
    // The user's own styles are read from ownFolder after the system's.
    void ScanInstalled(const QString &ownFolder);

    const QList<TCslStyleInfo> &Styles() const { return FStyles; }
    // The style of that name, nullptr when there is none.
    const TCslStyleInfo *Find(const QString &name) const;
    // The independent style that renders a style: itself, or its parent (nullptr when the parent is missing).
    const TCslStyleInfo *Renderer(const TCslStyleInfo &style) const;
    // The styles whose title, short title, name or fields hold every word (without letter case), or whose
    // format is one of the words; by title.
    QList<const TCslStyleInfo *> Search(const QString &words) const;

    // One installed style by name without scanning the folders: the user's own first, then Debian's (independent,
    // then dependent); false when there is none that can be read.
    static bool Locate(const QString &name, const QString &ownFolder, TCslStyleInfo &info);

    // One style file's <info>; false when the file is no CSL style.
    static bool ReadInfo(const QString &path, TCslStyleInfo &info);

private:
    QList<TCslStyleInfo> FStyles; // by title
};
