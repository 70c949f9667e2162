#pragma once

#include <QString>

class QLabel;

// The line of a window that says what the window is doing, beside or above
// its buttons. Its object name is "statusLabel".

// A status line hidden until it says something.
QLabel* NewStatusLine();
// The line shows the text in black, or in red for a state that needs the user.
void ShowState(QLabel& line, const QString& text, bool alarm);
