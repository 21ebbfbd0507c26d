/*
 * Builds the settings dialog: a section list on the left switches a stack of three pages (paths
 * and files, connection, behaviour). Their fields are filled from the TConfig option groups each
 * time the dialog is shown, and are written back only when Save is pressed. Folder and file fields
 * are selector panels whose browse button asks TUserPrompts for a path. Number fields carry their
 * inclusive range as "min" and "max" properties, and the dialog, as their event filter, clamps
 * each one when it loses focus and again before saving. Help goes through the ShowHelp callback,
 * from the Help button or F1, with a topic chosen by the page shown.
 */
#include "settings/SettingsDialog.h"

#include "shell/Config.h"
#include "shell/Options.h"
#include "shell/UserPrompts.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFileInfo>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QIntValidator>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

// Lays out the caption above a row holding the stretching edit field and a "..." button; the
// button calls the virtual Browse, so each subclass decides which prompt opens.
TVarnelSelectorPanel::TVarnelSelectorPanel(const QString &caption, TUserPrompts &prompts, QWidget *parent)
    : QWidget(parent)
    , FPrompts(prompts)
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(new QLabel(caption));
    auto *row = new QHBoxLayout;
    FEdit = new QLineEdit;
    row->addWidget(FEdit, 1);
    auto *browse = new QToolButton;
    browse->setText(QStringLiteral("..."));
    connect(browse, &QToolButton::clicked, this, [this] { Browse(); });
    row->addWidget(browse);
    layout->addLayout(row);
}

QString TVarnelFolderSelector::Path() const
{
    return Edit()->text();
}

void TVarnelFolderSelector::SetPath(const QString &path)
{
    Edit()->setText(path);
}

void TVarnelFolderSelector::Browse()
{
    const QString folder = FPrompts.SelectFolder(QStringLiteral("Select Folder"), Path());
    // An empty answer leaves the field as it was, so the shown path is replaced only by a
    // non-empty choice.
    if (!folder.isEmpty())
        SetPath(folder);
}

QString TVarnelFileOpen::FileName() const
{
    return Edit()->text();
}

void TVarnelFileOpen::SetFileName(const QString &fileName)
{
    Edit()->setText(fileName);
}

void TVarnelFileOpen::Browse()
{
    // Mask is passed as the filter, for example "Programs (*)" for the viewer; as with folders, an
    // empty answer keeps the current name.
    const QString file = FPrompts.OpenFileName(QStringLiteral("Open"), FileName(), Mask);
    if (!file.isEmpty())
        SetFileName(file);
}

namespace {

// Inclusive bounds of a number field, for example {0, 65535} for the proxy port.
struct TRange
{
    int Min, Max;
};

// Makes a right-aligned edit whose range travels as the "min" and "max" properties that
// CheckNumValue reads back. The filter object (the dialog) sees its focus-out events, so the value
// is clamped when the user leaves the field. The object name lets Field find it.
QLineEdit *NumberField(const char *name, TRange range, QObject *filter)
{
    auto *field = new QLineEdit;
    field->setObjectName(QString::fromLatin1(name));
    field->setAlignment(Qt::AlignRight);
    field->setProperty("min", range.Min);
    field->setProperty("max", range.Max);
    field->installEventFilter(filter);
    return field;
}

} // namespace

TfrmSettings::TfrmSettings(TConfig &config, TUserPrompts &prompts, QWidget *parent)
    : QDialog(parent)
    , FConfig(config)
    , FPrompts(prompts)
{
    setObjectName(QStringLiteral("TfrmSettings"));
    setWindowTitle(QStringLiteral("Settings"));
    auto *layout = new QVBoxLayout(this);
    auto *body = new QHBoxLayout;
    FSections = new QListWidget;
    // The rows must stay in the order the pages are added to FPages below, since currentRowChanged
    // switches the stack by the same index.
    FSections->addItems({QStringLiteral("Paths and Files"), QStringLiteral("Connection"), QStringLiteral("Behavior")});
    FSections->setMaximumWidth(150);
    body->addWidget(FSections);
    FPages = new QStackedWidget;
    body->addWidget(FPages, 1);
    layout->addLayout(body, 1);
    connect(FSections, &QListWidget::currentRowChanged, FPages, &QStackedWidget::setCurrentIndex);

    // Paths and Files
    auto *paths = new QWidget;
    auto *pathsLayout = new QVBoxLayout(paths);
    FCollectionRoot = new TVarnelFolderSelector(QStringLiteral("Collection Root Folder"), prompts);
    FViewerPath = new TVarnelFileOpen(QStringLiteral("Embedded PDF Viewer"), prompts);
    FViewerPath->Mask = QStringLiteral("Programs (*)");
    FDBFile = new TVarnelFileOpen(QStringLiteral("Database File (empty by default)"), prompts);
    FDBFile->Mask = QStringLiteral("Varnel Database file (*.gdb)");
    auto *params = new QGroupBox(QStringLiteral("Embedded Viewer Params"));
    auto *paramsLayout = new QFormLayout(params);
    FPreParams = new QLineEdit;
    FPreParams->setObjectName(QStringLiteral("PreParams"));
    paramsLayout->addRow(QStringLiteral("Pre-params"), FPreParams);
    pathsLayout->addWidget(FCollectionRoot);
    pathsLayout->addWidget(FViewerPath);
    pathsLayout->addWidget(params);
    pathsLayout->addWidget(FDBFile);
    pathsLayout->addStretch(1);
    FPages->addWidget(paths);

    // Connection
    auto *connection = new QWidget;
    auto *connectionLayout = new QFormLayout(connection);
    connectionLayout->addRow(new QLabel(QStringLiteral("<b>Proxy settings</b>")));
    FUseIE = new QCheckBox(QStringLiteral("use the system's proxy settings"));
    connectionLayout->addRow(FUseIE);
    FProxyServer = new QLineEdit;
    FProxyServer->setObjectName(QStringLiteral("edProxyServer"));
    // Port range 0 to 65535; five characters are enough for the largest port.
    FProxyPort = NumberField("edProxyPort", {0, 65535}, this);
    FProxyPort->setMaxLength(5);
    FProxyUser = new QLineEdit;
    FProxyUser->setObjectName(QStringLiteral("edProxyUsername"));
    FProxyPassword = new QLineEdit;
    FProxyPassword->setObjectName(QStringLiteral("edProxyPassword"));
    FProxyPassword->setEchoMode(QLineEdit::Password);
    connectionLayout->addRow(QStringLiteral("Server:"), FProxyServer);
    connectionLayout->addRow(QStringLiteral("Port:"), FProxyPort);
    connectionLayout->addRow(QStringLiteral("User:"), FProxyUser);
    connectionLayout->addRow(QStringLiteral("Password:"), FProxyPassword);
    // Checking the system proxy box disables the four manual proxy fields, and unchecking it
    // enables them again.
    connect(FUseIE, &QCheckBox::toggled, this, [this](bool checked) {
        for (QLineEdit *field : {FProxyServer, FProxyPort, FProxyUser, FProxyPassword})
            field->setEnabled(!checked);
    });
    connectionLayout->addRow(new QLabel(QStringLiteral("<b>Connection settings</b>")));
    // Both time-outs accept 1000 to 100000 ms (1 to 100 seconds); the whole-request limit below
    // goes up to 3600000 ms, one hour.
    FTimeOut = NumberField("edTimeOut", {1000, 100000}, this);
    FReadTimeOut = NumberField("edReadTimeOut", {1000, 100000}, this);
    connectionLayout->addRow(QStringLiteral("Connection time-out (ms):"), FTimeOut);
    connectionLayout->addRow(QStringLiteral("Read time-out (ms):"), FReadTimeOut);
    FTotalTimeOut = NumberField("edTotalTimeOut", {1000, 3600000}, this);
    connectionLayout->addRow(QStringLiteral("Whole request limit (ms):"), FTotalTimeOut);
    FPages->addWidget(connection);

    // Behavior
    auto *behavior = new QWidget;
    auto *behaviorLayout = new QVBoxLayout(behavior);
    behaviorLayout->addWidget(new QLabel(QStringLiteral("<b>Behavior</b>")));
    FCheckForUpdates = new QCheckBox(QStringLiteral("Automatically check for updates"));
    behaviorLayout->addWidget(FCheckForUpdates);
    behaviorLayout->addWidget(new QLabel(QStringLiteral("LibreOffice Writer connection (soffice --accept):")));
    FWriterConnection = new QLineEdit;
    FWriterConnection->setObjectName(QStringLiteral("edWriterConnection"));
    behaviorLayout->addWidget(FWriterConnection);
    auto *files = new QFormLayout;
    FDownloadAttempts = NumberField("edDownloadAttempts", {1, 20}, this);
    files->addRow(QStringLiteral("Download attempts per paper:"), FDownloadAttempts);
    FAttachFileAction = new QComboBox;
    FAttachFileAction->setObjectName(QStringLiteral("cbAttachFileAction"));
    // The item order is read as the TAttachFileAction value: LoadSetting sets the index from it
    // and SaveSettings casts the index back.
    FAttachFileAction->addItems({QStringLiteral("Ask each time until chosen"),
        QStringLiteral("Copy it into the library (keep the original)"), QStringLiteral("Move it into the library")});
    files->addRow(QStringLiteral("An attached file:"), FAttachFileAction);
    behaviorLayout->addLayout(files);
    behaviorLayout->addWidget(new QLabel(QStringLiteral("<b>BibTeX</b>")));
    auto *bibtex = new QFormLayout;
    FCiteKeyPattern = new QLineEdit;
    FCiteKeyPattern->setObjectName(QStringLiteral("edCiteKeyPattern"));
    FCiteKeyPattern->setToolTip(QStringLiteral("[auth] [auth2] [year] [yy] [title] [shorttitle] and any text"));
    bibtex->addRow(QStringLiteral("Citation key pattern:"), FCiteKeyPattern);
    behaviorLayout->addLayout(bibtex);
    FBibLaTeX = new QCheckBox(QStringLiteral("Write BibLaTeX field names (journaltitle, location, date)"));
    FBibLaTeX->setObjectName(QStringLiteral("cbBibLaTeX"));
    behaviorLayout->addWidget(FBibLaTeX);
    FBibFileField = new QCheckBox(QStringLiteral("Name each paper's PDF in a \"file\" field"));
    FBibFileField->setObjectName(QStringLiteral("cbBibFileField"));
    behaviorLayout->addWidget(FBibFileField);
    FCopyKeyAsCite = new QCheckBox(QStringLiteral("Copy citation keys as \\cite{...}"));
    FCopyKeyAsCite->setObjectName(QStringLiteral("cbCopyKeyAsCite"));
    behaviorLayout->addWidget(FCopyKeyAsCite);
    behaviorLayout->addStretch(1);
    FPages->addWidget(behavior);

    auto *buttons = new QDialogButtonBox;
    // Save writes the settings before accepting; Cancel rejects without writing.
    QPushButton *save = buttons->addButton(QStringLiteral("&Save"), QDialogButtonBox::AcceptRole);
    save->setDefault(true);
    buttons->addButton(QStringLiteral("&Cancel"), QDialogButtonBox::RejectRole);
    QPushButton *help = buttons->addButton(QStringLiteral("Help"), QDialogButtonBox::HelpRole);
    connect(save, &QPushButton::clicked, this, [this] {
        SaveSettings();
        accept();
    });
    disconnect(buttons, &QDialogButtonBox::accepted, nullptr, nullptr);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    // Help does nothing while ShowHelp is unset.
    connect(help, &QPushButton::clicked, this, [this] {
        if (ShowHelp)
            ShowHelp(HelpContext());
    });
    layout->addWidget(buttons);
    // Selecting the first row emits currentRowChanged, so the stack shows the paths page from the
    // start.
    FSections->setCurrentRow(0);
    resize(620, 420);
}

QLineEdit *TfrmSettings::Field(const QString &name) const
{
    // Searches the dialog's children recursively for a line edit with that object name, such as
    // "edProxyPort"; it gives null when none matches.
    return findChild<QLineEdit *>(name);
}

void TfrmSettings::showEvent(QShowEvent *event)
{
    // Reloads on every show, so edits left from an earlier, cancelled showing are discarded before
    // the dialog appears.
    LoadSetting();
    QDialog::showEvent(event);
}

void TfrmSettings::LoadSetting()
{
    const TPathOptions &paths = FConfig.GetOptions<TPathOptions>();
    const TProxyOptions &proxy = FConfig.GetOptions<TProxyOptions>();
    const TViewerOptions &viewer = FConfig.GetOptions<TViewerOptions>();
    FCollectionRoot->SetPath(paths.LibraryPath());
    FDBFile->SetFileName(paths.DBFilePath());
    FProxyServer->setText(proxy.Proxy());
    FProxyPort->setText(QString::number(proxy.Port()));
    FProxyUser->setText(proxy.User());
    FProxyPassword->setText(proxy.Pass());
    FUseIE->setChecked(proxy.UseIESettings());
    // setChecked emits toggled only on a change, so the signal is sent again here to set the proxy
    // fields' enabled state even when the box kept its state.
    Q_EMIT FUseIE->toggled(FUseIE->isChecked());
    FTimeOut->setText(QString::number(proxy.TimeOut()));
    FReadTimeOut->setText(QString::number(proxy.ReadTimeOut()));
    FTotalTimeOut->setText(QString::number(proxy.TotalTimeOut()));
    // The viewer is stored as a folder and a program name; they are joined here and split again in
    // SaveSettings.
    FViewerPath->SetFileName(viewer.Path() + viewer.ExeName());
    FPreParams->setText(viewer.Params());
    FCheckForUpdates->setChecked(FConfig.GetOptions<TOtherOptions>().CheckForUpdates());
    FWriterConnection->setText(FConfig.GetOptions<TOtherOptions>().WriterConnection());
    FDownloadAttempts->setText(QString::number(FConfig.GetOptions<TOtherOptions>().DownloadAttempts()));
    FAttachFileAction->setCurrentIndex(FConfig.GetOptions<TOtherOptions>().AttachFileAction());
    FCiteKeyPattern->setText(FConfig.GetOptions<TOtherOptions>().CiteKeyPattern());
    FBibLaTeX->setChecked(FConfig.GetOptions<TOtherOptions>().BibLaTeX());
    FBibFileField->setChecked(FConfig.GetOptions<TOtherOptions>().BibFileField());
    FCopyKeyAsCite->setChecked(FConfig.GetOptions<TOtherOptions>().CopyKeyAsCite());
}

void TfrmSettings::SaveSettings()
{
    TPathOptions &paths = FConfig.GetOptions<TPathOptions>();
    TProxyOptions &proxy = FConfig.GetOptions<TProxyOptions>();
    TViewerOptions &viewer = FConfig.GetOptions<TViewerOptions>();
    paths.SetLibraryPath(FCollectionRoot->Path());
    // The database path is compared with the stored one, so the restart notice appears only when
    // it really changed.
    if (FDBFile->FileName() != paths.DBFilePath()) {
        paths.SetDBFilePath(FDBFile->FileName());
        FPrompts.ShowMessage(
            QStringLiteral("You changed path to DB File. Please, restart the progtam to changes take effect"));
    }
    // The number fields are clamped before they are read, so an emptied one is stored as its range's minimum
    // rather than failing half-way through the save.
    for (QLineEdit *field : {FProxyPort, FTimeOut, FReadTimeOut, FTotalTimeOut, FDownloadAttempts})
        CheckNumValue(field);
    proxy.SetProxy(FProxyServer->text());
    proxy.SetPort(FProxyPort->text().toInt());
    proxy.SetUser(FProxyUser->text());
    proxy.SetPass(FProxyPassword->text());
    proxy.SetUseIESettings(FUseIE->isChecked());
    proxy.SetTimeOut(FTimeOut->text().toInt());
    proxy.SetReadTimeOut(FReadTimeOut->text().toInt());
    proxy.SetTotalTimeOut(FTotalTimeOut->text().toInt());
    // For example, "/opt/view/viewer" stores the name "viewer" and the folder "/opt/view/" with
    // its trailing slash, so the join in LoadSetting gives back the same text. An emptied field
    // stores an empty folder.
    const QFileInfo program(FViewerPath->FileName());
    viewer.SetExeName(program.fileName());
    viewer.SetPath(FViewerPath->FileName().isEmpty() ? QString() : program.path() + u'/');
    viewer.SetParams(FPreParams->text());
    FConfig.GetOptions<TOtherOptions>().SetCheckForUpdates(FCheckForUpdates->isChecked());
    // Surrounding spaces are dropped from the connection string, and below from the key pattern,
    // before they are stored.
    FConfig.GetOptions<TOtherOptions>().SetWriterConnection(FWriterConnection->text().trimmed());
    FConfig.GetOptions<TOtherOptions>().SetDownloadAttempts(FDownloadAttempts->text().toInt());
    FConfig.GetOptions<TOtherOptions>().SetAttachFileAction(
        TOtherOptions::TAttachFileAction(FAttachFileAction->currentIndex()));
    FConfig.GetOptions<TOtherOptions>().SetCiteKeyPattern(FCiteKeyPattern->text().trimmed());
    FConfig.GetOptions<TOtherOptions>().SetBibLaTeX(FBibLaTeX->isChecked());
    FConfig.GetOptions<TOtherOptions>().SetBibFileField(FBibFileField->isChecked());
    FConfig.GetOptions<TOtherOptions>().SetCopyKeyAsCite(FCopyKeyAsCite->isChecked());
}

void TfrmSettings::CheckNumValue(QLineEdit *field)
{
    // The bounds come from the properties set by NumberField; a field without them reads 0 for
    // both.
    const int min = field->property("min").toInt();
    const int max = field->property("max").toInt();
    QString digits;
    // Every non-digit is dropped, the minus sign too: "-5" becomes "5" and "12a34" becomes "1234".
    for (const QChar c : field->text())
        if (c.isDigit())
            digits += c;
    bool ok = false;
    // At most 12 digits are parsed, so the value fits in qint64. An empty string fails to parse
    // and counts as 0, which then rises to the minimum; for example, an emptied time-out becomes
    // "1000".
    const qint64 value = digits.left(12).toLongLong(&ok);
    const qint64 number = ok ? value : 0;
    // Out-of-range values go to the nearer end, so port "70000" becomes "65535". In range, the
    // text is rewritten without leading zeros, so "080" gives "80".
    if (number < min)
        field->setText(QString::number(min));
    else if (number > max)
        field->setText(QString::number(max));
    else
        field->setText(QString::number(number));
}

int TfrmSettings::HelpContext() const
{
    // The topic follows the stacked page shown; every page past the second falls to the default.
    switch (FPages->currentIndex()) {
    case 0:
        return 143;
    case 1:
        return 133;
    default:
        return 144;
    }
}

void TfrmSettings::keyPressEvent(QKeyEvent *event)
{
    // F1 opens help only while ShowHelp is set; otherwise the key goes on to QDialog's own
    // handling.
    if (event->key() == Qt::Key_F1 && ShowHelp) {
        ShowHelp(HelpContext());
        return;
    }
    QDialog::keyPressEvent(event);
}

bool TfrmSettings::eventFilter(QObject *watched, QEvent *event)
{
    // Only fields made by NumberField install this filter, so a focus loss clamps just the number
    // fields; the event still goes on to the base class.
    if (event->type() == QEvent::FocusOut)
        if (auto *field = qobject_cast<QLineEdit *>(watched))
            CheckNumValue(field);
    return QDialog::eventFilter(watched, event);
}
