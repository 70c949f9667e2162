#pragma once

#include <QString>

// Who a real-time test is taken of, as its test files and the device's run
// settings need it.
struct TestSubject {
    int sex = 0;    // 0 male, 1 female
    int height = 0; // cm
    int weight = 0; // kg
};

// The subject of a test in the visit folder <case root>/<patient id>/<date>:
// sex, height and weight of CurrentCase when it holds that patient and day
// with a height; otherwise height and weight of that day's visit card (sex
// still from CurrentCase), or CurrentCase's when the day has no card.
TestSubject SubjectOfVisit(const QString& visitFolder);
