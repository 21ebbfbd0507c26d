#pragma once

#include <QString>

#include <sys/types.h>

// A real X display for tests whose faults live where a window manager places, sizes and focuses windows: Xvfb
// on a free display number with openbox managing it. Made before the QApplication, which then connects to it
// (VARNEL_SHOWN_TEST_MAIN); both programs end with the object.
class TShownDisplay
{
public:
    TShownDisplay(int width, int height);
    ~TShownDisplay();
    TShownDisplay(const TShownDisplay &) = delete;
    TShownDisplay &operator=(const TShownDisplay &) = delete;

    // Empty once the display runs and its window manager has taken it; else what went wrong.
    const QString &Error() const { return FError; }

private:
    pid_t FServer = 0;
    pid_t FManager = 0;
    QString FError;
};

// main() of a QTest suite run on its own shown display of width x height pixels.
#define VARNEL_SHOWN_TEST_MAIN(TestObject, width, height)                                                            \
    int main(int argc, char *argv[])                                                                               \
    {                                                                                                              \
        TShownDisplay display(width, height);                                                                      \
        if (!display.Error().isEmpty()) {                                                                          \
            fprintf(stderr, "No shown display: %s\n", qPrintable(display.Error()));                                \
            return 1;                                                                                              \
        }                                                                                                          \
        qputenv("QT_QPA_PLATFORM", "xcb");                                                                         \
        QApplication app(argc, argv);                                                                              \
        app.setAttribute(Qt::AA_Use96Dpi, true);                                                                   \
        TestObject test;                                                                                           \
        QTEST_SET_MAIN_SOURCE_PATH                                                                                 \
        return QTest::qExec(&test, argc, argv);                                                                    \
    }
