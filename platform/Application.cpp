#include "Application.h"

#include "Messages.h"

#include <QEvent>
#include <QFont>
#include <QFontDatabase>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>
#include <exception>

Application::Application(int &argc, char **argv) : QApplication(argc, argv)
{
    installFonts();
    installTranslations();
    installLocale();
}

void Application::installLocale()
{
    // Calendars and the windows' own month and day names speak Chinese on any workstation.
    // Numbers are unaffected: Chinese writes "." as decimal point, and the system's number
    // display and parsing use the C locale themselves.
    QLocale::setDefault(QLocale(QLocale::Chinese, QLocale::China));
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

namespace {

// The announcements go through one object of the application, found by its name: the
// program and each plug-in carry their own copy of this code, but share the application.
const char *noticeName = "quendalPeriodNotice";
const char *periodProperty = "period";

QObject *periodNotice()
{
    if (!qApp)
        return nullptr;
    QObject *notice =
        qApp->findChild<QObject *>(QLatin1String(noticeName), Qt::FindDirectChildrenOnly);
    if (!notice) {
        notice = new QObject(qApp);
        notice->setObjectName(QLatin1String(noticeName));
    }
    return notice;
}

// Hears the changes of the notice's period property; goes with its context.
class PeriodListener : public QObject
{
public:
    PeriodListener(QObject *context, QObject *notice,
                   const std::function<void(const QString &)> &changed)
        : QObject(context), m_notice(notice), m_changed(changed)
    {
        notice->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched == m_notice && event->type() == QEvent::DynamicPropertyChange &&
            static_cast<QDynamicPropertyChangeEvent *>(event)->propertyName() == periodProperty) {
            const QVariant period = watched->property(periodProperty);
            if (period.isValid())
                m_changed(period.toString());
        }
        return false;
    }

private:
    QObject *m_notice;
    std::function<void(const QString &)> m_changed;
};

} // namespace

void Application::announcePeriod(const QString &period)
{
    QObject *notice = periodNotice();
    if (!notice)
        return;
    // Cleared first, so that the same period announced again is heard again.
    notice->setProperty(periodProperty, QVariant());
    notice->setProperty(periodProperty, period);
}

void Application::onPeriodChanged(QObject *context,
                                  const std::function<void(const QString &period)> &changed)
{
    if (QObject *notice = periodNotice())
        new PeriodListener(context, notice, changed);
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
