#pragma once

#include <QWidget>

class QLabel;

// The module window of the test plug-in. It writes what it sees into the list property
// "testModuleLog" of the application object, so a test can follow the plug-in's life.
class TTestModuleForm : public QWidget
{
    Q_OBJECT
public:
    TTestModuleForm();
    ~TTestModuleForm() override;

    QLabel *LblOperator;
    static int instances;
};

void testModuleLog(const QString &line);
