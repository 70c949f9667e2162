/*
 * Builds the patient search dialog and turns each edit of a criterion into a fresh query. Every
 * slot stores its value in criteria and calls BuildSearchSql, which sends SearchQuery's statement
 * and values out through SendSearchSql. TakeRangeDate keeps both date ranges ordered: it refuses a
 * start after the end, or an end before the start, by putting the old date back into the edit. The
 * ranges start as the last hundred years for birthdays and the last three months for visits.
 */
#include "patients/SearchCaseDlg.h"

#include "app/Clock.h"
#include "patients/FormFields.h"
#include "patients/PatientCodes.h"

#include <QComboBox>
#include <QDateEdit>
#include <QDebug>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegExpValidator>
#include <QVBoxLayout>

namespace {

QWidget* DateRangeRow(QDateEdit* start, QDateEdit* end)
{
    auto* row = new QWidget;
    auto* layout = new QHBoxLayout(row);
    // The row has no margins, so the two date edits line up with the other fields of the form.
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(start);
    layout->addWidget(new QLabel(QStringLiteral("~")));
    layout->addWidget(end);
    layout->addStretch();
    return row;
}

QComboBox* ChoiceBox(const QStringList& items)
{
    QComboBox* box = NewChoiceBox(items);
    FixWidthAtLeast(box, 150);
    // The last item is "All" in both boxes, so each box starts unfiltered. With three sex items
    // that is index 2.
    box->setCurrentIndex(items.size() - 1);
    return box;
}

}  // namespace

SearchCaseDlg::SearchCaseDlg(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint)
{
    setWindowTitle(tr("Search"));
    const QDate today = Today();
    // criteria is filled before the date edits are made, because they take their first dates from
    // it.
    criteria.birthday = {today.addYears(-100), today};
    criteria.visits = {today.addMonths(-3), today};

    nameEdit = new QLineEdit;
    idEdit = new QLineEdit;
    sexBox = ChoiceBox({QObject::tr("Male"), QObject::tr("Female"), QObject::tr("All")});
    birthStartEdit = NewDateEdit(criteria.birthday.first);
    birthEndEdit = NewDateEdit(criteria.birthday.last);
    // Birthday edits accept nothing later than today or earlier than 1820.
    for (QDateEdit* edit : {birthStartEdit, birthEndEdit})
        edit->setDateRange(QDate(1820, 1, 1), today);
    nationBox = ChoiceBox(NationNames() << QObject::tr("All"));
    idCardEdit = new QLineEdit;
    // The field takes letters and digits only, from 1 to 20 of them. The validator is parented to
    // the edit, so it is destroyed with it.
    idCardEdit->setValidator(new QRegExpValidator(QRegExp(QStringLiteral("[a-zA-Z0-9]{1,20}")), idCardEdit));
    visitStartEdit = NewDateEdit(criteria.visits.first);
    visitEndEdit = NewDateEdit(criteria.visits.last);
    // The object names let each widget be found by name with findChild.
    nameEdit->setObjectName(QStringLiteral("name"));
    idEdit->setObjectName(QStringLiteral("visitId"));
    sexBox->setObjectName(QStringLiteral("sex"));
    birthStartEdit->setObjectName(QStringLiteral("birthStart"));
    birthEndEdit->setObjectName(QStringLiteral("birthEnd"));
    nationBox->setObjectName(QStringLiteral("nation"));
    idCardEdit->setObjectName(QStringLiteral("idCard"));
    visitStartEdit->setObjectName(QStringLiteral("visitStart"));
    visitEndEdit->setObjectName(QStringLiteral("visitEnd"));

    auto* group = new QGroupBox(tr("Search patient"));
    auto* form = new QFormLayout(group);
    form->addRow(QObject::tr("Name"), nameEdit);
    form->addRow(QObject::tr("ID"), idEdit);
    form->addRow(QObject::tr("Sex"), sexBox);
    form->addRow(QObject::tr("Birthday"), DateRangeRow(birthStartEdit, birthEndEdit));
    form->addRow(QObject::tr("Nation"), nationBox);
    form->addRow(QObject::tr("IDCard"), idCardEdit);
    form->addRow(tr("Visit Date"), DateRangeRow(visitStartEdit, visitEndEdit));

    auto* buttons = new QDialogButtonBox(Qt::Horizontal);
    // ActionRole buttons neither accept nor reject the dialog. Their clicked signals are connected
    // to OK and Cancel further down.
    QPushButton* ok = buttons->addButton(QObject::tr("OK"), QDialogButtonBox::ActionRole);
    QPushButton* close = buttons->addButton(QObject::tr("Close"), QDialogButtonBox::ActionRole);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(group);
    layout->addWidget(buttons);
    FixSizeAtLeast(this, QSize(350, 300));

    // Each criterion is taken before its width check, which may put the
    // previous text back and so search again with it.
    connect(idEdit, &QLineEdit::textChanged, this, &SearchCaseDlg::GetID);
    GuardTextWidth(idEdit, 20);
    connect(nameEdit, &QLineEdit::textChanged, this, &SearchCaseDlg::GetName);
    GuardTextWidth(nameEdit, NameWidthLetters);
    // qOverload picks the int form of currentIndexChanged; in Qt 5 the signal also has a QString
    // overload.
    connect(sexBox, qOverload<int>(&QComboBox::currentIndexChanged), this, &SearchCaseDlg::GetSex);
    connect(nationBox, qOverload<int>(&QComboBox::currentIndexChanged), this, &SearchCaseDlg::GetNation);
    connect(idCardEdit, &QLineEdit::textChanged, this, &SearchCaseDlg::GetIDCard);
    GuardTextWidth(idCardEdit, 20);
    // Each date edit has its own slot, so TakeRangeDate knows which end of the range to set and
    // which edit to restore.
    connect(visitStartEdit, &QDateEdit::dateChanged, this, &SearchCaseDlg::GetStartVist);
    connect(visitEndEdit, &QDateEdit::dateChanged, this, &SearchCaseDlg::GetEndVist);
    connect(birthStartEdit, &QDateEdit::dateChanged, this, &SearchCaseDlg::GetStartBirth);
    connect(birthEndEdit, &QDateEdit::dateChanged, this, &SearchCaseDlg::GetEndBirth);
    connect(ok, &QPushButton::clicked, this, &SearchCaseDlg::OK);
    connect(close, &QPushButton::clicked, this, &SearchCaseDlg::Cancel);
}

QDateEdit* SearchCaseDlg::NewDateEdit(const QDate& date)
{
    auto* edit = new QDateEdit(date);
    edit->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    return edit;
}

void SearchCaseDlg::GetID(const QString& text)
{
    criteria.visitId = text;
    BuildSearchSql();
}

void SearchCaseDlg::GetName(const QString& text)
{
    criteria.name = text;
    BuildSearchSql();
}

void SearchCaseDlg::GetSex(int index)
{
    criteria.sex = index;
    BuildSearchSql();
}

void SearchCaseDlg::GetNation(int index)
{
    criteria.nation = index;
    BuildSearchSql();
}

void SearchCaseDlg::GetIDCard(const QString& text)
{
    criteria.idCard = text;
    BuildSearchSql();
}

bool SearchCaseDlg::TakeRangeDate(DateRange& range, bool start, const QDate& date, QDateEdit* edit)
{
    // Take a range from the first of a month to the tenth. A start set to the twelfth is refused,
    // and the edit goes back to the first.
    if (start ? date > range.last : date < range.first) {
        // setDate fires dateChanged again with the stored date. That call passes the check, stores
        // the same value and builds the query once more.
        edit->setDate(start ? range.first : range.last);
        return false;
    }
    (start ? range.first : range.last) = date;
    BuildSearchSql();
    return true;
}

void SearchCaseDlg::GetStartVist(const QDate& date)
{
    if (!TakeRangeDate(criteria.visits, true, date, visitStartEdit))
        qDebug() << "__起始日期不能大于结束日期";
}

void SearchCaseDlg::GetEndVist(const QDate& date)
{
    TakeRangeDate(criteria.visits, false, date, visitEndEdit);
}

void SearchCaseDlg::GetStartBirth(const QDate& date)
{
    TakeRangeDate(criteria.birthday, true, date, birthStartEdit);
}

void SearchCaseDlg::GetEndBirth(const QDate& date)
{
    TakeRangeDate(criteria.birthday, false, date, birthEndEdit);
}

void SearchCaseDlg::OK()
{
    // OK builds the query again even when nothing changed, then closes the dialog.
    BuildSearchSql();
    close();
}

void SearchCaseDlg::Cancel()
{
    close();
}

void SearchCaseDlg::BuildSearchSql()
{
    // Every call builds the query from all the criteria, not only from the one that changed.
    const PatientQuery query = SearchQuery(criteria);
    emit SendSearchSql(query.statement, query.values);
}
