#include "Application.h"

#include "Messages.h"

#include <QFont>
#include <QFontDatabase>
#include <QLibraryInfo>
#include <QTranslator>
#include <exception>

Application::Application(int &argc, char **argv) : QApplication(argc, argv)
{
    installFonts();
    installTranslations();
}

bool Application::notify(QObject *receiver, QEvent *event)
{
    try {
        return QApplication::notify(receiver, event);
    } catch (const std::exception &e) {
        Messages::showError(QString::fromUtf8(e.what()));
    } catch (...) {
        Messages::showError(QStringLiteral("未知错误"));
    }
    return false;
}

namespace {
// A property of the one application object, so that plug-ins read the same title.
const char *titleProperty = "quendalApplicationTitle";
} // namespace

void Application::setTitle(const QString &title)
{
    if (qApp)
        qApp->setProperty(titleProperty, title);
}

QString Application::title()
{
    const QString t = qApp ? qApp->property(titleProperty).toString() : QString();
    return t.isEmpty() ? QCoreApplication::applicationName() : t;
}

bool Application::installTranslations()
{
    // qt_zh_CN names the catalogues of every Qt module (Debian's qt6-translations-l10n).
    auto *translator = new QTranslator(qApp);
    if (!translator->load(QStringLiteral("qt_zh_CN"),
                          QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        delete translator;
        return false;
    }
    QCoreApplication::installTranslator(translator);
    return true;
}

void Application::installFonts()
{
    const QStringList candidates = {QStringLiteral("WenQuanYi Zen Hei"),
                                    QStringLiteral("WenQuanYi Zen Hei Sharp"),
                                    QStringLiteral("Noto Sans CJK SC")};
    QStringList found;
    const QStringList families = QFontDatabase::families();
    for (const QString &c : candidates)
        if (families.contains(c))
            found << c;
    if (!found.isEmpty())
        QFont::insertSubstitutions(QStringLiteral("宋体"), found);
    QFont f(QStringLiteral("宋体"), 9);
    QApplication::setFont(f);
}
