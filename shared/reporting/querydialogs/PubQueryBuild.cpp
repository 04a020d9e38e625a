/*
 * Checks the dialog's condition rows and turns them, with its sort rows, into a condition text and
 * an order text for the given SQL dialect. The fixed lists of brackets, operators, connectors and
 * sort words are the choices every row is checked against. BuildQuery makes two passes: it first
 * checks each row and the overall bracket balance, then composes the texts. A refusal returns
 * early carrying a message that names the row, and ok is set true only after both passes finish.
 */
#include "PubQueryBuild.h"

#include "KvCellFormat.h"
#include "NumberFormat.h"

#include <QDate>

namespace PubQuery {

const QStringList &leftBrackets()
{
    static const QStringList list = {"(", "((", "(((", "((((", "((((("};
    return list;
}

const QStringList &rightBrackets()
{
    static const QStringList list = {")", "))", ")))", "))))", ")))))"};
    return list;
}

const QStringList &conditions()
{
    static const QStringList list = {"=", "LIKE", "<>", ">", "<", ">=", "<="};
    return list;
}

const QStringList &logics()
{
    static const QStringList list = {"", "AND", "OR", "XOR"};
    return list;
}

const QStringList &sortOrders()
{
    static const QStringList list = {QStringLiteral("升序"), QStringLiteral("降序")};
    return list;
}

namespace {

// Puts a 1-based row number into a row message, so 3 and "行字段不能为空!" give "第3行字段不能为空!".
QString rowText(int r, const char *tail)
{
    return QStringLiteral("第") + QString::number(r) + QString::fromUtf8(tail);
}

// The date the user typed, "yyyy-MM-dd" (single-digit month and day allowed).
QDate typedDate(const QString &text)
{
    const QString t = text.trimmed();
    // The second format accepts single-digit month and day; when neither format matches, an
    // invalid QDate is returned.
    for (const char *format : {"yyyy-MM-dd", "yyyy-M-d"}) {
        const QDate d = QDate::fromString(t, QString::fromLatin1(format));
        if (d.isValid())
            return d;
    }
    return {};
}

} // namespace

BuildResult BuildQuery(const TPubFieldList &fields, const QVector<ConditionRow> &rows,
                       const QVector<SortRow> &sorts, const SqlDialect &dialect)
{
    BuildResult result;
    const int last = int(rows.size());
    auto refuse = [&result](const QString &message) {
        result.message = message;
        return result;
    };

    // Check the rows in order; the first failing check is reported.
    int balance = 0;
    // Rows are counted from 1 so that the messages match what the user sees in the grid.
    for (int r = 1; r <= last; ++r) {
        const ConditionRow &row = rows.at(r - 1);
        // Brackets come only from the drop-downs; a saved row may hold anything.
        if ((!row.Left.isEmpty() && !leftBrackets().contains(row.Left)) ||
            (!row.Right.isEmpty() && !rightBrackets().contains(row.Right)))
            return refuse(rowText(r, "行括号错误!"));
        // Each bracket entry repeats a single character, so its length is its count: "((" adds 2
        // and ")" subtracts 1. A negative running balance means a close came before its open.
        balance += int(row.Left.size()) - int(row.Right.size());
        if (row.Left.size() > 1 && row.Right.size() > 1)
            return refuse(rowText(r, "行括号过多!"));
        if (balance < 0)
            return refuse(rowText(r, "行括号错误!"));
        if (row.FieldName.isEmpty())
            return refuse(rowText(r, "行字段不能为空!"));
        // A column the window does not offer would leave a dangling connector.
        if (FindField(fields, row.FieldName) < 0)
            return refuse(rowText(r, "行字段不存在!"));
        if (row.Condition.isEmpty())
            return refuse(rowText(r, "行条件不能为空!"));
        if (!conditions().contains(row.Condition))
            return refuse(rowText(r, "行条件错误!"));
        // Only the last row may leave its connector empty; the check after the loop refuses a
        // connector on that row.
        if (r != last) {
            if (row.Logic.isEmpty())
                return refuse(rowText(r, "行逻辑运算符不能为空!"));
            if (!logics().contains(row.Logic))
                return refuse(rowText(r, "行逻辑运算符错误!"));
            // Neither engine has a logical XOR, and a connector cannot be rewritten
            // without the precedence of its neighbours.
            if (row.Logic == QLatin1String("XOR"))
                return refuse(rowText(r, "行逻辑运算符XOR不能使用，请改用AND或OR!"));
        }
    }
    if (last > 0 && !rows.at(last - 1).Logic.isEmpty())
        return refuse(rowText(last, "行逻辑运算符多余!"));
    if (balance != 0)
        return refuse(QStringLiteral("括号个数不匹配!"));

    // Compose the condition.
    QString condition;
    for (int r = 1; r <= last; ++r) {
        const ConditionRow &row = rows.at(r - 1);
        // The lookup cannot fail here, because the checking pass already refused any row whose
        // column is not offered.
        const TPubField &field = fields.at(FindField(fields, row.FieldName));
        const bool like = row.Condition == QLatin1String("LIKE");
        QString column = field.FieldName;
        QString value;
        switch (field.FieldType) {
        case TPubField::ftText: {
            // For LIKE, the dialect's likeText prepares the typed value before it is quoted; a
            // value textLiteral rejects refuses the row.
            const QString text = like ? dialect.likeText(row.Value) : row.Value;
            if (!dialect.textLiteral(text, &value))
                return refuse(rowText(r, "行取值含有非法字符!"));
            break;
        }
        case TPubField::ftNumber: {
            bool ok = false;
            const double number = parseNumber(row.Value, &ok);
            // An unparsable number is compared as 0 rather than refused.
            const QString text = ok ? KvGeneralNumber(number) : QStringLiteral("0");
            if (like) {
                // A LIKE on a number compares the dialect's text form of the column with the
                // quoted number text.
                column = dialect.numberAsText(field.FieldName);
                dialect.textLiteral(text, &value);
            } else {
                value = text;
            }
            break;
        }
        case TPubField::ftDate: {
            const QDate date = typedDate(row.Value);
            if (!date.isValid())
                return refuse(rowText(r, "行取值输入非法，请按YYYY-MM-DD格式输入。"));
            if (like)
                column = QStringLiteral("CAST(%1 AS TEXT)").arg(field.FieldName);
            // The date is always quoted in the two-digit yyyy-MM-dd form, whatever form was typed.
            dialect.textLiteral(date.toString(QStringLiteral("yyyy-MM-dd")), &value);
            break;
        }
        default:
            break;
        }
        // Every row starts with a space and ends with its connector, so the last row, whose
        // connector is empty, leaves a trailing space.
        condition += u' ' + row.Left + column + u' ' + row.Condition + u' ' + value + row.Right +
                     u' ' + row.Logic;
    }

    // Compose the order.
    QString order;
    // Sort rows missing a column or an order, or naming a column the window does not offer, are
    // skipped without a message.
    for (const SortRow &sort : sorts) {
        if (sort.FieldName.isEmpty() || sort.Order.isEmpty())
            continue;
        const int i = FindField(fields, sort.FieldName);
        if (i < 0)
            continue;
        if (!order.isEmpty())
            order += u',';
        order += fields.at(i).FieldName;
        // Any order word other than the ascending one appends DESC; columns are joined by commas.
        if (sort.Order != QStringLiteral("升序"))
            order += QStringLiteral(" DESC ");
    }

    result.ok = true;
    result.condition = condition;
    result.order = order;
    return result;
}

} // namespace PubQuery
