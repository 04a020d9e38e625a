/*
 * Shows message boxes and input prompts, or hands them to a test hook instead. Each public
 * function first builds a request map and offers it to a MessageHook stored as a property of the
 * application object. When a hook is there, no window opens and the reply's answer and value stand
 * in for the user. Otherwise a QMessageBox or QInputDialog opens over the given parent or the
 * active window, with its buttons renamed and its width kept wide enough for the caption, and runs
 * modally. messageBox translates its Mb button sets into Qt buttons and maps the clicked one back
 * to an Id result.
 */
#include "Messages.h"

#include "Application.h"

#include <QAbstractButton>
#include <QApplication>
#include <QFontMetrics>
#include <QGridLayout>
#include <QInputDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QScreen>
#include <QSpacerItem>

namespace {

const char *hookProperty = "quendalMessageHook";

// Answer through the installed hook; false when there is none.
bool askHook(const QVariantMap &request, QVariantMap &reply)
{
    if (!qApp)
        return false;
    QObject *hook = qApp->property(hookProperty).value<QObject *>();
    if (!hook)
        return false;
    // DirectConnection runs the hook's answer in this thread, so reply is filled before askHook
    // returns.
    QMetaObject::invokeMethod(hook, "answer", Qt::DirectConnection,
                              Q_RETURN_ARG(QVariantMap, reply), Q_ARG(QVariantMap, request));
    return true;
}

QString appTitle()
{
    return Application::title();
}

// The buttons read as on a Chinese desktop, whatever translations are installed.
void nameButtons(QMessageBox &box)
{
    static const struct
    {
        QMessageBox::StandardButton button;
        const char *text;
    } names[] = {
        {QMessageBox::Ok, "确定"},         {QMessageBox::Cancel, "取消"},
        {QMessageBox::Yes, "是(&Y)"},      {QMessageBox::No, "否(&N)"},
        {QMessageBox::Abort, "中止(&A)"},  {QMessageBox::Retry, "重试(&R)"},
        {QMessageBox::Ignore, "忽略(&I)"},
    };
    // Only buttons present on the box are renamed; box.button gives null for the rest.
    for (const auto &n : names)
        if (QAbstractButton *b = box.button(n.button))
            b->setText(QString::fromUtf8(n.text));
}

// Room in the title bar beside the caption: the window icon and the frame's buttons.
constexpr int titleBarRoom = 160;

QWidget *defaultParent(QWidget *parent)
{
    // With no parent given, the box is owned by the active window, or by nothing when no window is
    // active.
    return parent ? parent : QApplication::activeWindow();
}

} // namespace

namespace Messages {

void fitCaption(QMessageBox &box)
{
    auto *grid = qobject_cast<QGridLayout *>(box.layout());
    if (!grid)
        return;
    // The caption is measured in the font Qt uses for sub-window title bars.
    const QFontMetrics title(QApplication::font("QMdiSubWindowTitleBar"));
    // For a caption 200 pixels wide the spacer asks for 360 pixels, capped below at the screen's
    // available width less 40.
    int width = title.horizontalAdvance(box.windowTitle()) + titleBarRoom;
    if (const QScreen *screen = box.screen())
        width = qMin(width, screen->availableGeometry().width() - 40);
    // A row of its own, as wide as the caption needs: the box's layout keeps to it.
    grid->addItem(new QSpacerItem(width, 0, QSizePolicy::Fixed, QSizePolicy::Fixed),
                  grid->rowCount(), 0, 1, qMax(1, grid->columnCount()));
}

int messageBox(const QString &text, const QString &caption, Buttons buttons, Icon icon,
               QWidget *parent)
{
    QVariantMap reply;
    // The hook receives the button set and the icon as plain integers and returns an Id directly.
    if (askHook({{"kind", "box"},
                 {"text", text},
                 {"caption", caption},
                 {"buttons", int(buttons)},
                 {"icon", int(icon)}},
                reply))
        return reply.value("answer").toInt();

    QMessageBox box(defaultParent(parent));
    box.setWindowTitle(caption);
    box.setText(text);
    switch (icon) {
    case IconInformation:
        box.setIcon(QMessageBox::Information);
        break;
    case IconWarning:
        box.setIcon(QMessageBox::Warning);
        break;
    case IconError:
        box.setIcon(QMessageBox::Critical);
        break;
    case IconQuestion:
        box.setIcon(QMessageBox::Question);
        break;
    case IconNone:
        break;
    }
    struct B
    {
        QMessageBox::StandardButton qt;
        int id;
    };
    QVector<B> set;
    switch (buttons) {
    case MbOk:
        set = {{QMessageBox::Ok, IdOk}};
        break;
    case MbOkCancel:
        set = {{QMessageBox::Ok, IdOk}, {QMessageBox::Cancel, IdCancel}};
        break;
    case MbAbortRetryIgnore:
        set = {{QMessageBox::Abort, IdAbort},
               {QMessageBox::Retry, IdRetry},
               {QMessageBox::Ignore, IdIgnore}};
        break;
    case MbYesNoCancel:
        set = {{QMessageBox::Yes, IdYes}, {QMessageBox::No, IdNo}, {QMessageBox::Cancel, IdCancel}};
        break;
    case MbYesNo:
        set = {{QMessageBox::Yes, IdYes}, {QMessageBox::No, IdNo}};
        break;
    case MbRetryCancel:
        set = {{QMessageBox::Retry, IdRetry}, {QMessageBox::Cancel, IdCancel}};
        break;
    }
    QMessageBox::StandardButtons all;
    for (const B &b : set)
        all |= b.qt;
    box.setStandardButtons(all);
    // The first button of the set is the default, so Enter picks Ok, Abort, Yes or Retry.
    box.setDefaultButton(set.first().qt);
    nameButtons(box);
    fitCaption(box);
    const auto clicked = QMessageBox::StandardButton(box.exec());
    for (const B &b : set)
        if (b.qt == clicked)
            return b.id;
    // Closed by Esc or the close box: the cancelling answer where there is one.
    for (const B &b : set)
        if (b.id == IdCancel || b.id == IdNo)
            return b.id;
    // A set holding neither Cancel nor No, that is MbOk or MbAbortRetryIgnore, answers with its
    // first button here: Ok or Abort.
    return set.first().id;
}

void showMessage(const QString &text, QWidget *parent)
{
    QVariantMap reply;
    // The hook's reply is ignored, because a plain message has only Ok.
    if (askHook({{"kind", "show"}, {"text", text}, {"caption", appTitle()}, {"buttons", int(MbOk)}},
                reply))
        return;
    QMessageBox box(defaultParent(parent));
    box.setWindowTitle(appTitle());
    box.setText(text);
    box.setStandardButtons(QMessageBox::Ok);
    nameButtons(box);
    fitCaption(box);
    box.exec();
}

void showError(const QString &text, QWidget *parent)
{
    QVariantMap reply;
    if (askHook({{"kind", "error"},
                 {"text", text},
                 {"caption", appTitle()},
                 {"buttons", int(MbOk)},
                 {"icon", int(IconError)}},
                reply))
        return;
    QMessageBox box(defaultParent(parent));
    box.setWindowTitle(appTitle());
    box.setIcon(QMessageBox::Critical);
    box.setText(text);
    box.setStandardButtons(QMessageBox::Ok);
    nameButtons(box);
    fitCaption(box);
    box.exec();
}

bool inputQuery(const QString &caption, const QString &prompt, QString &value, bool password,
                QWidget *parent)
{
    QVariantMap reply;
    if (askHook({{"kind", "input"},
                 {"text", prompt},
                 {"caption", caption},
                 {"buttons", int(MbOkCancel)},
                 {"value", value},
                 {"password", password}},
                reply)) {
        // Any answer other than IdOk cancels and leaves value as it was passed in.
        if (reply.value("answer").toInt() != IdOk)
            return false;
        value = reply.value("value").toString();
        return true;
    }
    QInputDialog dlg(defaultParent(parent));
    dlg.setWindowTitle(caption);
    dlg.setLabelText(prompt);
    dlg.setTextValue(value);
    dlg.setTextEchoMode(password ? QLineEdit::Password : QLineEdit::Normal);
    // The button texts are set directly, matching the names nameButtons gives message boxes.
    dlg.setOkButtonText(QStringLiteral("确定"));
    dlg.setCancelButtonText(QStringLiteral("取消"));
    if (dlg.exec() != QDialog::Accepted)
        return false;
    value = dlg.textValue();
    return true;
}

} // namespace Messages

// ---- MessageHook ----------------------------------------------------------------------

MessageHook::MessageHook()
{
    // A newer hook replaces any registered one; the destructor clears the property only while it
    // still names this hook.
    qApp->setProperty(hookProperty, QVariant::fromValue<QObject *>(this));
}

MessageHook::~MessageHook()
{
    if (qApp && qApp->property(hookProperty).value<QObject *>() == this)
        qApp->setProperty(hookProperty, QVariant());
}

QStringList MessageHook::texts() const
{
    QStringList out;
    for (const Message &m : messages)
        out << m.text;
    return out;
}

QVariantMap MessageHook::answer(const QVariantMap &request)
{
    Message m;
    m.kind = request.value("kind").toString();
    m.caption = request.value("caption").toString();
    m.text = request.value("text").toString();
    m.buttons = request.value("buttons").toInt();
    m.icon = request.value("icon").toInt();
    // Every request is recorded, inputs and plain messages included, before it is answered.
    messages.append(m);

    QVariantMap reply;
    if (m.kind == QLatin1String("input")) {
        // Input requests take queued values in order; with none left the prompt counts as
        // cancelled, and answers is left untouched.
        if (!inputs.isEmpty()) {
            reply["answer"] = int(Messages::IdOk);
            reply["value"] = inputs.dequeue();
        } else {
            reply["answer"] = int(Messages::IdCancel);
        }
        return reply;
    }
    // Other kinds take the next queued answer or defaultAnswer; an Ok-only request still consumes
    // a queued answer but always replies IdOk.
    int a = answers.isEmpty() ? defaultAnswer : answers.dequeue();
    if (m.buttons == Messages::MbOk)
        a = Messages::IdOk;
    reply["answer"] = a;
    return reply;
}
