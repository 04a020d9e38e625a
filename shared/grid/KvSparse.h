#pragma once

// Sparse storage of the string grid: a two-level array that allocates a section of 16
// (or 256) slots only when an item is stored in it, and a list with a count on top of it.
// A grid of many rows costs memory only for the rows written.

#include "KvGridTypes.h"

#include <QString>
#include <memory>
#include <utility>
#include <vector>

enum TSPAQuantum
{
    SPASmall,
    SPALarge
};

// Whether a slot counts as empty. Empty slots are never stored.
inline bool kvIsNull(const QString &s)
{
    return s.isEmpty();
}
template <typename P> bool kvIsNull(const std::unique_ptr<P> &p)
{
    return !p;
}

// Two-level array of items: a directory of sections, each section created on first store.
// An item equal to T() is "null". Sections whose items all became null are freed again.
template <typename T> class TSparsePointerArray
{
public:
    explicit TSparsePointerArray(TSPAQuantum quantum)
        : m_sectionShift(quantum == SPALarge ? 8 : 4),
          m_sectionSize(quantum == SPALarge ? 256 : 16), m_indexMask(m_sectionSize - 1)
    {
    }
    TSparsePointerArray(const TSparsePointerArray &) = delete;
    TSparsePointerArray &operator=(const TSparsePointerArray &) = delete;

    // Largest usable index: the directory holds at most 65535 sections.
    int maxIndex() const { return 65535 * m_sectionSize - 1; }

    // The item at index, or the null item. Repeated reads of one index hit the cache.
    const T &getAt(int index) const
    {
        if (index == m_cacheIndex)
            return *m_cacheItem;
        const T *item = &nullItem();
        if (index >= 0) {
            const size_t section = size_t(index) >> m_sectionShift;
            if (section < m_directory.size() && m_directory[section])
                item = &m_directory[section][index & m_indexMask];
        }
        m_cacheIndex = index;
        m_cacheItem = item;
        return *item;
    }

    // The slot for index, creating directory entries and the section as needed.
    T &makeAt(int index)
    {
        if (index < 0 || index > maxIndex())
            throw EListError(KvGridText::listIndexError(index));
        invalidateCache();
        const size_t section = size_t(index) >> m_sectionShift;
        if (section >= m_directory.size())
            m_directory.resize(section + 1); // exact length; the vector grows geometrically
        if (!m_directory[section])
            m_directory[section] = std::make_unique<T[]>(m_sectionSize);
        if (index > m_highBound)
            m_highBound = index;
        return m_directory[section][index & m_indexMask];
    }

    void putAt(int index, T item)
    {
        const bool isNull = kvIsNull(item);
        if (isNull && kvIsNull(getAt(index)))
            return; // storing null where nothing is stored allocates nothing
        T &slot = makeAt(index);
        slot = std::move(item);
        if (isNull) {
            releaseSectionIfEmpty(size_t(index) >> m_sectionShift);
            if (index == m_highBound)
                recomputeHighBound();
        }
    }

    // Moves the item out of its slot, leaving null.
    T takeAt(int index)
    {
        if (kvIsNull(getAt(index)))
            return T();
        T item = std::move(makeAt(index));
        putAt(index, T());
        return item;
    }

    int highBound() const { return m_highBound; }

    // Frees every section and the directory.
    void reset()
    {
        invalidateCache();
        m_directory.clear();
        m_directory.shrink_to_fit();
        m_highBound = -1;
    }

    // Calls action(index, item) for every non-null item in index order; stops at the first
    // non-zero answer and returns it.
    template <typename F> int forAll(F &&action) const
    {
        for (size_t s = 0; s < m_directory.size(); ++s) {
            if (!m_directory[s])
                continue;
            for (int i = 0; i < m_sectionSize; ++i) {
                const T &item = m_directory[s][i];
                if (kvIsNull(item))
                    continue;
                if (int r = action(int(s << m_sectionShift) + i, item))
                    return r;
            }
        }
        return 0;
    }

    // Introspection for tests and the benchmark.
    int directorySlots() const { return int(m_directory.size()); }
    int sectionCount() const
    {
        int n = 0;
        for (const auto &s : m_directory)
            n += s ? 1 : 0;
        return n;
    }
    int sectionSize() const { return m_sectionSize; }

private:
    static const T &nullItem()
    {
        static const T null{};
        return null;
    }
    void invalidateCache()
    {
        m_cacheIndex = -1;
        m_cacheItem = nullptr;
    }
    void releaseSectionIfEmpty(size_t section)
    {
        const auto &items = m_directory[section];
        for (int i = 0; i < m_sectionSize; ++i)
            if (!kvIsNull(items[i]))
                return;
        invalidateCache();
        m_directory[section].reset();
    }
    void recomputeHighBound()
    {
        m_highBound = -1;
        for (size_t s = m_directory.size(); s-- > 0;) {
            if (!m_directory[s])
                continue;
            for (int i = m_sectionSize - 1; i >= 0; --i) {
                if (!kvIsNull(m_directory[s][i])) {
                    m_highBound = int(s << m_sectionShift) + i;
                    return;
                }
            }
        }
    }

    std::vector<std::unique_ptr<T[]>> m_directory;
    int m_sectionShift;
    int m_sectionSize;
    int m_indexMask;
    int m_highBound = -1;
    mutable int m_cacheIndex = -1;
    mutable const T *m_cacheItem = nullptr;
};

// A list with a count over the sparse array. Negative indexes raise the list error.
template <typename T> class TSparseList
{
public:
    explicit TSparseList(TSPAQuantum quantum) : m_quantum(quantum), m_list(quantum) {}

    int count() const { return m_count; }
    TSPAQuantum quantum() const { return m_quantum; }
    const TSparsePointerArray<T> &array() const { return m_list; }

    const T &get(int index) const
    {
        check(index);
        return m_list.getAt(index);
    }
    // The stored slot for in-place changes; creates its section.
    T &slot(int index)
    {
        check(index);
        T &s = m_list.makeAt(index);
        m_count = m_list.highBound() + 1;
        return s;
    }
    void put(int index, T item)
    {
        check(index);
        m_list.putAt(index, std::move(item));
        m_count = m_list.highBound() + 1;
    }
    void insert(int index, T item)
    {
        check(index);
        for (int i = m_count - 1; i >= index; --i)
            m_list.putAt(i + 1, m_list.takeAt(i));
        m_list.putAt(index, std::move(item));
        m_count = std::max(m_count, index) + 1;
    }
    void remove(int index)
    {
        if (index < 0 || index >= m_count)
            return;
        m_list.putAt(index, T());
        for (int i = index + 1; i < m_count; ++i)
            m_list.putAt(i - 1, m_list.takeAt(i));
        --m_count;
    }
    void exchange(int i, int j)
    {
        T a = m_list.takeAt(i);
        T b = m_list.takeAt(j);
        m_list.putAt(i, std::move(b));
        m_list.putAt(j, std::move(a));
    }
    void move(int from, int to)
    {
        if (from == to)
            return;
        check(from);
        T item = m_list.takeAt(from);
        remove(from);
        insert(to, std::move(item));
    }
    T take(int index)
    {
        check(index);
        T item = m_list.takeAt(index);
        m_count = m_list.highBound() + 1;
        return item;
    }
    void clear()
    {
        m_list.reset();
        m_count = 0;
    }
    template <typename F> int forAll(F &&action) const { return m_list.forAll(action); }

private:
    static void check(int index)
    {
        if (index < 0)
            throw EListError(KvGridText::listIndexError(index));
    }

    TSPAQuantum m_quantum;
    TSparsePointerArray<T> m_list;
    int m_count = 0;
};
