/*
 * Drives the settings dialog and the folder selector over a TConfig in a temporary folder. Each
 * dialog box goes to TRecordingPrompts: answers such as file names are queued on it beforehand,
 * and what was shown is read back afterwards. init gives each test function a new TConfig and an
 * empty prompt record, so counts of shown messages start from zero.
 */
#include "RecordingPrompts.h"
#include "settings/SettingsDialog.h"
#include "shell/Config.h"
#include "shell/Options.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QTemporaryDir>
#include <QTest>

// The settings dialog on a real settings file.
class TestSettingsDialog : public QObject
{
    Q_OBJECT

    QTemporaryDir FDir;
    // Rebuilt by init before each test, over the same two folders inside FDir, which lives as long
    // as the test object.
    std::unique_ptr<TConfig> FConfig;
    TRecordingPrompts FPrompts;

private Q_SLOTS:
    void init()
    {
        FConfig
            = std::make_unique<TConfig>(FDir.filePath(QStringLiteral("prog")), FDir.filePath(QStringLiteral("data")));
        FPrompts.Shown.clear();
    }

    // Leaving a number field keeps its digits within the field's range.
    void numberFields_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("kept");
        // The port is capped at 65535, the highest a TCP port can be.
        QTest::newRow("port above") << QStringLiteral("edProxyPort") << QStringLiteral("70000")
                                    << QStringLiteral("65535");
        QTest::newRow("port in range") << QStringLiteral("edProxyPort") << QStringLiteral("8080")
                                       << QStringLiteral("8080");
        // edTimeOut has a floor of 1000 and edReadTimeOut a ceiling of 100000, as these rows show.
        QTest::newRow("time-out below") << QStringLiteral("edTimeOut") << QStringLiteral("500")
                                        << QStringLiteral("1000");
        QTest::newRow("time-out above") << QStringLiteral("edReadTimeOut") << QStringLiteral("250000")
                                        << QStringLiteral("100000");
        // Non-digits are dropped, so 5a000 leaves 5000, which is inside the range.
        QTest::newRow("letters dropped") << QStringLiteral("edTimeOut") << QStringLiteral("5a000")
                                         << QStringLiteral("5000");
        // Download attempts stay between 1 and 20: 50 becomes 20 and 0 becomes 1.
        QTest::newRow("attempts above") << QStringLiteral("edDownloadAttempts") << QStringLiteral("50")
                                        << QStringLiteral("20");
        QTest::newRow("attempts none") << QStringLiteral("edDownloadAttempts") << QStringLiteral("0")
                                       << QStringLiteral("1");
        // An emptied port is filled in as 0 rather than left blank.
        QTest::newRow("emptied port") << QStringLiteral("edProxyPort") << QString() << QStringLiteral("0");
    }

    void numberFields()
    {
        QFETCH(QString, field);
        QFETCH(QString, typed);
        QFETCH(QString, kept);
        TfrmSettings settings(*FConfig, FPrompts);
        QLineEdit *edit = settings.Field(field);
        edit->setText(typed);
        // Called directly, as leaving the field would; it rewrites the field's text in place.
        settings.CheckNumValue(edit);
        QCOMPARE(edit->text(), kept);
    }

    // What is shown is what is stored; saving writes it back, splits the viewer program into folder and name,
    // and tells about a new database file once.
    void loadAndSave()
    {
        // A reference into FConfig's options, so it shows what SaveSettings writes later.
        TViewerOptions &viewer = FConfig->GetOptions<TViewerOptions>();
        viewer.SetPath(QStringLiteral("/opt/viewer/"));
        viewer.SetExeName(QStringLiteral("reader"));
        TfrmSettings settings(*FConfig, FPrompts);
        settings.LoadSetting();
        const QString library = FConfig->GetOptions<TPathOptions>().LibraryPath();
        // The stored library path ends in a slash, and the collection root field shows it
        // unchanged.
        QVERIFY(library.endsWith(u'/'));
        QCOMPARE(settings.CollectionRoot()->Path(), library);
        // The viewer's folder and program name are joined into one file name: /opt/viewer/ and
        // reader give /opt/viewer/reader.
        QCOMPARE(settings.ViewerPath()->FileName(), QStringLiteral("/opt/viewer/reader"));

        // Using the system's proxy settings disables the proxy server and password fields;
        // unchecking it enables them again, as the port field shows.
        settings.UseIESettings()->setChecked(true);
        QVERIFY(!settings.Field(QStringLiteral("edProxyServer"))->isEnabled());
        QVERIFY(!settings.Field(QStringLiteral("edProxyPassword"))->isEnabled());
        settings.UseIESettings()->setChecked(false);
        QVERIFY(settings.Field(QStringLiteral("edProxyPort"))->isEnabled());

        settings.SaveSettings();
        QVERIFY(FPrompts.Shown.isEmpty()); // the database file did not change
        QCOMPARE(FConfig->GetOptions<TPathOptions>().LibraryPath(), library);

        settings.ViewerPath()->SetFileName(QStringLiteral("/usr/local/bin/okular"));
        settings.Field(QStringLiteral("edProxyServer"))->setText(QStringLiteral("proxy.lan"));
        settings.Field(QStringLiteral("edProxyPort"))->setText(QStringLiteral("3128"));
        settings.Field(QStringLiteral("edProxyPassword"))->setText(QStringLiteral("s%PATH%cret"));
        settings.Field(QStringLiteral("edReadTimeOut"))->setText(QStringLiteral("45000"));
        // Defaults before the edits: a total time-out of 600000, three download attempts, and
        // asking what to do with an attached file.
        QCOMPARE(settings.Field(QStringLiteral("edTotalTimeOut"))->text(), QStringLiteral("600000"));
        settings.Field(QStringLiteral("edTotalTimeOut"))->setText(QStringLiteral("120000"));
        QCOMPARE(settings.Field(QStringLiteral("edDownloadAttempts"))->text(), QStringLiteral("3"));
        settings.Field(QStringLiteral("edDownloadAttempts"))->setText(QStringLiteral("5"));
        QCOMPARE(settings.AttachFileAction()->currentIndex(), int(TOtherOptions::afAsk));
        settings.AttachFileAction()->setCurrentIndex(TOtherOptions::afMove);
        // Browse takes the queued file name from the prompts, as a file dialog would return it.
        FPrompts.SetNextFileName(FDir.filePath(QStringLiteral("other.gdb")));
        settings.DBFile()->Browse();
        QCOMPARE(settings.DBFile()->FileName(), FDir.filePath(QStringLiteral("other.gdb")));
        settings.SaveSettings();
        // The change of database file is announced by exactly one message.
        QCOMPARE(FPrompts.Messages(),
            QStringList {
                QStringLiteral("You changed path to DB File. Please, restart the progtam to changes take effect")});
        // The viewer path is split at the last slash: the folder keeps its trailing slash and the
        // rest becomes the program name.
        QCOMPARE(viewer.ExeName(), QStringLiteral("okular"));
        QCOMPARE(viewer.Path(), QStringLiteral("/usr/local/bin/"));
        const TProxyOptions &proxy = FConfig->GetOptions<TProxyOptions>();
        QCOMPARE(proxy.Proxy(), QStringLiteral("proxy.lan"));
        QCOMPARE(proxy.Port(), 3128);
        // The password is stored exactly as typed, percent signs included.
        QCOMPARE(proxy.Pass(), QStringLiteral("s%PATH%cret"));
        QCOMPARE(proxy.ReadTimeOut(), 45000);
        QCOMPARE(proxy.TotalTimeOut(), 120000);
        QCOMPARE(FConfig->GetOptions<TOtherOptions>().DownloadAttempts(), 5);
        QCOMPARE(FConfig->GetOptions<TOtherOptions>().AttachFileAction(), TOtherOptions::afMove);
        settings.SaveSettings();
        QCOMPARE(FPrompts.Messages().size(), 1); // once per change

        // The help topic follows the page shown.
        settings.Sections()->setCurrentRow(1);
        QCOMPARE(settings.HelpContext(), 133);
        settings.Sections()->setCurrentRow(2);
        QCOMPARE(settings.HelpContext(), 144);
    }

    // The folder browser: a choice replaces the folder, cancelling keeps it.
    void folderSelector()
    {
        TVarnelFolderSelector selector(QStringLiteral("Collection Root Folder"), FPrompts);
        selector.SetPath(QStringLiteral("/home/user/Library/"));
        // An empty list is how the prompts answer a cancelled dialog, so the folder stays as it
        // was.
        FPrompts.FileNames.enqueue(QStringList {});
        selector.Browse();
        QCOMPARE(selector.Path(), QStringLiteral("/home/user/Library/"));
        // A chosen folder is taken as given, without a trailing slash added.
        FPrompts.SetNextFileName(QStringLiteral("/data/papers"));
        selector.Browse();
        QCOMPARE(selector.Path(), QStringLiteral("/data/papers"));
        // The dialog's caption is Select Folder, not the title the selector was built with.
        QCOMPARE(FPrompts.Shown.first().Caption, QStringLiteral("Select Folder"));
    }
};

QTEST_MAIN(TestSettingsDialog)
#include "tst_settingsdialog.moc"
