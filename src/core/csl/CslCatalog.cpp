/*
 * Builds and searches a list of the CSL citation styles installed as .csl files in folders,
 * reading only each file's root element and its info block. Scan walks the folders and their
 * dependent subfolders in order and has ReadInfo fill one TCslStyleInfo per file. A later file of
 * the same name replaces the earlier entry, and the result is sorted by title into FStyles, which
 * Find, Renderer and Search read. Locate finds one style by name without a scan, trying the user's
 * folder before the system one.
 */
#include "CslCatalog.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QXmlStreamReader>

#include <algorithm>

namespace {

// The name a style link gives ("http://www.zotero.org/styles/nature" → "nature").
QString NameOfLink(const QString &href)
{
    // Keeps what follows the last slash, then drops a ".csl" ending: "a/b/apa.csl" gives "apa". An
    // href with no slash is kept whole, and an empty one gives an empty name.
    QString name = href.section(u'/', -1);
    if (name.endsWith(QStringLiteral(".csl")))
        name.chop(4);
    return name;
}

} // namespace

// info is reset at the start, so after a false return it may still hold the fields read so far.
// Name is the complete base name: "apa.csl" gives "apa", and "x.y.csl" gives "x.y".
bool TCslCatalog::ReadInfo(const QString &path, TCslStyleInfo &info)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    QXmlStreamReader xml(&file);
    info = {};
    info.Name = QFileInfo(path).completeBaseName();
    info.Path = QFileInfo(path).absoluteFilePath();
    bool style = false;
    while (!xml.atEnd()) {
        const QXmlStreamReader::TokenType token = xml.readNext();
        if (token == QXmlStreamReader::EndElement && xml.name() == u"info")
            break; // the rest of the style is not needed to list it
        if (token != QXmlStreamReader::StartElement)
            continue;
        const QStringView element = xml.name();
        if (element == u"style") {
            style = true;
            info.DefaultLocale = xml.attributes().value(QStringLiteral("default-locale")).toString();
        } else if (!style) {
            return false;
        } else if (element == u"title") {
            // readElementText moves past the closing tag, and simplified() folds runs of
            // whitespace into single spaces.
            info.Title = xml.readElementText().simplified();
        } else if (element == u"title-short") {
            info.TitleShort = xml.readElementText().simplified();
        } else if (element == u"link" && xml.attributes().value(QStringLiteral("rel")) == u"independent-parent") {
            info.Parent = NameOfLink(xml.attributes().value(QStringLiteral("href")).toString());
        } else if (element == u"category") {
            const QXmlStreamAttributes attributes = xml.attributes();
            if (attributes.hasAttribute(QStringLiteral("citation-format")))
                info.Format = attributes.value(QStringLiteral("citation-format")).toString();
            if (attributes.hasAttribute(QStringLiteral("field")))
                info.Fields << attributes.value(QStringLiteral("field")).toString();
        }
    }
    if (!style || xml.hasError()) // a file cut short lists nothing it could not render
        return false;
    // A style without a title is listed under its file name.
    if (info.Title.isEmpty())
        info.Title = info.Name;
    return true;
}

void TCslCatalog::Scan(const QStringList &folders)
{
    // Maps a style's Name to its index in styles, so that a file of a name already seen replaces
    // that entry.
    QHash<QString, qsizetype> byName;
    QList<TCslStyleInfo> styles;
    const auto add = [&](const QString &path, bool own) {
        TCslStyleInfo info;
        if (!ReadInfo(path, info))
            return;
        info.Own = own;
        // The later file replaces the whole entry, Own flag included, but keeps the first file's
        // slot; the final sort reorders everything anyway.
        if (const auto found = byName.constFind(info.Name); found != byName.constEnd()) {
            styles[*found] = info;
            return;
        }
        byName.insert(info.Name, styles.size());
        styles << info;
    };
    for (qsizetype i = 0; i < folders.size(); ++i) {
        // The first folder is never counted as own; a later one is, unless it is the system
        // folder. ScanInstalled passes {system, own}, giving false, then true.
        const bool own = i > 0 && folders[i] != QLatin1String(SystemFolder);
        // Each folder's dependent subfolder is read after it, so a dependent file replaces an
        // independent one of the same name. A missing folder just lists no files.
        for (const QString &folder : QStringList {folders[i], folders[i] + QStringLiteral("/dependent")}) {
            const QDir dir(folder);
            for (const QString &file : dir.entryList({QStringLiteral("*.csl")}, QDir::Files, QDir::Name))
                add(dir.filePath(file), own);
        }
    }
    std::sort(styles.begin(), styles.end(), [](const TCslStyleInfo &a, const TCslStyleInfo &b) {
        // Titles that differ only in letter case are ordered by Name, compared case-sensitively.
        const int order = a.Title.compare(b.Title, Qt::CaseInsensitive);
        return order != 0 ? order < 0 : a.Name < b.Name;
    });
    FStyles = std::move(styles);
}

void TCslCatalog::ScanInstalled(const QString &ownFolder)
{
    Scan({QString::fromLatin1(SystemFolder), ownFolder});
}

bool TCslCatalog::Locate(const QString &name, const QString &ownFolder, TCslStyleInfo &info)
{
    // A name holding '/' could point outside the searched folders, so it is refused, as is an
    // empty name.
    if (name.isEmpty() || name.contains(u'/'))
        return false;
    const QString system = QString::fromLatin1(SystemFolder);
    for (const QString &folder :
        QStringList {ownFolder, ownFolder + QStringLiteral("/dependent"), system, system + QStringLiteral("/dependent")}) {
        const QString path = folder + u'/' + name + QStringLiteral(".csl");
        // A file that exists but fails ReadInfo does not end the search; the next folder is tried.
        if (QFileInfo::exists(path) && ReadInfo(path, info)) {
            // Own is decided by path prefix: any folder whose path starts with the system folder's
            // path counts as not own.
            info.Own = !folder.startsWith(system);
            return true;
        }
    }
    return false;
}

const TCslStyleInfo *TCslCatalog::Find(const QString &name) const
{
    // A linear search: FStyles is ordered by title, not by name. The pointer stays valid only
    // until the next Scan replaces FStyles.
    const auto found = std::find_if(
        FStyles.begin(), FStyles.end(), [&name](const TCslStyleInfo &style) { return style.Name == name; });
    return found == FStyles.end() ? nullptr : &*found;
}

const TCslStyleInfo *TCslCatalog::Renderer(const TCslStyleInfo &style) const
{
    // Only one level is followed. A parent that is itself dependent, or one missing from the last
    // Scan, gives nullptr.
    if (!style.Dependent())
        return &style;
    const TCslStyleInfo *parent = Find(style.Parent);
    return parent && !parent->Dependent() ? parent : nullptr;
}

QList<const TCslStyleInfo *> TCslCatalog::Search(const QString &words) const
{
    // Words are split on spaces and case-folded. With no words at all, all_of is true, so every
    // style is returned.
    const QStringList wanted = words.toCaseFolded().split(u' ', Qt::SkipEmptyParts);
    QList<const TCslStyleInfo *> found;
    for (const TCslStyleInfo &style : FStyles) {
        // Each word only has to appear somewhere in the joined text, so "phys" matches the field
        // "physics". The format is matched the same way, and the result keeps FStyles' title
        // order.
        const QString text = QString(style.Title + u' ' + style.TitleShort + u' ' + style.Name + u' '
            + style.Fields.join(u' ') + u' ' + style.Format)
                                 .toCaseFolded();
        if (std::all_of(wanted.begin(), wanted.end(), [&text](const QString &word) { return text.contains(word); }))
            found << &style;
    }
    return found;
}
