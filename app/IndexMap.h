#pragma once

#include <QVector>
#include <QtConcurrent/QtConcurrentMap>

#include <functional>
#include <numeric>

// Calls work for the indexes 0 to count - 1. From fewest items on the calls
// are spread over the global thread pool; fewer are made in index order on
// the calling thread, where waking the pool costs more than it saves. work
// must be safe to call from any thread.
inline void ForEachIndex(int count, const std::function<void(int)>& work, int fewest)
{
    if (count < fewest) {
        for (int i = 0; i < count; ++i)
            work(i);
        return;
    }
    QVector<int> indexes(count);
    std::iota(indexes.begin(), indexes.end(), 0);
    QtConcurrent::blockingMap(indexes, [&work](int& i) { work(i); });
}

// The results of work for the indexes 0 to count - 1, in index order, worked
// out as ForEachIndex spreads them.
template <typename Result>
QVector<Result> MapIndexes(int count, const std::function<Result(int)>& work, int fewest)
{
    QVector<Result> results(count);
    Result* slot = results.data();
    ForEachIndex(count, [&](int i) { slot[i] = work(i); }, fewest);
    return results;
}
