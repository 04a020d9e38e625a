/*
 * Builds the column-options dialog, a text-only tool bar over a tick list of captions, and wires
 * it through PubOptionList and ColumnOptions. Each showing reloads the ticks and the view style
 * from the module's settings, so SetModuleName and all AddField calls must come before the dialog
 * is shown. "执行" writes the ticks and accepts, and every close passes through done, which writes
 * the current view style back.
 */
#include "PubOption.h"

#include "ColumnOptions.h"
#include "PubOptionList.h"
#include "ScreenFit.h"

#include <QAction>
#include <QKeyEvent>
#include <QListWidget>
#include <QToolBar>
#include <QVBoxLayout>

TFrmPubOption::TFrmPubOption(QWidget *owner)
    : QDialog(owner, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint)
{
    setObjectName(QStringLiteral("FrmPubOption"));
    setWindowTitle(QStringLiteral("选项"));
    setFont(QFont(QStringLiteral("宋体"), 9));
    resize(420, 320);

    ToolBar = new QToolBar(this);
    ToolBar->setObjectName(QStringLiteral("ToolBar"));
    ToolBar->setToolButtonStyle(Qt::ToolButtonTextOnly);
    auto action = [this](const char *name, const QString &text, const QString &hint) {
        QAction *a = ToolBar->addAction(text);
        a->setObjectName(QString::fromLatin1(name));
        if (!hint.isEmpty())
            a->setToolTip(hint);
        return a;
    };
    TbExecute = action("TbExecute", QStringLiteral("执行"), {});
    TbSelectAll = action("TbSelectAll", QStringLiteral("全选"), {});
    TbSelectNone = action("TbSelectNone", QStringLiteral("全否"), {});
    TbStyle = action("TbStyle", QStringLiteral("方式"), QStringLiteral("改变查看方式"));
    TbExit = action("TbExit", QStringLiteral("退出"), {});

    LvOption = new QListWidget(this);
    LvOption->setObjectName(QStringLiteral("LvOption"));
    // A style for the list before any showing; FormShow replaces it with the stored one.
    PubOptionList::setStyle(LvOption, PubOptionList::vsList);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(ToolBar);
    layout->addWidget(LvOption);

    // Accepts only after the ticks were written; with nothing ticked saveOptions has warned and
    // the dialog stays open.
    connect(TbExecute, &QAction::triggered, this, [this] {
        if (SaveOptions())
            accept();
    });
    connect(TbSelectAll, &QAction::triggered, this,
            [this] { PubOptionList::tickAll(LvOption, true); });
    connect(TbSelectNone, &QAction::triggered, this,
            [this] { PubOptionList::tickAll(LvOption, false); });
    connect(TbStyle, &QAction::triggered, this, [this] {
        PubOptionList::setStyle(LvOption, PubOptionList::nextStyle(PubOptionList::style(LvOption)));
    });
    connect(TbExit, &QAction::triggered, this, &QDialog::reject);
}

TFrmPubOption::~TFrmPubOption() = default;

void TFrmPubOption::AddField(const QString &Caption, const QString &FieldName, int FieldType)
{
    m_fields.append({Caption, FieldName, FieldType});
    PubOptionList::addItem(LvOption, Caption);
}

// Loading after the base show refreshes ticks and style on every showing, replacing whatever ticks
// the list held before.
void TFrmPubOption::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    ScreenFit::centre(this);
    FormShow();
}

void TFrmPubOption::FormShow()
{
    const ColumnOptions options(m_moduleName);
    PubOptionList::loadTicks(LvOption, options);
    // Without a stored style the list shows as a list.
    PubOptionList::setStyle(LvOption, options.showType(PubOptionList::vsList));
}

bool TFrmPubOption::SaveOptions()
{
    return PubOptionList::saveOptions(LvOption, m_moduleName, this);
}

void TFrmPubOption::keyPressEvent(QKeyEvent *event)
{
    // Escape is taken here and rejects, which still passes through done and so writes the view
    // style like any other close.
    if (event->key() == Qt::Key_Escape) {
        event->accept();
        reject();
        return;
    }
    QDialog::keyPressEvent(event);
}

void TFrmPubOption::FormClose()
{
    // Written for accept and reject alike, since done calls this before closing.
    ColumnOptions options(m_moduleName);
    options.setShowType(PubOptionList::style(LvOption));
}

void TFrmPubOption::done(int result)
{
    // Runs before the base done, while the list still shows the style the user chose.
    FormClose();
    QDialog::done(result);
}
