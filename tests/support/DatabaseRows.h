#pragma once

#include <QSqlQuery>
#include <QString>
#include <QVariantList>

#include <gtest/gtest.h>

#include "app/PatientDatabase.h"

// Runs a statement on the patient database with its values bound, as the
// program's windows do; a failure fails the test.
inline void RunStatement(const QString& statement, const QVariantList& values = {})
{
    PatientDbConnection connection;
    ASSERT_TRUE(connection.isOpen());
    QSqlQuery query(connection.database());
    ASSERT_TRUE(ExecStatement(query, statement, values)) << statement.toStdString();
}
