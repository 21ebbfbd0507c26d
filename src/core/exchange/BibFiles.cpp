/*
 * Keeps .bib files bound to the whole library or to groups in step with the library's papers.
 * BibBindings gathers the bindings from the options and from the groups. BoundBibText has the data
 * module prepare the binding's paper list and renders it as BibTeX text. RewriteBoundBibFiles
 * compares that text with each file's current bytes and saves only the files that differ, through
 * SaveBibFile. Group ID 0 stands for the whole library, both when bindings are read and when
 * BindBibFile stores one.
 */
#include "BibFiles.h"

#include "library/DataModule.h"
#include "shell/Options.h"
#include "shell/VarnelError.h"

#include <QFile>
#include <QSaveFile>

TBibOptions BibOptionsOf(const TOtherOptions &options, const QString &libraryFolder)
{
    TBibOptions bib;
    bib.BibLaTeX = options.BibLaTeX();
    bib.WithFile = options.BibFileField();
    bib.LibraryFolder = libraryFolder;
    return bib;
}

// The library's binding, when set, comes first. Groups follow in the order GetGroups returns them,
// and null groups and groups without a file are skipped.
QList<TBibBinding> BibBindings(TdmMain &dm, const TOtherOptions &options)
{
    QList<TBibBinding> bindings;
    if (const QString file = options.LibraryBibFile(); !file.isEmpty())
        bindings << TBibBinding {0, QStringLiteral("Library"), file};
    TGroups groups;
    dm.GetGroups(groups);
    for (const auto &group : groups)
        if (group && !group->BibFile.isEmpty())
            bindings << TBibBinding {group->ID, group->Title, group->BibFile};
    return bindings;
}

void BindBibFile(TdmMain &dm, TOtherOptions &options, int groupId, const QString &file)
{
    if (groupId == 0)
        options.SetLibraryBibFile(file);
    else
        dm.SetGroupBibFile(groupId, file);
}

// The prepare call decides which papers the following GetPapers returns, so the two calls must
// stay in this order on the same data module.
QString BoundBibText(TdmMain &dm, const TBibBinding &binding, const TBibOptions &options)
{
    TPapers papers;
    if (binding.GroupID == 0)
        dm.PrepareAllPaperList();
    else
        dm.PreparePaperByGroup(binding.GroupID);
    dm.GetPapers(papers);
    return BibTeXText(PaperRefs(papers), options);
}

void SaveBibFile(const QString &fileName, const QString &text)
{
    QSaveFile file(fileName);
    if (!file.open(QIODevice::WriteOnly))
        throw EVarnelError(QStringLiteral("Cannot create file \"%1\". %2").arg(fileName, file.errorString()));
    // QSaveFile writes to a temporary file and commit renames it over the target, so a failed
    // write leaves the old file untouched.
    file.write(text.toUtf8());
    if (!file.commit())
        throw EVarnelError(QStringLiteral("Cannot write file \"%1\". %2").arg(fileName, file.errorString()));
}

QStringList RewriteBoundBibFiles(
    TdmMain &dm, const TOtherOptions &options, const QString &libraryFolder, QStringList *failures)
{
    const TBibOptions bib = BibOptionsOf(options, libraryFolder);
    QStringList written;
    for (const TBibBinding &binding : BibBindings(dm, options)) {
        const QString text = BoundBibText(dm, binding, bib);
        QFile current(binding.File);
        // A file that cannot be opened, for example a missing one, counts as different and is
        // written. A file whose bytes already equal the new text is skipped, so its modification
        // time stays as it was.
        if (current.open(QIODevice::ReadOnly) && current.readAll() == text.toUtf8())
            continue;
        current.close();
        try {
            SaveBibFile(binding.File, text);
            written << binding.File;
        } catch (const EVarnelError &error) {
            if (failures)
                *failures << error.Message();
        }
    }
    return written;
}
