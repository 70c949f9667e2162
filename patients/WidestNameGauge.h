#pragma once

#include <QFont>
#include <QFontMetrics>
#include <QHash>
#include <QString>
#include <QVector>

#include <utility>
#include <vector>

// The width of the widest of many names in a font, as a view draws them.
// Each name is first gauged by the sum of its characters' advances, each
// character measured once (kerning and joined forms narrow a text, so the sum
// is the wider); only the few widest by that sum are measured whole. A million
// names take tens of milliseconds, where measuring each takes seconds. Make
// one on the thread that uses it.
class WidestNameGauge {
public:
    explicit WidestNameGauge(const QFont& font);

    void add(const QString& name);
    // The widest name's width, 0 for none. When more names gauge near the
    // widest than are kept, the sum of the widest left out may stand a few
    // pixels above it.
    int width() const;

private:
    int advanceSum(const QString& name);

    QFontMetrics metrics;
    QVector<int> basicAdvances;              // by UTF-16 unit, -1 until measured
    QHash<uint, int> supplementaryAdvances;  // by code point
    // The names of the widest sums, the narrowest first (a heap), and the
    // widest sum of those left out.
    std::vector<std::pair<int, QString>> widest;
    int widestLeftOut = 0;
};
