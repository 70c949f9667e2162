#pragma once

#include <QPushButton>
#include <QString>
#include <QWidget>

#include <gtest/gtest.h>

// The push button of a window with that text; a failure of the test when none has it.
inline QPushButton* ButtonWithText(const QWidget& window, const QString& text)
{
    for (QPushButton* button : window.findChildren<QPushButton*>()) {
        if (button->text() == text)
            return button;
    }
    ADD_FAILURE() << "no button " << text.toStdString();
    return nullptr;
}
