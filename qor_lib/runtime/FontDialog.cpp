/*
 * Runs the toolkit's font dialog modally, restores and remembers its size, and can add a button
 * that clears the font. The file-level pointer and flag connect the open dialog with the button's
 * handler, which is a plain function; both serve one chooser at a time.
 */
#include "runtime/FontDialog.h"

#include "runtime/DialogServices.h"
#include "runtime/ModalState.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QFontDialog>
#include <QPointer>
#include <QPushButton>

namespace
{
const std::wstring c_FontDialogName = L"ChooseFontDialog";

QFontDialog* s_pFontDialog = nullptr;
bool s_FontDialogClearButtonClicked = false;
} // namespace

void OnFontClearButtonClicked()
{
    if (!s_pFontDialog)
        return;
    s_FontDialogClearButtonClicked = true;
    s_pFontDialog->accept();
}

bool ChooseFontDialog(QFont& font, bool* cleared)
{
    // The parent may close while the chooser is open.
    QPointer<QWidget> parent = QApplication::activeWindow();

    QFontDialog dialog(parent);
    dialog.setOption(QFontDialog::DontUseNativeDialog);
    dialog.setCurrentFont(font);
    s_pFontDialog = &dialog;

    if (cleared)
    {
        s_FontDialogClearButtonClicked = false;
        if (auto* buttons = dialog.findChild<QDialogButtonBox*>())
        {
            // A button with ResetRole does not close the dialog by itself; the connected handler
            // accepts it.
            QPushButton* clear = buttons->addButton(
                QString::fromStdWString(GetDialogText(L"Dialog clear button")), QDialogButtonBox::ResetRole);
            QObject::connect(clear, &QPushButton::clicked, &OnFontClearButtonClicked);
        }
    }

    int width = 0;
    int height = 0;
    // A remembered size of 100 or less in either direction is ignored, and the dialog opens at its
    // default size.
    if (GetRememberedDialogSize(c_FontDialogName, width, height) && width > 100 && height > 100)
        dialog.resize(width, height);

    BeginInModalNativeDialog();
    const int result = dialog.exec();
    EndInModalNativeDialog();

    RememberDialogSize(c_FontDialogName, dialog.width(), dialog.height());
    s_pFontDialog = nullptr;
    // Also written after a cancel; the reset above makes it false then.
    if (cleared)
        *cleared = s_FontDialogClearButtonClicked;
    if (parent)
        parent->activateWindow();

    if (result != QDialog::Accepted)
        return false;
    font = dialog.selectedFont();
    return true;
}

std::wstring FontWeightToString(int weight)
{
    // Each class begins one above the previous limit: 63 is DemiBold, 75 is Bold and 87 is Black.
    if (weight < 50)
        return L"Light";
    if (weight <= 62)
        return L"Normal";
    if (weight <= 74)
        return L"DemiBold";
    if (weight <= 86)
        return L"Bold";
    return L"Black";
}
