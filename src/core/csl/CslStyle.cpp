/*
 * Loads a CSL style by file path or catalog name, exchanging a dependent style for its installed
 * parent, and hands it to a TCslProcessor. It then renders bibliographies and citations of papers,
 * each turned into a CSL-JSON item first. The rendered entries can be framed as one RTF or HTML
 * document. It also copies style files into the user's own style folder and removes them from it.
 * Load sets FLoaded only after the processor has read the style and its locale is set.
 */
#include "CslStyle.h"

#include "CslCatalog.h"
#include "exchange/CslJson.h"
#include "shell/Config.h"
#include "shell/Options.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

// Own styles live in the CSL subfolder of the data folder, which is where LoadUserCslStyle looks
// for them by name.
QString CslOwnFolder(const QString &dataFolder)
{
    return dataFolder + QStringLiteral("/CSL");
}

bool TCslStyle::Load(const QString &nameOrPath, const QString &ownFolder, const QString &locale,
    const QString &fallbackLocale, QString *error)
{
    // Cleared first, so a failed load leaves the style marked unloaded even after an earlier load
    // succeeded.
    FLoaded = false;
    TCslStyleInfo info;
    QString path = nameOrPath;
    // A name ending in ".csl" is read as a file as given; here a dependent style is not exchanged
    // for its parent.
    if (nameOrPath.endsWith(QLatin1String(".csl"))) {
        if (!TCslCatalog::ReadInfo(nameOrPath, info)) {
            if (error)
                *error = QStringLiteral("\"%1\" is no CSL style that can be read").arg(nameOrPath);
            return false;
        }
    } else {
        if (!TCslCatalog::Locate(nameOrPath, ownFolder, info)) {
            if (error)
                *error = QStringLiteral("There is no CSL style \"%1\" (varnel-cli csl-styles lists them)").arg(nameOrPath);
            return false;
        }
        path = info.Path;
        if (info.Dependent()) {
            TCslStyleInfo parent;
            // The parent must be found and must itself be independent, so a dependent of a
            // dependent fails.
            if (!TCslCatalog::Locate(info.Parent, ownFolder, parent) || parent.Dependent()) {
                if (error)
                    *error = QStringLiteral("The style \"%1\" depends on \"%2\", which is not installed").arg(nameOrPath, info.Parent);
                return false;
            }
            path = parent.Path;
        }
    }
    QString reason;
    if (!FProcessor.LoadStyle(path, &reason)) {
        if (error)
            *error = QStringLiteral("The CSL style \"%1\" cannot be read: %2").arg(path, reason);
        return false;
    }
    // A dependent style's own locale wins over its parent's; a style without one takes the user's.
    const QString own = info.DefaultLocale;
    // For example, with no locale given and a style default of "de-DE", de-DE is used; with both
    // empty, the fallback is used.
    FProcessor.SetLocale(!locale.isEmpty() ? locale : !own.isEmpty() ? own : fallbackLocale);
    // The name or path is kept as given, not the parent's path that was loaded.
    FName = nameOrPath;
    FTitle = info.Title;
    FLoaded = true;
    return true;
}

bool LoadUserCslStyle(TCslStyle &style, TConfig &config, const QString &nameOrPath, const QString &locale, QString *error)
{
    return style.Load(nameOrPath, CslOwnFolder(config.DataFolder()), locale, config.GetOptions<TOtherOptions>().CslLocale(), error);
}

namespace {

QList<QJsonObject> Items(const TPaperRefs &papers)
{
    QList<QJsonObject> items;
    items.reserve(qsizetype(papers.size()));
    for (const TPaperRecord *paper : papers)
        items << CslJsonItem(*paper);
    return items;
}

} // namespace

QStringList TCslStyle::Bibliography(const TPaperRefs &papers, TCslProcessor::TFormat format)
{
    return FProcessor.Bibliography(Items(papers), format);
}

QString TCslStyle::Citation(const TPaperRecord &paper, const TPaperRefs &all, TCslProcessor::TFormat format)
{
    // Every paper in all is converted on each call, because citation numbers come from the
    // bibliography of all.
    return FProcessor.Citation({CslJsonItem(paper)}, Items(all), format);
}

QStringList TCslStyle::EachCitation(const TPaperRefs &papers, const TPaperRefs &all, TCslProcessor::TFormat format)
{
    // The papers and all are converted once for the whole list, rather than once per citation.
    return FProcessor.EachCitation(Items(papers), Items(all), format);
}

QByteArray CslRtfDocument(const QStringList &rtfEntries)
{
    // The entries are RTF already (non-ASCII as \uN?), so the document frame adds nothing to escape.
    QByteArray rtf("{\\rtf1\\ansi\\ansicpg1252\\deff0\\uc1\\pard\\fi-426\\li426\\sl360\\slmult1\\f0\\fs24 ");
    // "\par" goes only between entries, so no empty paragraph follows the last one.
    rtf += rtfEntries.join(QStringLiteral("\\par\n")).toLatin1();
    rtf += '}';
    return rtf;
}

QString CslHtmlDocument(const QStringList &htmlEntries)
{
    QString html = QStringLiteral("<div class=\"csl-bib-body\">\n");
    for (const QString &entry : htmlEntries)
        html += QStringLiteral("  <div class=\"csl-entry\">") + entry + QStringLiteral("</div>\n");
    return html + QStringLiteral("</div>\n");
}

bool AddOwnCslStyle(const QString &file, const QString &ownFolder, QString *name, QString *error)
{
    // The helper stores the reason and returns false, so each check can fail in one line.
    const auto fail = [error](const QString &reason) {
        if (error)
            *error = reason;
        return false;
    };
    TCslStyleInfo info;
    if (!TCslCatalog::ReadInfo(file, info))
        return fail(QStringLiteral("\"%1\" is no CSL style").arg(file));
    QFile source(file);
    if (!source.open(QIODevice::ReadOnly))
        return fail(QStringLiteral("\"%1\" cannot be read: %2").arg(file, source.errorString()));
    if (!QDir().mkpath(ownFolder))
        return fail(QStringLiteral("The folder \"%1\" cannot be made").arg(ownFolder));
    // Written under a temporary name and renamed: a style half copied is never listed.
    QSaveFile target(ownFolder + u'/' + info.Name + QStringLiteral(".csl"));
    // A failed open, write or commit ends here; QSaveFile discards its temporary file when it is
    // not committed.
    if (!target.open(QIODevice::WriteOnly) || target.write(source.readAll()) < 0 || !target.commit())
        return fail(QStringLiteral("The style cannot be copied to \"%1\": %2").arg(ownFolder, target.errorString()));
    if (name)
        *name = info.Name;
    return true;
}

bool RemoveOwnCslStyle(const QString &name, const QString &ownFolder, QString *error)
{
    const QString path = ownFolder + u'/' + name + QStringLiteral(".csl");
    // A name containing '/' is refused as if no such style existed.
    if (name.contains(u'/') || !QFileInfo(path).isFile()) {
        if (error)
            *error = QStringLiteral("There is no own CSL style \"%1\"").arg(name);
        return false;
    }
    if (!QFile::remove(path)) {
        if (error)
            *error = QStringLiteral("\"%1\" cannot be removed").arg(path);
        return false;
    }
    return true;
}
