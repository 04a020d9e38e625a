#pragma once

#include <QFileDialog>

// The folder picker "选择路径": a folder dialog whose chosen folder is empty unless
// the user confirms one with "确定(&O)".
class TFrmPath : public QFileDialog
{
    Q_OBJECT
public:
    explicit TFrmPath(QWidget *parent = nullptr, const QString &start = {});

    QString chosenFolder() const { return m_chosen; }
    // Where the picker opens for a path box's text.
    static QString startFolder(const QString &start);

    void done(int result) override;

protected:
    void showEvent(QShowEvent *event) override;

private:
    QString m_chosen;
};
