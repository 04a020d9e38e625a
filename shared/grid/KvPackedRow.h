#pragma once

// One row of the string grid's texts, packed: a single block holds, per column slot, where
// the column's text ends, then every text back to back in UTF-16. The slots are sized to the
// grid's columns when the row is first written; the text room grows by half again when it
// runs out, so filling a row cell by cell reallocates only a few times. An empty text takes
// no room. The handle is one pointer; a null handle is a row that holds no text.

#include "KvGridTypes.h"

#include <QString>
#include <QStringView>
#include <QVarLengthArray>
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <new>

class TKvPackedRow
{
public:
    TKvPackedRow() = default;
    TKvPackedRow(const TKvPackedRow &) = delete;
    TKvPackedRow &operator=(const TKvPackedRow &) = delete;
    TKvPackedRow(TKvPackedRow &&other) noexcept : m_block(other.m_block) { other.m_block = nullptr; }
    TKvPackedRow &operator=(TKvPackedRow &&other) noexcept
    {
        if (this != &other) {
            std::free(m_block);
            m_block = other.m_block;
            other.m_block = nullptr;
        }
        return *this;
    }
    ~TKvPackedRow() { std::free(m_block); }

    // A row holding `count` texts, slot i the text of column i, in one block of exactly
    // the size they need.
    static TKvPackedRow fromTexts(const QString *texts, int count) { return pack(texts, count); }
    static TKvPackedRow fromTexts(const QStringView *texts, int count) { return pack(texts, count); }

    // A copy of the row in a block of its own.
    TKvPackedRow clone() const
    {
        TKvPackedRow copy;
        if (m_block) {
            const size_t size = blockSize(head().width, head().room);
            copy.m_block = static_cast<char *>(std::malloc(size));
            if (!copy.m_block)
                throw std::bad_alloc();
            std::memcpy(copy.m_block, m_block, size);
        }
        return copy;
    }

    bool isNull() const { return !m_block; }
    // Column slots the block has (the columns when the row was first written, or more).
    int slotCount() const { return m_block ? head().width : 0; }
    // One more than the last column holding a text; 0 when none does.
    int count() const
    {
        int n = slotCount();
        while (n > 0 && length(n - 1) == 0)
            --n;
        return n;
    }
    // Characters of text the row holds, and the room it has for them.
    int textSize() const { return m_block && head().width ? int(ends()[head().width - 1]) : 0; }
    int textRoom() const { return m_block ? int(head().room) : 0; }

    // The text of column col; empty beyond the slots. col must not be negative.
    QStringView view(int col) const
    {
        if (col >= slotCount())
            return {};
        const uint32_t start = col ? ends()[col - 1] : 0;
        return QStringView(text() + start, qsizetype(ends()[col] - start));
    }
    QString get(int col) const
    {
        const QStringView v = view(col);
        return v.isEmpty() ? QString() : v.toString();
    }

    // Stores the text of column col (not negative), making the row first when it is null
    // with max(columns, col + 1) slots.
    void put(int col, QStringView value, int columns)
    {
        if (!m_block) {
            const int slotCount = std::max(columns, col + 1);
            // Room for cells of about this size in every slot.
            allocate(slotCount, checkedRoom(qsizetype(value.size()) * slotCount));
        } else if (col >= head().width) {
            growSlots(col + 1);
        }
        const uint32_t start = col ? ends()[col - 1] : 0;
        const uint32_t oldLength = ends()[col] - start;
        const uint32_t used = ends()[head().width - 1];
        const uint32_t newLength = uint32_t(value.size());
        if (newLength > oldLength) {
            const qsizetype need = qsizetype(used) - oldLength + newLength;
            if (need > qsizetype(head().room))
                growRoom(checkedRoom(std::max(need, qsizetype(head().room) * 3 / 2 + 8)));
        }
        char16_t *t = text();
        if (newLength != oldLength)
            std::memmove(t + start + newLength, t + start + oldLength,
                         size_t(used - start - oldLength) * sizeof(char16_t));
        if (newLength) // a null text has no characters to copy
            std::memcpy(t + start, value.utf16(), size_t(newLength) * sizeof(char16_t));
        if (newLength != oldLength) {
            const int64_t delta = int64_t(newLength) - int64_t(oldLength);
            uint32_t *e = ends();
            for (int i = col; i < head().width; ++i)
                e[i] = uint32_t(int64_t(e[i]) + delta);
        }
    }

    // Moves the text at from to to; the texts between shift by one.
    void move(int from, int to)
    {
        if (from == to || !m_block)
            return;
        const int n = std::max({slotCount(), from + 1, to + 1});
        QVarLengthArray<QString, 32> texts(n);
        for (int i = 0; i < n; ++i)
            texts[i] = get(i);
        QString moved = texts[from];
        texts.remove(from);
        texts.insert(to, moved);
        TKvPackedRow row = fromTexts(texts.constData(), n);
        *this = std::move(row);
    }

private:
    template <typename Text>
    static TKvPackedRow pack(const Text *texts, int count)
    {
        qsizetype chars = 0;
        for (int i = 0; i < count; ++i)
            chars += texts[i].size();
        TKvPackedRow row;
        row.allocate(count, checkedRoom(chars));
        uint32_t end = 0;
        char16_t *text = row.text();
        for (int i = 0; i < count; ++i) {
            const qsizetype n = texts[i].size();
            if (n > 0) // a null text has no characters to copy
                std::memcpy(text + end, texts[i].utf16(), size_t(n) * sizeof(char16_t));
            end += uint32_t(n);
            row.ends()[i] = end;
        }
        return row;
    }

    struct Head
    {
        int32_t width; // column slots
        uint32_t room; // characters the block has for text
    };

    static qsizetype checkedRoom(qsizetype chars)
    {
        if (chars > qsizetype(UINT32_MAX / 2))
            throw std::bad_alloc();
        return chars;
    }
    static size_t blockSize(int slotCount, qsizetype room)
    {
        return sizeof(Head) + size_t(slotCount) * sizeof(uint32_t) + size_t(room) * sizeof(char16_t);
    }
    void allocate(int slotCount, qsizetype room)
    {
        void *block = std::malloc(blockSize(slotCount, room));
        if (!block)
            throw std::bad_alloc();
        std::free(m_block);
        m_block = static_cast<char *>(block);
        head().width = slotCount;
        head().room = uint32_t(room);
        std::memset(ends(), 0, size_t(slotCount) * sizeof(uint32_t));
    }
    void growRoom(qsizetype room)
    {
        void *block = std::realloc(m_block, blockSize(head().width, room));
        if (!block)
            throw std::bad_alloc();
        m_block = static_cast<char *>(block);
        head().room = uint32_t(room);
    }
    void growSlots(int slotCount)
    {
        const int old = head().width;
        const uint32_t used = old ? ends()[old - 1] : 0;
        TKvPackedRow bigger;
        bigger.allocate(slotCount, std::max<qsizetype>(head().room, 1));
        std::memcpy(bigger.ends(), ends(), size_t(old) * sizeof(uint32_t));
        for (int i = old; i < slotCount; ++i)
            bigger.ends()[i] = used;
        std::memcpy(bigger.text(), text(), size_t(used) * sizeof(char16_t));
        *this = std::move(bigger);
    }

    Head &head() { return *reinterpret_cast<Head *>(m_block); }
    const Head &head() const { return *reinterpret_cast<const Head *>(m_block); }
    uint32_t *ends() { return reinterpret_cast<uint32_t *>(m_block + sizeof(Head)); }
    const uint32_t *ends() const
    {
        return reinterpret_cast<const uint32_t *>(m_block + sizeof(Head));
    }
    char16_t *text() { return reinterpret_cast<char16_t *>(ends() + head().width); }
    const char16_t *text() const
    {
        return reinterpret_cast<const char16_t *>(ends() + head().width);
    }
    int length(int col) const
    {
        const uint32_t start = col ? ends()[col - 1] : 0;
        return int(ends()[col] - start);
    }

    char *m_block = nullptr;
};

inline bool kvIsNull(const TKvPackedRow &row)
{
    return row.isNull();
}
