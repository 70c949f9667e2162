#pragma once

#include <QVector>
#include <QtConcurrent/QtConcurrentMap>

#include <functional>
#include <numeric>

// The results of work for the indexes 0 to count - 1, in index order. From
// fewest items on they are spread over the global thread pool; fewer are
// worked out on the calling thread, where waking the pool costs more than it
// saves. work must be safe to call from any thread.
template <typename Result>
QVector<Result> MapIndexes(int count, const std::function<Result(int)>& work, int fewest)
{
    if (count < fewest) {
        QVector<Result> results;
        results.reserve(count);
        for (int i = 0; i < count; ++i)
            results.append(work(i));
        return results;
    }
    QVector<int> indexes(count);
    std::iota(indexes.begin(), indexes.end(), 0);
    return QtConcurrent::blockingMapped<QVector<Result>>(indexes, work);
}
