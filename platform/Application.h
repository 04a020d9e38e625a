#pragma once

#include <QApplication>
#include <functional>

// The programs' application object: an exception that escapes an event handler ends
// in the default error box instead of ending the program.
class Application : public QApplication
{
public:
    Application(int &argc, char **argv);
    bool notify(QObject *receiver, QEvent *event) override;

    // The application's title: the caption of its notices and error boxes. It is kept
    // apart from Qt's display name, which X11 would append to every window's caption.
    static void setTitle(const QString &title);
    static QString title();

    // The accounting period changed (a month closed or reopened): tells every window that
    // shows it, in the program and in its plug-ins alike.
    static void announcePeriod(const QString &period);
    // Calls `changed` with the period at each announcement, as long as `context` lives.
    static void onPeriodChanged(QObject *context,
                                const std::function<void(const QString &period)> &changed);

    // Maps the designed font 宋体 onto an installed CJK font and makes it the default.
    static void installFonts();
    // Loads Qt's own zh_CN translations, so that the standard dialogs (file, folder,
    // colour, font, print) speak Chinese. Answers false when they are not installed.
    static bool installTranslations();
    // Makes Chinese (China) the locale of every window, whatever the workstation's locale.
    static void installLocale();
};
