#pragma once

#include <QString>
#include <QVariantList>
#include <QVector>

// The ids of a patient list in order, kept compactly: as numbers while every
// id has the program's nine digits, else one after the other in one text.
class PatientIdList {
public:
    void append(const QString& id);
    int size() const;
    bool isEmpty() const;
    QString at(int index) const;
    // At most count ids from index on, as values to bind.
    QVariantList mid(int index, int count) const;
    // The bytes the ids take.
    qint64 memoryUse() const;

private:
    // Turns the numbers into text, for an id that is not nine digits.
    void Pack();

    QVector<quint32> numbers;
    bool packed = false;
    QString text;
    QVector<int> ends;  // where each id ends in text
};
