#include "patients/PatientRecords.h"

#include "app/AppPaths.h"
#include "patients/VisitRecords.h"

#include <QDebug>
#include <QDir>
#include <QFileInfo>

namespace {

QVariantList DetailValues(const PATIENT_INFO& patient)
{
    return {patient.OCCUPATION, patient.STREET_ADDR, patient.ZIP_CODE, patient.CITY,
            patient.PROVINCE,   patient.COUNTRY,     patient.PHONE,    patient.EMAIL};
}

QString BirthdayText(const PATIENT_INFO& patient)
{
    return patient.BIRTHDAY.toString(QStringLiteral("yyyy-MM-dd"));
}

bool InsertDetail(PatientDbTransaction& transaction, const PATIENT_INFO& patient)
{
    return transaction.exec(QStringLiteral("INSERT INTO DETAIL_PATIENT_INFO (BASE_ID, OCCUPATION, STREET_ADDR, "
                                           "ZIP_CODE, CITY, PROVINCE, COUNTRY, PHONE, EMAIL) "
                                           "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                            QVariantList{patient.BASE_ID} + DetailValues(patient));
}

}  // namespace

NewPatientFailure InsertNewPatient(PATIENT_INFO& patient, PatientVisit& visit, QString* error)
{
    NewPatientFailure failure = NewPatientFailure::Patient;
    const bool stored = RunTransaction(
        [&](PatientDbTransaction& transaction) {
            patient.BASE_ID = PatientIdText(GetMaxPatientId() + 1);
            if (!transaction.exec(QStringLiteral("INSERT INTO BASE_PATIENT_INFO (BASE_ID, NAME, BIRTHDAY, GENDER, "
                                                 "NATION, STANDARD, IDCARD, MEDICALCARD) "
                                                 "VALUES (?, ?, ?, ?, ?, ?, ?, ?)"),
                                  {patient.BASE_ID, patient.NAME, BirthdayText(patient), int(patient.GENDER),
                                   int(patient.NATION), int(patient.STANDARD), patient.IDCARD, patient.MEDICALCARD})
                || !InsertDetail(transaction, patient))
                return false;
            visit.BASE_ID = patient.BASE_ID;
            if (!InsertVisitIn(transaction, visit)) {
                failure = NewPatientFailure::Visit;
                return false;
            }
            // A commit that fails stores nothing: the patient is not saved.
            return true;
        },
        error);
    return stored ? NewPatientFailure::None : failure;
}

bool UpdatePatient(const PATIENT_INFO& patient, QString* error)
{
    return RunTransaction(
        [&patient](PatientDbTransaction& transaction) {
            int baseRows = 0;
            int detailRows = 0;
            return transaction.exec(QStringLiteral("UPDATE BASE_PATIENT_INFO SET NAME = ?, BIRTHDAY = ?, GENDER = ?, "
                                                   "NATION = ?, STANDARD = ?, IDCARD = ? WHERE BASE_ID = ?"),
                                    {patient.NAME, BirthdayText(patient), int(patient.GENDER), int(patient.NATION),
                                     int(patient.STANDARD), patient.IDCARD, patient.BASE_ID},
                                    &baseRows)
                && baseRows > 0
                && transaction.exec(QStringLiteral("UPDATE DETAIL_PATIENT_INFO SET OCCUPATION = ?, STREET_ADDR = ?, "
                                                   "ZIP_CODE = ?, CITY = ?, PROVINCE = ?, COUNTRY = ?, PHONE = ?, "
                                                   "EMAIL = ? WHERE BASE_ID = ?"),
                                    DetailValues(patient) + QVariantList{patient.BASE_ID}, &detailRows)
                && (detailRows > 0 || InsertDetail(transaction, patient));
        },
        error);
}

bool IsSamePatientInfo(const PATIENT_INFO& a, const PATIENT_INFO& b)
{
    return a.NAME == b.NAME && a.GENDER == b.GENDER && a.BIRTHDAY == b.BIRTHDAY && a.STANDARD == b.STANDARD
        && a.NATION == b.NATION && a.IDCARD == b.IDCARD && a.OCCUPATION == b.OCCUPATION
        && a.STREET_ADDR == b.STREET_ADDR && a.ZIP_CODE == b.ZIP_CODE && a.CITY == b.CITY
        && a.PROVINCE == b.PROVINCE && a.COUNTRY == b.COUNTRY && a.PHONE == b.PHONE && a.EMAIL == b.EMAIL;
}

bool DeletePatientRows(const QString& baseId, QString* error)
{
    const bool deleted = RunTransaction(
        [&baseId](PatientDbTransaction& transaction) {
            return transaction.exec(QStringLiteral("DELETE FROM BASE_PATIENT_INFO WHERE BASE_ID = ?"), {baseId})
                && transaction.exec(QStringLiteral("DELETE FROM DETAIL_PATIENT_INFO WHERE BASE_ID = ?"), {baseId})
                && transaction.exec(QStringLiteral("DELETE FROM VISIT_INFO WHERE BASE_ID = ?"), {baseId});
        },
        error);
    if (deleted)
        qDebug() << "deleted visit!";
    return deleted;
}

bool MoveCaseFolderAside(const QString& baseId, QString* target)
{
    *target = DeletedCaseFolderPath(CaseRootPath(), baseId);
    // An id that names no folder (an empty PatientFolderPath) has no folder of its own.
    const QString folder = PatientFolderPath(baseId);
    const QFileInfo info(folder);
    if (!info.exists() && !info.isSymLink())
        return true;
    return QDir().rename(folder, *target);
}
