#pragma once

// Two sides of a comparison measured in one run: they alternate, three rounds each, and the
// median of the three ratios is the figure (the machine may be busy with other work).

#include <QElapsedTimer>
#include <QString>
#include <QStringList>
#include <algorithm>
#include <functional>
#include <vector>

struct BenchRounds
{
    double ours = 0, theirs = 0, ratio = 0; // medians, ms and ours / theirs
    QString rounds;                         // each round's ratio, for the reader

    static BenchRounds run(const std::function<void()> &theirSide,
                           const std::function<void()> &ourSide, int count = 3)
    {
        std::vector<double> ours, theirs, ratios;
        QStringList each;
        QElapsedTimer t;
        for (int i = 0; i < count; ++i) {
            t.start();
            theirSide();
            theirs.push_back(t.nsecsElapsed() / 1e6);
            t.restart();
            ourSide();
            ours.push_back(t.nsecsElapsed() / 1e6);
            ratios.push_back(ours.back() / theirs.back());
            each << QString::number(ratios.back(), 'f', 2);
        }
        BenchRounds r;
        r.ours = median(ours);
        r.theirs = median(theirs);
        r.ratio = median(ratios);
        r.rounds = each.join(QStringLiteral(", "));
        return r;
    }

    static double median(std::vector<double> v)
    {
        std::sort(v.begin(), v.end());
        return v.empty() ? 0 : v[v.size() / 2];
    }
};
