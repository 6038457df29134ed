/*
 * Counts the open message boxes and native dialogs, so that IsInNativeModalLoop can answer from
 * two counters. Message boxes are counted around their exec call, while dialogs run elsewhere are
 * counted by a Begin and End pair.
 */
#include "runtime/ModalState.h"

#include <QDialogButtonBox>
#include <QMessageBox>

int g_InMessageBox = 0;
int g_InModalNativeDialog = 0;

bool IsInNativeModalLoop()
{
    return g_InMessageBox > 0 || g_InModalNativeDialog > 0;
}

int ExecQMessageBox(QMessageBox& box)
{
    ++g_InMessageBox;
    const int result = box.exec();
    --g_InMessageBox;
    return result;
}

void QtMessageBox(const std::wstring& text, const std::wstring& title, QWidget* /*owner*/)
{
    QString shown = QString::fromStdWString(text);
    shown.replace(QLatin1Char('\t'), QLatin1String("    "));

    QMessageBox box;
    box.setTextFormat(Qt::PlainText);
    box.setWindowTitle(QString::fromStdWString(title));
    box.setText(shown);
    // Qt's internal object name finds the button row; if nothing matches, the buttons keep their
    // default alignment.
    if (auto* buttons = box.findChild<QDialogButtonBox*>(QStringLiteral("qt_msgbox_buttonbox")))
        buttons->setCenterButtons(true);
    ExecQMessageBox(box);
}

void BeginInModalNativeDialog()
{
    ++g_InModalNativeDialog;
}

void EndInModalNativeDialog()
{
    // A surplus End leaves the count at 0; a negative count would swallow the next Begin.
    if (g_InModalNativeDialog > 0)
        --g_InModalNativeDialog;
}
