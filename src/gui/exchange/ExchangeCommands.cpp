// The main window's exports, archives and list files, and the two commands that work on the whole library:
// emptying it and syncing the local-file flags.

#include "exchange/Backup.h"
#include "exchange/ListFiles.h"
#include "exchange/TextFiles.h"
#include "library/DataModule.h"
#include "mainwindow/InfoPopup.h"
#include "mainwindow/MainWindow.h"
#include "mainwindow/Ribbon.h"
#include "shell/Config.h"
#include "shell/UserPrompts.h"

#include <QComboBox>
#include <QFileInfo>
#include <QLabel>
#include <QProgressBar>
#include <QScopeGuard>

#include <cmath>

namespace {

// The dialog shows this text as the file type of backup archives.
const QString BackupFilter = QStringLiteral("Database backup file (*.vbk)");

// A saved file takes the default extension when its name has none.
QString WithExtension(const QString &fileName, const QString &extension)
{
    return QFileInfo(fileName).suffix().isEmpty() ? fileName + extension : fileName;
}

// The folder is absolute and ends in a slash, the form in which the remembered folders are stored.
QString FolderOf(const QString &fileName)
{
    return QFileInfo(fileName).absolutePath() + u'/';
}

// A list file exchanged on its own: what it is called in the dialogs, its file type, how the library writes it
// and how it takes one in.
struct TListFileKind
{
    const char *What;
    const char *DefaultName;
    const char *Filter;
    // Text builds the whole file from the library. Import receives the file's lines in order.
    QString (*Text)(TdmMain &);
    void (*Import)(TdmMain &, const QStringList &);
};

const TListFileKind StyleList {"templates", "templates.tlst", "Template list (*.tlst)", StyleListText, ImportStyleList};
const TListFileKind GroupList {
    "groups", "groups.glst", "Group list (*.glst)", GroupMemberListText, ImportGroupMemberList};

void ExportListFile(TdmMain &dm, TUserPrompts &prompts, const QString &folder, const TListFileKind &kind)
{
    const QString file = prompts.SaveFileName(QStringLiteral("Export ") + QLatin1String(kind.What), folder,
        QString::fromLatin1(kind.DefaultName), QString::fromLatin1(kind.Filter));
    if (file.isEmpty())
        return;
    const TCursorSaver busy;
    // The extension comes from the default name, so "templates.tlst" gives ".tlst". The busy
    // cursor stays while the text is built and saved.
    SaveTextFile(WithExtension(file, u'.' + QFileInfo(QString::fromLatin1(kind.DefaultName)).suffix()), kind.Text(dm));
}

// True when a file was taken in. The file is read whole before the library changes.
bool ImportListFile(TdmMain &dm, TUserPrompts &prompts, const QString &folder, const TListFileKind &kind)
{
    // A cancelled dialog returns false, so the caller does no refresh.
    const QString file = prompts.OpenFileName(
        QStringLiteral("Import ") + QLatin1String(kind.What), folder, QString::fromLatin1(kind.Filter));
    if (file.isEmpty())
        return false;
    const TCursorSaver busy;
    kind.Import(dm, ReadTextLines(file));
    return true;
}

} // namespace

// For example, 1 of 3 done shows 33 and 3 of 3 shows 100 and hides the bar. A total of 0 shows 0,
// with the bar hidden.
TProgress TfrmMain::StatusProgress()
{
    // Shown while the work runs; its end leaves 100 % behind, out of sight.
    return [this](int done, int total) {
        FProgress->setValue(total > 0 ? int(std::lround(100.0 * done / total)) : 0);
        FProgress->setVisible(total > 0 && done < total);
    };
}

// The folder is remembered only from inside the progress callback. A cancelled folder choice
// returns before the busy cursor or popup appears.
void TfrmMain::ExportRIS()
{
    TPathOptions &paths = FConfig.GetOptions<TPathOptions>();
    const QString caption = QStringLiteral("Exporting RIS to folder ...");
    const QString folder = FPrompts.SelectFolder(caption, paths.LastSaveRISFolder());
    if (folder.isEmpty())
        return;
    const TCursorSaver busy;
    const TInfoPopupScope popup(caption);
    ExportRISFiles(CheckedPapers(), folder, [&](int done, int total) {
        paths.SetLastSaveRISFolder(folder);
        SetInfoPopupText(QStringLiteral("RIS exporting: %1 of %2 is done ...").arg(done).arg(total));
    });
}

void TfrmMain::ExportFullTexts(bool withRIS)
{
    TPathOptions &paths = FConfig.GetOptions<TPathOptions>();
    const QString caption = QStringLiteral("Exporting PDF to folder ...");
    const QString folder = FPrompts.SelectFolder(caption, paths.LastSavePDFFolder());
    if (folder.isEmpty())
        return;
    const TCursorSaver busy;
    const TInfoPopupScope popup(caption);
    // Whenever the method leaves after a folder was chosen, an exception included, the active
    // list's papers are unchecked.
    const auto finish = qScopeGuard([this] {
        if (TPaperListModel *model = ActivePaperModel())
            model->UncheckAll();
    });
    const QString step = withRIS ? QStringLiteral("Exporting PDF&RIS: %1 of %2 is done ...")
                                 : QStringLiteral("PDF export: %1 of %2 is done ...");
    ExportPaperFiles(CheckedPapers(), FConfig.LibraryFolder(), folder, withRIS, FPrompts,
        [&](int done, int total) { SetInfoPopupText(step.arg(done).arg(total)); });
    // The folder is stored only when ExportPaperFiles returns normally.
    paths.SetLastSavePDFFolder(folder);
}

void TfrmMain::ExportAll()
{
    TPathOptions &paths = FConfig.GetOptions<TPathOptions>();
    const QString folder
        = FPrompts.SelectFolder(QStringLiteral("Exporting All to folder ..."), paths.LastSaveAllFolder());
    if (folder.isEmpty())
        return;
    const TCursorSaver busy;
    // Progress is shown on the status bar's progress bar. The count that is returned is what the
    // status line reports.
    const int written = ExportAllRIS(FDm, folder, StatusProgress());
    paths.SetLastSaveAllFolder(folder);
    FStatus->setText(QStringLiteral("%1 papers were exported").arg(written));
}

void TfrmMain::BackupDatabase()
{
    TPathOptions &paths = FConfig.GetOptions<TPathOptions>();
    QString file = FPrompts.SaveFileName(
        QStringLiteral("Backup database"), paths.LastBackupFolder(), QStringLiteral("varnel.vbk"), BackupFilter);
    if (file.isEmpty())
        return;
    // The extension is added before the question, so the remembered folder and the status text use
    // the final name.
    file = WithExtension(file, QStringLiteral(".vbk"));
    const bool withFiles = FPrompts.Ask(QStringLiteral("Include the papers' PDF files in the backup?\n\nWithout them the "
                                                       "archive is small, and a restore finds the files only where "
                                                       "they are now."),
        QStringLiteral("Backup database"));
    {
        const TCursorSaver busy;
        const TInfoPopupScope popup(QStringLiteral("Backuping entire database ..."));
        BackupLibrary(FDm, file, StatusProgress(), withFiles, FConfig.LibraryFolder());
    }
    paths.SetLastBackupFolder(FolderOf(file));
    FStatus->setText(QStringLiteral("The library was saved to %1").arg(file));
}

void TfrmMain::RestoreDatabase()
{
    TPathOptions &paths = FConfig.GetOptions<TPathOptions>();
    const QString file
        = FPrompts.OpenFileName(QStringLiteral("Restore database"), paths.LastBackupFolder(), BackupFilter);
    if (file.isEmpty())
        return;
    // The folder is remembered before the restore runs, so it is kept even when the restore fails.
    paths.SetLastBackupFolder(FolderOf(file));
    // This guard is declared before the cursor and the popup, so it runs after both are gone.
    const auto refresh = qScopeGuard([this] { RefreshWholeLibrary(); }); // also after a restore that failed half-way
    const TCursorSaver busy;
    const TInfoPopupScope popup(QStringLiteral("Restoring database ..."));
    // The viewers are released and the index keeper is stopped before the library is replaced.
    // RefreshWholeLibrary starts the keeper again.
    ReleaseViewers();
    StopIndexKeeper(); // its connection would keep the library from being replaced
    RestoreLibrary(FDm, FPrompts, file, FConfig.LibraryFolder(), StatusProgress());
}

void TfrmMain::RecreateDatabase()
{
    if (!FPrompts.Ask(QStringLiteral("Do you really want to empty the database? All data will be lost!"),
            QStringLiteral("Varnel: Empty database"), TMessageKind::mkWarning))
        return;
    const auto refresh = qScopeGuard([this] { RefreshWholeLibrary(); });
    const TCursorSaver busy;
    ReleaseViewers();
    StopIndexKeeper(); // its connection would keep the library from being replaced
    EmptyDatabase(FDm);
}

void TfrmMain::SyncLibraryFiles()
{
    const TCursorSaver busy;
    SyncLocalFiles(FDm, FConfig.LibraryFolder());
    ReloadLibraryViews();
}

// LastPaper is cleared before the views reload, so it points at nothing from the lists being
// replaced.
void TfrmMain::RefreshWholeLibrary()
{
    LastPaper = nullptr;
    ReloadLibraryViews();
    BuildGroupTree();
    RefreshStyles();
    StartIndexKeeper(); // on the library as it is now
}

void TfrmMain::RefreshStyles()
{
    const QString current = FTemplate.Title;
    TTemplates styles;
    FDm.GetTemplates(styles);
    // The current template stays current if a template with its title still exists. Otherwise the
    // first template is taken, or an empty title when there are none.
    const bool kept = std::any_of(styles.begin(), styles.end(), [&current](const auto &style) { return style->Title == current; });
    const QString title = kept ? current : styles.empty() ? QString() : styles.front()->Title;
    // A current CSL style stays current; the template style behind it follows the templates.
    FDm.GetTemplateByTitle(title, FTemplate);
    FTemplater.SetTemplate(&FTemplate);
    FConfig.GetOptions<TLastOptions>().SetLastTemplateTitle(title);
    FillStyleList();
}

// Both list kinds, in both directions, start in the backup folder, and none of them stores the
// folder it used.
void TfrmMain::ExportTemplates()
{
    ExportListFile(FDm, FPrompts, FConfig.GetOptions<TPathOptions>().LastBackupFolder(), StyleList);
}

void TfrmMain::ImportTemplates()
{
    // Only a file that was actually imported leads to the style refresh.
    if (ImportListFile(FDm, FPrompts, FConfig.GetOptions<TPathOptions>().LastBackupFolder(), StyleList))
        RefreshStyles();
}

void TfrmMain::ExportGroups()
{
    ExportListFile(FDm, FPrompts, FConfig.GetOptions<TPathOptions>().LastBackupFolder(), GroupList);
}

void TfrmMain::ImportGroups()
{
    if (ImportListFile(FDm, FPrompts, FConfig.GetOptions<TPathOptions>().LastBackupFolder(), GroupList))
        BuildGroupTree();
}
