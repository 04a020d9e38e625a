#pragma once

#include <QDialog>

class Connection;
class QLabel;
class QPushButton;

// "关于...": the program's name and version, the Qt version, and the database the client
// works on (engine and where it lies).
class TFrmAbout : public QDialog
{
    Q_OBJECT
public:
    // `conn` may be null or closed: the database line then says so.
    explicit TFrmAbout(const Connection *conn, QWidget *parent = nullptr);

    // The database line for a connection.
    static QString databaseText(const Connection *conn);

    QLabel *LblProgram, *LblVersion, *LblQt, *LblDatabase;
    QPushButton *BtnOk;
};
