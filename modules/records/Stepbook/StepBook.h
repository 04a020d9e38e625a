#pragma once

#include "Connection.h"

#include <QPair>
#include <QString>
#include <QVector>
#include <optional>

// How the planned loss of a step is settled (f_shjsff, the item of the loss-mode box).
enum StepLossMode
{
    LossActual = 0, // "1.实耗": no rate
    LossFixed = 1,  // "2.固定": the step's own rate
    LossByType = 2  // "3.按款式": one rate per material type in tbda_gx_sh
};

// A loss rate of a step for one material type.
struct StepLoss
{
    QString typeCode;
    QString typeName;
    double rate = 0;
};

// A process step as stored.
struct Step
{
    QString code;
    QString name;
    QString mnemonic;
    int lossMode = LossActual;
    double lossRate = 0;
    double wage = 0;
    QString remark;
    QVector<StepLoss> losses;
};

// A step as the window's fields and loss grid hold it, texts as typed.
struct StepInput
{
    struct Loss
    {
        QString typeCode;
        QString typeName;
        QString rate;
    };
    QString code; // rewritten to the padded code once the checks get that far
    QString name;
    QString mnemonic;
    int lossMode = LossActual;
    QString lossRate;
    QString wage;
    QString remark;
    QVector<Loss> losses; // the loss grid's data rows, in order
};

// Why a save was refused: the message and where the focus goes.
struct StepRefusal
{
    enum Field
    {
        None,
        Code,
        Name,
        LossRate,
        Wage,
        LossGrid
    };
    QString text; // empty: not refused
    Field field = None;
    int lossRow = -1; // index into StepInput::losses for LossGrid

    explicit operator bool() const { return !text.isEmpty(); }
};

// The process steps of tbda_gx with their loss rates per material type (tbda_gx_sh): the
// checks, and the insert, update and delete of a step with its loss rows, each in one
// transaction, with its operation-log row. Plain logic on a borrowed connection.
class StepBook
{
public:
    StepBook(Connection &conn, const QString &operatorCode);

    // The ratio precision of the system parameters as the loss grid's rate column takes
    // it (default "2"), and the decimals of the loss-rate format it gives.
    QString lossPrecision();
    static int decimalsOf(const QString &precision);
    void setLossDecimals(int decimals) { m_lossDecimals = decimals; }
    int lossDecimals() const { return m_lossDecimals; }

    // Every step as (code, name), ordered by code.
    QVector<QPair<QString, QString>> steps();
    // The step with this code (trailing blanks dropped) and its loss rows.
    std::optional<Step> load(const QString &code);

    // The value of a typed number, 0 when the text is no number.
    static double TextToFloat(const QString &text);
    // The trimmed code left-padded with "0" to four characters.
    static QString padCode(const QString &code);

    // Inserts a new step. The refusal, when there is one, names the check that failed;
    // nothing is then written.
    StepRefusal insert(StepInput &input);
    // Updates the step stored under `key` (the selected node's code); `nodeText` is the
    // node's text before the save, for the log.
    StepRefusal update(const QString &key, const QString &nodeText, StepInput &input);
    // Deletes a step with its loss rows.
    void remove(const QString &key, const QString &nodeText);

    // The printed list: code, name, mnemonic, loss method, loss rate and wage (both in the
    // loss-rate format) and remark of every step, ordered by code.
    QVector<QStringList> printRows();

    // Messages of the window.
    static QString goneText();

private:
    StepRefusal checkAmounts(const StepInput &input, Step &step);
    StepRefusal checkLossTypes(const StepInput &input);
    void writeLosses(const Step &step);
    double round(double value, int decimals) const;

    Connection &m_conn;
    QString m_operatorCode;
    int m_lossDecimals = 2;
};
