/*
 * Stores patient ids compactly. While every id appended is nine digits, each is kept as a 32-bit
 * number. The first id that is not nine digits turns the list, for good, into one text of all ids
 * with their end offsets, and later ids go there too.
 */
#include "patients/PatientIdList.h"

#include "app/PatientDatabase.h"

#include <algorithm>

namespace {

constexpr int IdDigits = 9;

// The number of a nine-digit id; false for any other text.
bool IdNumber(const QString& id, quint32& number)
{
    if (id.size() != IdDigits)
        return false;
    number = 0;
    for (const QChar c : id) {
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return false;
        // Nine digits reach at most 999999999, so the number fits a quint32 and the int that at()
        // passes on.
        number = number * 10 + quint32(c.unicode() - '0');
    }
    return true;
}

}  // namespace

void PatientIdList::append(const QString& id)
{
    quint32 number = 0;
    if (!packed && IdNumber(id, number)) {
        numbers.append(number);
        return;
    }
    Pack();
    text += id;
    ends.append(text.size());
}

void PatientIdList::Pack()
{
    if (packed)
        return;
    // Set first, so the append in the loop below cannot pack again.
    packed = true;
    text.reserve(numbers.size() * IdDigits);
    ends.reserve(numbers.size());
    for (quint32 number : qAsConst(numbers)) {
        text += PatientIdText(int(number));
        ends.append(text.size());
    }
    numbers = QVector<quint32>();
}

int PatientIdList::size() const
{
    return packed ? ends.size() : numbers.size();
}

bool PatientIdList::isEmpty() const
{
    return size() == 0;
}

QString PatientIdList::at(int index) const
{
    if (!packed)
        return PatientIdText(int(numbers.at(index)));
    // Id i runs from the end of id i-1 to its own end. For example, "AB" then "CDE" give text
    // "ABCDE" with ends 2 and 5, so at(1) is mid(2, 3), which is "CDE".
    const int start = index == 0 ? 0 : ends.at(index - 1);
    return text.mid(start, ends.at(index) - start);
}

QVariantList PatientIdList::mid(int index, int count) const
{
    QVariantList ids;
    const int end = std::min(size(), index + count);
    // A negative index starts at 0, and the end never passes size().
    for (int i = std::max(0, index); i < end; ++i)
        ids.append(at(i));
    return ids;
}

qint64 PatientIdList::memoryUse() const
{
    return qint64(numbers.capacity()) * sizeof(quint32) + qint64(text.capacity()) * sizeof(QChar)
        + qint64(ends.capacity()) * sizeof(int);
}
