/*
 * Runs the database side of a picker. checkInput chooses the typed text for the mode, tests it
 * against the mode's candidates statement, and stores it as that mode's filter. rows later replays
 * the filter through the mode's list statement. Every statement binds through values, which adds
 * the stored staff type when the table asks for it. The chosen row lives in the shared state:
 * choose writes it and getSelected reads it.
 */
#include "PubSelect.h"

namespace {

// Typed codes are compared without their trailing blanks.
QString dropTrailingBlanks(const QString &text)
{
    // Walks back from the end. "ab  " stops at n = 2 and gives "ab"; an all-blank text gives an
    // empty string.
    qsizetype n = text.size();
    while (n > 0 && text.at(n - 1).isSpace())
        --n;
    return text.left(n);
}

} // namespace

Connection &PubSelectLookup::conn() const
{
    // SetConn must come first; otherwise every lookup throws DbError here instead of using a null
    // pointer.
    if (!m_state.conn)
        throw DbError(QStringLiteral("The picker has no connection (SetConn was not called)."));
    return *m_state.conn;
}

QVariantList PubSelectLookup::values(const QVariant &first) const
{
    QVariantList v{first};
    if (m_table.byStaffType)
        v << m_state.staffType;
    return v;
}

QString PubSelectLookup::pattern(const PubSelectMode &mode, const QString &text) const
{
    return conn().likePattern(text, mode.contains ? LikeMatch::Contains : LikeMatch::Prefix);
}

bool PubSelectLookup::exists(const QString &sql, const QVariant &value)
{
    return !conn().query(sql, values(value)).isEmpty();
}

QString PubSelectLookup::firstField(const QString &sql, const QString &code)
{
    Dataset ds = conn().query(sql, values(code));
    return ds.isEmpty() ? QString() : ds.value(0).toString();
}

int PubSelectLookup::checkInput(QString &code, QString &mnemonic, QString &name, int mode)
{
    m_state.mode = mode;
    // The mode is stored even when it is out of range. A following rows call then returns an empty
    // list, and the variables stay as they were.
    if (mode < 0 || mode >= m_table.modes.size())
        return 0;
    const PubSelectMode &m = m_table.modes.at(mode);
    // typed refers into the caller's own variable, so dropping blanks also changes what the caller
    // sees.
    QString &typed = m.by == PubSelectBy::Code       ? code
                     : m.by == PubSelectBy::Mnemonic ? mnemonic
                                                     : name;
    if (m.by != PubSelectBy::Name)
        typed = dropTrailingBlanks(typed);

    int answer = 0;
    if (exists(m.candidates, pattern(m, typed))) {
        // Only this mode's filter keeps text; the other two are emptied.
        m_state.codeFilter = m.by == PubSelectBy::Code ? typed : QString();
        m_state.mnemonicFilter = m.by == PubSelectBy::Mnemonic ? typed : QString();
        m_state.nameFilter = m.by == PubSelectBy::Name ? typed : QString();
        answer = 1;
    } else {
        // All three variables are emptied, the typed one included. In code mode the exact test
        // below then runs with the emptied code.
        code.clear();
        mnemonic.clear();
        name.clear();
    }
    // A code typed in full is taken at once, even when longer codes begin with it.
    if (m.by == PubSelectBy::Code && exists(m_table.exactCode, code)) {
        name = nameOf(code);
        if (!m_table.mnemonicOfCode.isEmpty())
            mnemonic = mnemonicOf(code);
        // 2 replaces 1 and the variables are filled. The filter stored above stays in the state.
        answer = 2;
    }
    return answer;
}

QVector<QStringList> PubSelectLookup::rows()
{
    QVector<QStringList> result;
    const int mode = m_state.mode;
    if (mode < 0 || mode >= m_table.modes.size())
        return result;
    const PubSelectMode &m = m_table.modes.at(mode);
    const QString &filter = m.by == PubSelectBy::Code       ? m_state.codeFilter
                            : m.by == PubSelectBy::Mnemonic ? m_state.mnemonicFilter
                                                            : m_state.nameFilter;
    Dataset ds = conn().query(m.list, values(pattern(m, filter)));
    while (!ds.eof()) {
        QStringList row;
        // Fields are read by position, so each row follows the list statement's column order:
        // code, [mnemonic,] name.
        for (int i = 0; i < ds.fieldCount(); ++i)
            row << ds.value(i).toString();
        result << row;
        ds.next();
    }
    return result;
}

QString PubSelectLookup::nameOf(const QString &code)
{
    return firstField(m_table.nameOfCode, code);
}

QString PubSelectLookup::mnemonicOf(const QString &code)
{
    return firstField(m_table.mnemonicOfCode, code);
}

int PubSelectLookup::getSelected(QString &code, QString &mnemonic, QString &name) const
{
    // An empty chosen code means no choice, so a row with an empty code can never be answered.
    if (m_state.chosenCode.isEmpty())
        return 0;
    code = m_state.chosenCode;
    mnemonic = m_state.chosenMnemonic;
    name = m_state.chosenName;
    return 1;
}

void PubSelectLookup::choose(const QString &code, const QString &mnemonic, const QString &name)
{
    m_state.chosenCode = code;
    m_state.chosenMnemonic = mnemonic;
    m_state.chosenName = name;
}

void PubSelectLookup::clearChoice()
{
    choose(QString(), QString(), QString());
}
