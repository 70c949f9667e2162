/*
 * Sends a modal dialog either to exec() or to a responder kept in one function-local slot, which
 * ScopedDialogResponder installs and clears for the length of a test.
 */
#include "app/DialogRunner.h"

#include <QDialog>
#include <QMetaObject>

namespace {

DialogResponder& Responder()
{
    static DialogResponder responder;
    return responder;
}

}  // namespace

int RunDialog(QDialog& dialog)
{
    if (Responder())
        return Responder()(dialog);
    return dialog.exec();
}

void SetDialogResponder(DialogResponder responder)
{
    Responder() = std::move(responder);
}

QString DialogName(const QDialog& dialog)
{
    return dialog.objectName().isEmpty() ? QString::fromLatin1(dialog.metaObject()->className())
                                         : dialog.objectName();
}

ScopedDialogResponder::ScopedDialogResponder(DialogResponder handler)
{
    // The lambda captures this, so the object must outlive every dialog run while it is installed.
    // Its destructor empties the slot and does not restore any earlier responder.
    SetDialogResponder([this, handler](QDialog& dialog) {
        names.append(DialogName(dialog));
        return handler ? handler(dialog) : 0;
    });
}

ScopedDialogResponder::~ScopedDialogResponder()
{
    SetDialogResponder(DialogResponder());
}
