#include "ShellFixture.h"

using namespace ShellFixture;

class TstMainWindow : public QObject
{
    Q_OBJECT
private slots:
    void init() { clearSettings(); }
};

QUENDAL_SHELL_TEST_MAIN(TstMainWindow)
#include "tst_mainwindow.moc"
