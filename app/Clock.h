#pragma once

#include <QDate>
#include <QDateTime>

// The program's idea of "now", for everything that depends on the date
// (today's visit, ages, test times). DIRUVIDARI_FIXED_NOW
// ("yyyy-MM-ddThh:mm:ss", read at the first call) or SetFixedNow() freeze it.
QDateTime Now();
QDate Today();

// Freezes Now() at the given moment; an invalid moment returns to the system clock.
void SetFixedNow(const QDateTime& moment);
