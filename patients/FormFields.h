#pragma once

#include <QSize>
#include <QStringList>

class QButtonGroup;
class QComboBox;
class QLabel;
class QLineEdit;
class QTextEdit;
class QWidget;

// Fields and input limits shared by the patient, visit and search forms.

// Undoes every change that makes the edit's text wider than count letters "A"
// at 10 points (and wider than before): the last accepted text comes back.
void GuardTextWidth(QLineEdit* edit, int count);

// The letters "A" a patient's name may be as wide as (GuardTextWidth).
constexpr int NameWidthLetters = 30;

// A line edit taking at most maxLength characters.
QLineEdit* NewLineEdit(int maxLength);

// A free-text edit of the given height that keeps at most 200 characters,
// cutting what was typed or pasted last (LimitTextEditLength).
QTextEdit* NewNoteEdit(int height);

// A red "*" marking a required field.
QLabel* NewRequiredMark();

// A combo box of the items, the first one current.
QComboBox* NewChoiceBox(const QStringList& items);

// A row of radio buttons with the texts, in group under the ids 0, 1, ...; the first is checked.
QWidget* NewRadioRow(QButtonGroup* group, const QStringList& texts);

// Fixes the window at size, or at its minimum size where that is larger
// (texts wider in the fonts at hand than the layout was drawn for).
void FixSizeAtLeast(QWidget* window, const QSize& size);

// Fixes the widget's width at width, or at the least width its contents need
// where that is larger (a combo box's longest item, a panel's longest texts).
void FixWidthAtLeast(QWidget* widget, int width);

// Checks the group's button of that id, or none for an unknown id.
void CheckGroupButton(QButtonGroup* group, int id);
